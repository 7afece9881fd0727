// Fuzz target: arbitrary bytes to rapidjson.decode (and what decodes back
// through rapidjson.encode), and to Document parsing: pointers into it, its
// text, and the document used as a schema validating itself.
#include <lua.hpp>

#include <cstddef>
#include <cstdint>

#include "lua/modules/rapidjson/rapidjson_module.h"

namespace {

lua_State* State() {
  static lua_State* L = [] {
    lua_State* s = luaL_newstate();
    luaL_openlibs(s);
    luaL_requiref(s, "rapidjson", &luaopen_rapidjson, 1);
    lua_pop(s, 1);
    luaL_loadstring(s,
                    "local json = require 'rapidjson'\n"
                    "return function(text)\n"
                    "  local v = json.decode(text)\n"
                    "  if v ~= nil then json.encode(v, {sort_keys = true}) end\n"
                    "  local doc = json.Document()\n"
                    "  if doc:parse(text) then\n"
                    "    doc:get('')\n"
                    "    doc:get('/0/a/1')\n"
                    "    doc:stringify({pretty = true})\n"
                    "    pcall(doc.set, doc, '/x/0', {1})\n"
                    "    local ok, schema = pcall(json.SchemaDocument, doc)\n"
                    "    if ok then json.SchemaValidator(schema):validate(doc) end\n"
                    "  end\n"
                    "end");
    lua_call(s, 0, 1);
    lua_setglobal(s, "check");
    return s;
  }();
  return L;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lua_State* L = State();
  lua_getglobal(L, "check");
  lua_pushlstring(L, reinterpret_cast<const char*>(data), size);
  if (lua_pcall(L, 1, 0, 0) != LUA_OK) lua_pop(L, 1);
  lua_gc(L, LUA_GCSTEP, 0);
  return 0;
}
