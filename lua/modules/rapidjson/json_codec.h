// Internals of the "rapidjson" module shared by its source files.
#pragma once

#include <lua.hpp>

#include <string>
#include <string_view>

#include <rapidjson/document.h>

namespace lua::json {

// Deepest nesting of arrays and objects a decoded text or a Document may
// have: every level holds a slot on the Lua stack, and a Document is walked
// recursively.
inline constexpr int kMaxDecodeDepth = 512;
// Default of encode's `max_depth` (the outer table counts 1), and the most
// it may be set to.
inline constexpr int kDefaultEncodeDepth = 128;
inline constexpr int kMaxEncodeDepth = 10000;

// Upvalue indices of every module function: the shared metatables that mark
// tables as JSON objects and arrays.
inline int ObjectMetaIndex() { return lua_upvalueindex(1); }
inline int ArrayMetaIndex() { return lua_upvalueindex(2); }

// Decodes `text` and pushes the value (returns 1), or pushes nil and
// "<message> (<offset>)" (returns 2).
int Decode(lua_State* L, std::string_view text);

// Parses `text` into `doc` (numbers and depth as Decode reads them); on
// failure returns false with "<message> (at Offset N)" in `error`.
bool ParseDocument(rapidjson::Document& doc, std::string_view text, std::string& error);

// Pushes a Document value as Decode would; raises when nested too deeply.
void PushValue(lua_State* L, const rapidjson::Value& value);

struct EncodeOptions {
  bool pretty = false;
  bool sortKeys = false;
  bool emptyTableAsArray = false;
  int maxDepth = kDefaultEncodeDepth;
};

// Reads an option table at idx (none or nil gives defaults; another type is
// a Lua argument error).
EncodeOptions CheckOptions(lua_State* L, int idx);

// Encodes the value at idx into `out`; on a value that cannot be written
// (functions, userdata, NaN, cycles, too deep) returns false with the reason.
bool TryEncode(lua_State* L, int idx, const EncodeOptions& options, std::string& out, std::string& error);

// Pushes the encoded text and returns true, or pushes the reason and returns
// false (the caller raises it, with no C++ object left on its frame).
bool PushEncoded(lua_State* L, int idx, const EncodeOptions& options);

// Adds Document, SchemaDocument and SchemaValidator to the module table.
// Expects the module table and the object and array metatables (the
// upvalues of every module function) on top of the stack; leaves them.
void RegisterDocument(lua_State* L);

}  // namespace lua::json
