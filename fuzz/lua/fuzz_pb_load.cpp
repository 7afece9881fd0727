// Fuzz target: arbitrary bytes to pb.load as a schema (a FileDescriptorSet);
// whatever loads is then listed and used once, and the pool cleared.
#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "lua/modules/protobuf/pb_module.h"

namespace {

lua_State* State() {
  static lua_State* L = [] {
    lua_State* s = luaL_newstate();
    luaL_openlibs(s);
    luaL_requiref(s, "luaprotobuf", &luaopen_pb, 1);
    lua_pop(s, 1);
    if (luaL_dostring(s,
                      "local pb = require 'luaprotobuf'\n"
                      "function check(data)\n"
                      "  local ok = pcall(pb.load, data)\n"
                      "  if ok then\n"
                      "    for name in pb.types() do\n"
                      "      pcall(pb.encode, name, {})\n"
                      "      pcall(pb.decode, name, '')\n"
                      "      pcall(pb.fields, name)\n"
                      "    end\n"
                      "  end\n"
                      "  pb.clear()\n"
                      "end") != LUA_OK) {
      std::fprintf(stderr, "fuzz setup failed: %s\n", lua_tostring(s, -1));
      std::abort();
    }
    return s;
  }();
  return L;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lua_State* L = State();
  lua_getglobal(L, "check");
  lua_pushlstring(L, reinterpret_cast<const char*>(data), size);
  if (lua_pcall(L, 1, 0, 0) != LUA_OK) lua_pop(L, 1);  // a Lua error is an answer, not a fault
  return 0;
}
