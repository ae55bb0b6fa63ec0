/*
 * Checks the Lua interpreter in SQLite3_Connection: globals and returned values persist between
 * calls and are read by name or stack index. It also covers formatted output, first-result
 * evaluation, error reporting and which standard libraries scripts can reach. No test opens a
 * database, so the interpreter is used on its own.
 */
#include <gtest/gtest.h>

#include "data/sqlite3_fixture.h"

namespace corvana::testing {
namespace {

class SQLiteLua : public SQLiteTest {};

TEST_F(SQLiteLua, ScriptsShareGlobalsAndTheStack) {
  EXPECT_TRUE(db->LuaDoString("total = 0 for i = 1, 10 do total = total + i end name = 'Ann'"));
  // A string argument reads a global; an unset one gives an empty string.
  EXPECT_EQ(db->LuaToString(Variant("total")), "55");
  EXPECT_EQ(db->LuaToNumber(Variant("total")), 55.0);
  EXPECT_EQ(db->LuaToString(Variant("name")), "Ann");
  EXPECT_EQ(db->LuaToString(Variant("undefined")), "");
  EXPECT_TRUE(db->LuaDoString("return 'a', 2.5"));
  // A number reads the stack: 1 is the bottom and -1 the top, so the two returned values are read
  // from both ends.
  EXPECT_EQ(db->LuaToString(Variant(1)), "a");
  EXPECT_EQ(db->LuaToNumber(Variant(-1)), 2.5);
  db->LuaClearStack();
  // After the stack is cleared, index 1 finds nothing and sets error 9.
  EXPECT_EQ(db->LuaToString(Variant(1)), "");
  EXPECT_EQ(db->ErrorNo(), 9);
  // Runs the script and returns the named global in one call.
  EXPECT_EQ(db->LuaToDoString("x = string.upper('abc')", "x"), "ABC");
}

TEST_F(SQLiteLua, FormatsValuesWithoutPastingThemIntoTheScript) {
  const std::vector<Variant> values = {Variant("O'Hara ]] end"), Variant(3), Variant(2.5), Variant::Null()};
  // Values are formatted without becoming script text, so quotes, a closing long bracket and the
  // word end come through unchanged, and Null prints as nil; the result is also left in the global
  // String_Output.
  EXPECT_EQ(db->LuaStringPrintF("%s has %d at %.2f (%s)", values), "O'Hara ]] end has 3 at 2.50 (nil)");
  EXPECT_EQ(db->LuaToString(Variant("String_Output")), "O'Hara ]] end has 3 at 2.50 (nil)");
  const std::vector<Variant> one = {Variant(4)};
  // A format string holding Lua concatenation syntax is printed literally, not run.
  EXPECT_EQ(db->LuaStringPrintF("]]..os.exit()..[[%d", one), "]]..os.exit()..[[4");
}

TEST_F(SQLiteLua, ExecReturnsTheFirstResult) {
  // Only the first of several returned values is kept; a script that returns nothing gives an
  // empty string.
  EXPECT_EQ(db->Exec("return 6 * 7, 'ignored'"), "42");
  EXPECT_EQ(db->Exec("y = 1"), "");
  const std::vector<Variant> values = {Variant(20), Variant(22)};
  // Here the formatted text is itself the script, so 20 + 22 is computed to 42.
  EXPECT_EQ(db->ExecPrintF("return %d + %d", values), "42");
}

TEST_F(SQLiteLua, ErrorsAreStoredWithTheInterpreterMessage) {
  struct Case {
    const char* script;
    int32_t number;
    const char* message;
  } cases[] = {
      {"x = = 1", 3, "script:1: unexpected symbol near '='"},
      {"error('boom')", 2, "script:1: boom"},
      {"return nil + 1", 2, "script:1: attempt to perform arithmetic on a nil value"},
  };
  for (const Case& c : cases) {
    // Cleared per case, so the count below shows exactly one error event per failure.
    errors.clear();
    EXPECT_FALSE(db->LuaDoString(c.script)) << c.script;
    // Syntax and runtime errors carry different numbers, and the message keeps the chunk name
    // script with the line number.
    EXPECT_EQ(db->ErrorNo(), c.number);
    EXPECT_EQ(db->ErrDescription(), c.message);
    EXPECT_EQ(errors.size(), 1u);
  }
}

TEST_F(SQLiteLua, ScriptsCannotReachFilesProcessesOrBytecode) {
  struct Case {
    const char* expression;
    const char* value;
  } cases[] = {
      {"type(io)", "nil"},
      {"type(os.execute)", "nil"},
      {"type(os.remove)", "nil"},
      {"type(require)", "nil"},
      {"type(dofile)", "nil"},
      {"type(loadfile)", "nil"},
      {"type(debug)", "nil"},
      {"type(os.time())", "number"},
      {"os.date('%Y', 0) ~= nil", "true"},
      {"load('return 1 + 1')()", "2"},
      {"select(2, load(string.dump(function() return 1 end)))", "attempt to load a binary chunk (mode is 't')"},
      {"math.max(3, 9)", "9"},
      {"utf8.len('Ærø')", "3"},
  };
  // Each expression is returned through Exec, so nil and booleans come back as text. io, process
  // and file functions, module loading and debug are absent, while time, date, math and utf8
  // remain, and load accepts text but not compiled chunks.
  for (const Case& c : cases) EXPECT_EQ(db->Exec(std::string("return ") + c.expression), c.value) << c.expression;
}

}  // namespace
}  // namespace corvana::testing
