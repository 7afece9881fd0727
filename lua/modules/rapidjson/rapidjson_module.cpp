// The "rapidjson" module table and its file functions.
#include "lua/modules/rapidjson/rapidjson_module.h"

#include <string>

#include <rapidjson/rapidjson.h>

#include "lua/modules/rapidjson/json_codec.h"
#include "lua/modules/rapidjson/json_files.h"

namespace lua::json {
namespace {

// Connects the JSON codec and the file helpers to Lua. luaopen_rapidjson builds the module table
// and gives its functions two shared upvalues, the object and array metatables, which Mark puts on
// tables that have none. Loading runs file text through Decode, and dumping runs PushEncoded
// before the file is opened, so a value that can not be encoded leaves the old file as it was.
// Encoding and read failures are raised as Lua errors, while a failed write comes back as false
// plus a message.
int LDecode(lua_State* L) {
  if (lua_type(L, 1) == LUA_TLIGHTUSERDATA) {
    // A C buffer handed over by native code, with its length.
    const char* text = static_cast<const char*>(lua_touserdata(L, 1));
    const lua_Integer len = luaL_checkinteger(L, 2);
    // Must come before the cast, which would turn -1 into a huge size. A null pointer passes only
    // with length 0, and "" then takes its place.
    luaL_argcheck(L, len >= 0 && (text != nullptr || len == 0), 2, "invalid buffer length");
    return Decode(L, std::string_view(text ? text : "", static_cast<size_t>(len)));
  }
  // The exact type is tested because lua_tolstring would also accept a number and convert it in
  // place.
  if (lua_type(L, 1) != LUA_TSTRING) return luaL_typeerror(L, 1, "string");
  size_t len = 0;
  const char* text = lua_tolstring(L, 1, &len);
  return Decode(L, std::string_view(text, len));  // value, or nil plus message
}

int LEncode(lua_State* L) {
  luaL_checkany(L, 1);
  const EncodeOptions options = CheckOptions(L, 2);
  if (!PushEncoded(L, 1, options)) return lua_error(L);
  return 1;
}

// Pushes a file's content without a leading UTF-8 BOM, or its failure.
bool PushFileText(lua_State* L, const char* path) {
  std::string text;
  std::string error;
  if (!ReadFile(path, text, error)) {
    lua_pushlstring(L, error.data(), error.size());
    return false;
  }
  // Text shorter than three bytes compares unequal, so skip stays 0 and the subtraction below can
  // not wrap.
  const size_t skip = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  lua_pushlstring(L, text.data() + skip, text.size() - skip);
  return true;
}

int LLoad(lua_State* L) {
  const char* path = luaL_checkstring(L, 1);
  // Raised here and not in PushFileText, whose strings are destroyed by now; a longjmp past them
  // would leak their memory.
  if (!PushFileText(L, path)) return lua_error(L);
  size_t len = 0;
  // The text stays on the stack while Decode reads it, which keeps Lua from collecting it.
  const char* text = lua_tolstring(L, -1, &len);
  return Decode(L, std::string_view(text, len));
}

bool WriteText(lua_State* L, const char* path, int textIdx) {
  size_t len = 0;
  const char* text = lua_tolstring(L, textIdx, &len);
  std::string error;
  if (WriteFile(path, std::string(text, len), error)) return true;
  lua_pushlstring(L, error.data(), error.size());
  return false;
}

int LDump(lua_State* L) {
  luaL_checkany(L, 1);
  const char* path = luaL_checkstring(L, 2);
  const EncodeOptions options = CheckOptions(L, 3);
  if (!PushEncoded(L, 1, options)) return lua_error(L);
  if (!WriteText(L, path, -1)) {
    // Puts false below the message that WriteText left on top, giving the results false, message.
    lua_pushboolean(L, 0);
    lua_insert(L, -2);
    return 2;
  }
  lua_pushboolean(L, 1);
  return 1;
}

// Marks t (or a new table) as an object or array: an unmarked table gets the
// shared metatable, a table with its own metatable gets the field there.
int Mark(lua_State* L, int meta, const char* kind) {
  if (lua_isnoneornil(L, 1)) {
    lua_settop(L, 0);
    lua_newtable(L);
  } else {
    luaL_checktype(L, 1, LUA_TTABLE);
    lua_settop(L, 1);
  }
  if (lua_getmetatable(L, 1)) {
    lua_pushstring(L, kind);
    lua_setfield(L, -2, "__jsontype");
    lua_pop(L, 1);
  } else {
    // meta has to be a pseudo-index such as an upvalue's, since the settop calls above clear
    // ordinary stack slots.
    lua_pushvalue(L, meta);
    lua_setmetatable(L, 1);
  }
  return 1;
}

int LObject(lua_State* L) { return Mark(L, ObjectMetaIndex(), "object"); }
int LArray(lua_State* L) { return Mark(L, ArrayMetaIndex(), "array"); }

void PushMarkMeta(lua_State* L, const char* kind) {
  lua_createtable(L, 0, 1);
  lua_pushstring(L, kind);
  lua_setfield(L, -2, "__jsontype");
}

}  // namespace
}  // namespace lua::json

extern "C" int luaopen_rapidjson(lua_State* L) {
  using namespace lua::json;
  static const luaL_Reg functions[] = {{"decode", LDecode}, {"encode", LEncode}, {"load", LLoad},
                                       {"dump", LDump},     {"object", LObject}, {"array", LArray},
                                       {nullptr, nullptr}};
  lua_newtable(L);
  const int module = lua_gettop(L);
  PushMarkMeta(L, "object");
  PushMarkMeta(L, "array");
  // luaL_setfuncs expects the table just below the upvalues and pops only the upvalues. Copies of
  // all three therefore go on top, and after the pop the originals are still there for
  // RegisterDocument.
  lua_pushvalue(L, module);
  lua_pushvalue(L, module + 1);
  lua_pushvalue(L, module + 2);
  luaL_setfuncs(L, functions, 2);
  lua_pop(L, 1);
  RegisterDocument(L);  // module, object meta, array meta on top
  lua_settop(L, module);
  // nil can not be kept as a table value, so a null light userdata is stored under "null".
  lua_pushlightuserdata(L, nullptr);
  lua_setfield(L, -2, "null");
  lua_pushliteral(L, "rapidjson");
  lua_setfield(L, -2, "_NAME");
  lua_pushliteral(L, RAPIDJSON_VERSION_STRING);
  lua_setfield(L, -2, "_VERSION");
  return 1;
}
