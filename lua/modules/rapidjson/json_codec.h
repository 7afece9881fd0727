// Internals of the "rapidjson" module shared by its source files.
#pragma once

#include <lua.hpp>

#include <string>
#include <string_view>

namespace lua::json {

// Deepest nesting of arrays and objects accepted either way.
inline constexpr int kMaxDepth = 512;

// Upvalue indices of every module function: the shared metatables that mark
// tables as JSON objects and arrays.
inline int ObjectMetaIndex() { return lua_upvalueindex(1); }
inline int ArrayMetaIndex() { return lua_upvalueindex(2); }

// Decodes `text` and pushes the value (returns 1), or pushes nil and a
// message (returns 2).
int Decode(lua_State* L, std::string_view text);

struct EncodeOptions {
  bool pretty = false;
  bool sortKeys = false;
  bool emptyTableAsArray = false;
};

// Reads an option table at idx (none or nil gives defaults; another type is
// a Lua argument error).
EncodeOptions CheckOptions(lua_State* L, int idx);

// Encodes the value at idx into `out`; on failure returns false with the
// reason in `error`.
bool Encode(lua_State* L, int idx, const EncodeOptions& options, std::string& out, std::string& error);

}  // namespace lua::json
