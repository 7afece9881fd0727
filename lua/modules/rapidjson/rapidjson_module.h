// The "rapidjson" Lua module: JSON text to Lua values and back.
#pragma once

#include <lua.hpp>

// Opens the module; returns its table (decode, encode, load, dump, null,
// object, array, _NAME, _VERSION).
extern "C" int luaopen_rapidjson(lua_State* L);
