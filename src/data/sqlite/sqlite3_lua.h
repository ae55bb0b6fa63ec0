// The script interpreter of the SQLite connection: an embedded Lua 5.4 state.
//
// The state is made on first use and lives until the connection goes; globals set by one script are
// seen by the next. Scripts get the language and its pure libraries (string, table, math, utf8,
// coroutine) and the clock and date functions of os; nothing that reaches files, processes or
// native modules (io, os.execute, os.remove, package, debug, dofile, loadfile), and load() accepts
// source text only, never precompiled chunks (which can crash the interpreter).
//
// Values cross as Variants: Null/Empty are nil, Booleans booleans, whole numbers integers, other
// numbers floats, Dates "yyyy-mm-dd hh:mm:ss" text, byte arrays and strings Lua strings.
//
// Failures throw corvana::Error with the interpreter's status (2 run-time error, 3 syntax error,
// 4 out of memory) and its message.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include <corvana/framework/variant.h>

struct lua_State;

namespace corvana::sqlite3_detail {

class LuaInterpreter {
 public:
  LuaInterpreter();
  ~LuaInterpreter();
  LuaInterpreter(const LuaInterpreter&) = delete;
  LuaInterpreter& operator=(const LuaInterpreter&) = delete;

  // Empties the value stack.
  void ClearStack();
  // Runs a chunk; the values it returns are left on the stack.
  void DoString(std::string_view script);
  // The stack value at a 1-based index (negative from the top), or the global of that name.
  std::string ToString(const Variant& indexOrName);
  double ToNumber(const Variant& indexOrName);
  int StackSize() const;
  // Drops the values above `size`.
  void SetTop(int size);
  // string.format(format, values...) into the global String_Output, and its text.
  std::string StringPrintF(std::string_view format, std::span<const Variant> values);

 private:
  lua_State* L_;
};

}  // namespace corvana::sqlite3_detail
