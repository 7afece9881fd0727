// The "rapidjson" module table and its file functions.
#include "lua/modules/rapidjson/rapidjson_module.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include <rapidjson/rapidjson.h>

#include "lua/modules/rapidjson/json_codec.h"

namespace lua::json {
namespace {

int LDecode(lua_State* L) {
  if (lua_type(L, 1) != LUA_TSTRING) return luaL_typeerror(L, 1, "string");
  size_t len = 0;
  const char* text = lua_tolstring(L, 1, &len);
  return Decode(L, std::string_view(text, len));  // value, or nil plus message
}

int LEncode(lua_State* L) {
  luaL_checkany(L, 1);
  const EncodeOptions options = CheckOptions(L, 2);
  std::string out;
  std::string error;
  if (!Encode(L, 1, options, out, error)) {
    lua_pushnil(L);
    lua_pushlstring(L, error.data(), error.size());
    return 2;
  }
  lua_pushlstring(L, out.data(), out.size());
  return 1;
}

int LLoad(lua_State* L) {
  const char* path = luaL_checkstring(L, 1);
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    lua_pushnil(L);
    lua_pushfstring(L, "Failed to open '%s': %s.", path, std::strerror(errno));
    return 2;
  }
  std::ostringstream content;
  content << in.rdbuf();
  const std::string text = content.str();
  return Decode(L, text);
}

int LDump(lua_State* L) {
  luaL_checkany(L, 1);
  const char* path = luaL_checkstring(L, 2);
  const EncodeOptions options = CheckOptions(L, 3);
  std::string out;
  std::string error;
  if (!Encode(L, 1, options, out, error)) {
    lua_pushboolean(L, 0);
    lua_pushlstring(L, error.data(), error.size());
    return 2;
  }
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (file) file.write(out.data(), static_cast<std::streamsize>(out.size()));
  if (!file || !file.flush()) {
    lua_pushboolean(L, 0);
    lua_pushfstring(L, "Failed to write '%s': %s.", path, std::strerror(errno));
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
  PushMarkMeta(L, "object");
  PushMarkMeta(L, "array");
  luaL_setfuncs(L, functions, 2);
  lua_pushlightuserdata(L, nullptr);
  lua_setfield(L, -2, "null");
  lua_pushliteral(L, "rapidjson");
  lua_setfield(L, -2, "_NAME");
  lua_pushliteral(L, RAPIDJSON_VERSION_STRING);
  lua_setfield(L, -2, "_VERSION");
  return 1;
}
