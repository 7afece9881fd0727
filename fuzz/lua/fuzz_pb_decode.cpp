// Fuzz target: arbitrary bytes to pb.decode of loaded message types, to
// pb.load as a schema (then every type it made decodes and encodes), and to
// the pb.slice reader. Errors are expected; crashes and sanitizer reports
// are not.
#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "lua/modules/protobuf/pb_module.h"

namespace {

// Builds one Lua state on the first call and returns that same state for every later input, so
// modules and the schema load once. What it leaves behind is a global function "check" that takes
// one string of input bytes.
lua_State* State() {
  static lua_State* L = [] {
    lua_State* s = luaL_newstate();
    luaL_openlibs(s);
    // The 1 also makes the module a global. luaL_requiref leaves a copy of the module on the
    // stack, hence the pop after each call.
    luaL_requiref(s, "luaprotobuf", &luaopen_pb, 1);
    lua_pop(s, 1);
    luaL_requiref(s, "pb.slice", &luaopen_pb_slice, 0);
    lua_pop(s, 1);
    std::ifstream in(BRK_FUZZ_SCHEMA, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::string schema = bytes.str();
    // This only compiles the chunk. When run, it loads the schema from its argument and returns
    // the checker. Walk splits each tag by its low three bits: tag 10 gives 10 % 8 = 2, a nested
    // slice, entered at most 20 deep. The pool holding the schema is kept in main and put back
    // after the input has been tried as a schema, so the next input finds the test types again.
    luaL_loadstring(s,
                    "local pb = require 'luaprotobuf'\n"
                    "assert(pb.load(...))\n"
                    "local slice = require 'pb.slice'\n"
                    "local main = pb.state()\n"
                    "local function walk(s, depth)\n"
                    "  while #s > 0 do\n"
                    "    local tag = s:unpack('v')\n"
                    "    if not tag then return end\n"
                    "    local wire = tag % 8\n"
                    "    if wire == 0 then s:unpack('v')\n"
                    "    elseif wire == 1 then s:unpack('q')\n"
                    "    elseif wire == 5 then s:unpack('d')\n"
                    "    elseif wire == 2 and depth < 20 then\n"
                    "      if not pcall(s.enter, s) then return end\n"
                    "      walk(s, depth + 1)\n"
                    "      s:leave()\n"
                    "    else return end\n"
                    "  end\n"
                    "end\n"
                    "return function(data)\n"
                    "  local ok, msg = pcall(pb.decode, 'brk.test3.Scene', data)\n"
                    "  if ok then pb.encode('brk.test3.Scene', msg) end\n"
                    "  pcall(pb.decode, 'brk.test2.Person', data)\n"
                    "  walk(slice.new(data), 0)\n"
                    "  pcall(slice.unpack, data, 'vsdqSivIJ@')\n"
                    "  pb.state(nil)\n"
                    "  if pb.load(data) then\n"
                    "    local n = 0\n"
                    "    for name, _, kind in pb.types() do\n"
                    "      n = n + 1\n"
                    "      if n > 50 then break end\n"
                    "      if kind ~= 'enum' then\n"
                    "        local decoded, t = pcall(pb.decode, name, data)\n"
                    "        if decoded then pcall(pb.encode, name, t) end\n"
                    "        pcall(pb.defaults, name)\n"
                    "        for _ in pb.fields(name) do end\n"
                    "      end\n"
                    "    end\n"
                    "  end\n"
                    "  pb.state(main)\n"
                    "end");
    // The length is passed because a binary schema can hold zero bytes.
    lua_pushlstring(s, schema.data(), schema.size());
    // One argument goes in and one result, the checker, stays on the stack for lua_setglobal.
    // Without a schema the decode calls would have no types to work on, so setup stops here.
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
  // Success leaves nothing on the stack and failure leaves one message, so popping it keeps the
  // shared state's stack level across inputs.
  if (lua_pcall(L, 1, 0, 0) != LUA_OK) lua_pop(L, 1);
  lua_gc(L, LUA_GCSTEP, 0);
  return 0;
}
