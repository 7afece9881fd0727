// The "luaprotobuf" Lua module: protobuf messages as Lua tables, driven by
// schemas loaded at run time (FileDescriptorSets made by `protoc -o`).
#pragma once

#include <lua.hpp>

// Opens the module; returns its table (load, clear, encode, decode, types,
// type, fields, field, enum, defaults, option, tohex).
extern "C" int luaopen_pb(lua_State* L);
