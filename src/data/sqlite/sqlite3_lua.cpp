/*
 * Wraps one Lua state used for the connection's scripts. The constructor loads the pure libraries,
 * builds a reduced os table, removes dofile and loadfile, and replaces load with a text-only
 * wrapper, so every later chunk runs in that environment. DoString and StringPrintF compile text
 * chunks in mode "t" and call them protected. Any failure status goes through ThrowLua, which
 * turns the message on the stack top into an Error carrying that status. PushVariant is the only
 * way host values enter the state, and ToString and ToNumber read them back from a stack slot or a
 * global.
 */
#include <corvana/data/sqlite/sqlite3_lua.h>

#include <lua.hpp>

#include <corvana/data/sqlite/sqlite3_engine.h>
#include <corvana/platform/error.h>

namespace corvana::sqlite3_detail {

namespace {

// What scripts may use of os: time and dates, nothing that touches the system.
constexpr const char* kOsFunctions[] = {"clock", "date", "difftime", "time"};

// load() keeps its signature but only compiles source text; the environment argument is passed on
// only when it was given, since an explicit nil would leave the chunk without globals.
constexpr const char* kTextOnlyLoad = R"(
do
  local rawload = load
  load = function(chunk, name, mode, ...)
    if select('#', ...) > 0 then return rawload(chunk, name, "t", ...) end
    return rawload(chunk, name, "t")
  end
end)";

// Pops the error object that a failed load or pcall leaves on top, so no leftover stays on the
// stack, then throws with Lua's status as the number; a table or other non-string error object
// gives a null text, hence the fallback message.
[[noreturn]] void ThrowLua(lua_State* L, int status) {
  size_t length = 0;
  const char* text = lua_tolstring(L, -1, &length);
  std::string message = text ? std::string(text, length) : "script error";
  lua_pop(L, 1);
  throw Error{status, message, "Lua"};
}

// Every branch ends in exactly one push, so each call grows the stack by one; Currency goes
// through CDbl and arrives as a float, not an integer.
void PushVariant(lua_State* L, const Variant& value) {
  switch (value.VarType()) {
    case vbEmpty:
    case vbNull: lua_pushnil(L); return;
    case vbBoolean: lua_pushboolean(L, CBool(value)); return;
    case vbByte:
    case vbInteger:
    case vbLong:
    case vbLongLong: lua_pushinteger(L, static_cast<lua_Integer>(CLngLng(value))); return;
    case vbSingle:
    case vbDouble:
    case vbCurrency: lua_pushnumber(L, CDbl(value)); return;
    case vbDate: {
      const std::string text = DateTimeText(CDate(value));
      lua_pushlstring(L, text.data(), text.size());
      return;
    }
    case vbString: {
      const std::string_view text = value.StringView();
      lua_pushlstring(L, text.data(), text.size());
      return;
    }
    default: break;
  }
  // Types not listed above: byte arrays pass their raw bytes, zeros included, because
  // lua_pushlstring takes an explicit length; anything else falls back to its CStr text.
  if (value.IsByteArray()) {
    const std::vector<uint8_t>& bytes = value.ByteArray();
    lua_pushlstring(L, reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return;
  }
  const std::string text = CStr(value);
  lua_pushlstring(L, text.data(), text.size());
}

}  // namespace

LuaInterpreter::LuaInterpreter() : L_(luaL_newstate()) {
  if (!L_) throw Error{kErrOutOfMemory, "Out of memory", "Lua"};
  const luaL_Reg libraries[] = {
      {LUA_GNAME, luaopen_base},         {LUA_COLIBNAME, luaopen_coroutine}, {LUA_TABLIBNAME, luaopen_table},
      {LUA_STRLIBNAME, luaopen_string},  {LUA_MATHLIBNAME, luaopen_math},    {LUA_UTF8LIBNAME, luaopen_utf8},
  };
  // With glb set to 1, luaL_requiref also stores each library as a global; the copy it leaves on
  // the stack is popped so the stack is empty before scripts start.
  for (const luaL_Reg& lib : libraries) {
    luaL_requiref(L_, lib.name, lib.func, 1);
    lua_pop(L_, 1);
  }
  // A fresh os table with the harmless functions only.
  luaopen_os(L_);
  // luaopen_os left the full table at -1; this new table copies the listed functions from index
  // -2, becomes the global os, and the full table is then popped without ever becoming reachable
  // from Lua.
  lua_newtable(L_);
  for (const char* name : kOsFunctions) {
    lua_getfield(L_, -2, name);
    lua_setfield(L_, -2, name);
  }
  lua_setglobal(L_, "os");
  lua_pop(L_, 1);
  for (const char* name : {"dofile", "loadfile"}) {
    lua_pushnil(L_);
    lua_setglobal(L_, name);
  }
  // If the wrapper fails, the state is closed here because a destructor never runs for a
  // constructor that throws.
  if (luaL_dostring(L_, kTextOnlyLoad) != LUA_OK) {
    lua_close(L_);
    throw Error{kErrInvalidArgument, "The script interpreter cannot be prepared", "Lua"};
  }
}

LuaInterpreter::~LuaInterpreter() { lua_close(L_); }

void LuaInterpreter::ClearStack() { lua_settop(L_, 0); }

int LuaInterpreter::StackSize() const { return lua_gettop(L_); }

void LuaInterpreter::SetTop(int size) {
  // Only shrinks: a negative size, or one at or above the current top, is ignored, so SetTop never
  // pushes nils.
  if (size >= 0 && size < lua_gettop(L_)) lua_settop(L_, size);
}

void LuaInterpreter::DoString(std::string_view script) {
  int status = luaL_loadbufferx(L_, script.data(), script.size(), "=script", "t");
  if (status != LUA_OK) ThrowLua(L_, status);
  status = lua_pcall(L_, 0, LUA_MULTRET, 0);
  if (status != LUA_OK) ThrowLua(L_, status);
}

std::string LuaInterpreter::ToString(const Variant& indexOrName) {
  int index = 0;
  bool global = false;
  if (indexOrName.IsString()) {
    lua_getglobal(L_, std::string(indexOrName.StringView()).c_str());
    global = true;
    index = -1;
  } else {
    index = CLng(indexOrName);
    const int top = lua_gettop(L_);
    // With a top of 3, indices 1..3 and -1..-3 pass; 0, 4 and -4 raise subscript out of range.
    if (index == 0 || index > top || -index > top) throw Error{kErrSubscriptOutOfRange, "Subscript out of range", "Lua"};
  }
  std::string text;
  // Nil, including an absent global, gives an empty string; otherwise luaL_tolstring converts by
  // tostring rules and pushes a string, which is popped next.
  if (!lua_isnil(L_, index)) {
    size_t length = 0;
    const char* s = luaL_tolstring(L_, index, &length);
    text.assign(s, length);
    lua_pop(L_, 1);
  }
  if (global) lua_pop(L_, 1);
  return text;
}

double LuaInterpreter::ToNumber(const Variant& indexOrName) {
  if (indexOrName.IsString()) {
    lua_getglobal(L_, std::string(indexOrName.StringView()).c_str());
    const double value = lua_tonumberx(L_, -1, nullptr);
    lua_pop(L_, 1);
    return value;
  }
  const int index = CLng(indexOrName);
  const int top = lua_gettop(L_);
  if (index == 0 || index > top || -index > top) throw Error{kErrSubscriptOutOfRange, "Subscript out of range", "Lua"};
  return lua_tonumberx(L_, index, nullptr);
}

std::string LuaInterpreter::StringPrintF(std::string_view format, std::span<const Variant> values) {
  // The format and the values are handed over as values, never pasted into the script text, so
  // neither "]]" in a format nor quotes in a value can change what runs.
  static constexpr std::string_view kScript = "String_Output=string.format(...)";
  int status = luaL_loadbufferx(L_, kScript.data(), kScript.size(), "=printf", "t");
  if (status != LUA_OK) ThrowLua(L_, status);
  // Room for the format, every value and one spare slot; on failure the loaded function is popped
  // so the stack is left as it was.
  if (!lua_checkstack(L_, static_cast<int>(values.size()) + 2)) {
    lua_pop(L_, 1);
    throw Error{kErrOutOfMemory, "Out of memory", "Lua"};
  }
  lua_pushlstring(L_, format.data(), format.size());
  for (const Variant& v : values) PushVariant(L_, v);
  // Example: format "%d of %s" with values 3 and "x" sets String_Output to "3 of x"; a mismatched
  // format fails here as a run-time error.
  status = lua_pcall(L_, static_cast<int>(values.size()) + 1, 0, 0);
  if (status != LUA_OK) ThrowLua(L_, status);
  return ToString(Variant("String_Output"));
}

}  // namespace corvana::sqlite3_detail
