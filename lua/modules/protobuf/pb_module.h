// The "luaprotobuf" Lua module: protobuf messages as Lua tables, driven by
// schemas loaded at run time (FileDescriptorSets made by `protoc -o`), and
// its submodules.
#pragma once

#include <lua.hpp>

// Opens the module; returns its table.
extern "C" int luaopen_pb(lua_State* L);
// "pb.slice": a reader over wire-format bytes.
extern "C" int luaopen_pb_slice(lua_State* L);
// "pb.buffer": a growable byte buffer with pack formats.
extern "C" int luaopen_pb_buffer(lua_State* L);
// "pb.conv": integer and float conversions of the wire format.
extern "C" int luaopen_pb_conv(lua_State* L);
// "pb.io": whole-file binary reads and writes.
extern "C" int luaopen_pb_io(lua_State* L);
// "pb.unsafe": load, decode and slice over a raw pointer and a length.
extern "C" int luaopen_pb_unsafe(lua_State* L);

namespace lua {
class LuaEnv;
}

namespace lua::pb {
// Registers "luaprotobuf" and its submodules ("pb.slice", ...) with `env`.
void AddProtobufModules(LuaEnv& env);
}  // namespace lua::pb
