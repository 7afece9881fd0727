// Fuzz target: arbitrary bytes to pb.decode of a loaded message type (errors
// are expected; crashes and sanitizer reports are not).
#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "lua/modules/protobuf/pb_module.h"

namespace {

lua_State* State() {
  static lua_State* L = [] {
    lua_State* s = luaL_newstate();
    luaL_openlibs(s);
    luaL_requiref(s, "luaprotobuf", &luaopen_pb, 1);
    lua_pop(s, 1);
    std::ifstream in(BRK_FUZZ_SCHEMA, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::string schema = bytes.str();
    luaL_loadstring(s,
                    "local pb = require 'luaprotobuf'\n"
                    "assert(pb.load(...))\n"
                    "return function(data)\n"
                    "  local ok, msg = pcall(pb.decode, 'brk.test3.Scene', data)\n"
                    "  if ok then pb.encode('brk.test3.Scene', msg) end\n"
                    "  pcall(pb.decode, 'brk.test2.Person', data)\n"
                    "end");
    lua_pushlstring(s, schema.data(), schema.size());
    if (lua_pcall(s, 1, 1, 0) != LUA_OK) {
      std::fprintf(stderr, "cannot load %s: %s\n", BRK_FUZZ_SCHEMA, lua_tostring(s, -1));
      std::abort();
    }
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
