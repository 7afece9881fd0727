// JSON text to Lua values, straight onto the Lua stack through RapidJSON's
// SAX reader (iterative parsing: no recursion on deep input).
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include "lua/modules/rapidjson/json_codec.h"

namespace lua::json {
namespace {

class LuaHandler : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, LuaHandler> {
 public:
  explicit LuaHandler(lua_State* L) : m_L(L) {}

  bool Null() {
    lua_pushlightuserdata(m_L, nullptr);
    return Add();
  }
  bool Bool(bool b) {
    lua_pushboolean(m_L, b ? 1 : 0);
    return Add();
  }
  bool Int(int i) { return Integer(i); }
  bool Uint(unsigned u) { return Integer(u); }
  bool Int64(int64_t i) { return Integer(i); }
  bool Uint64(uint64_t u) {
    if (u > static_cast<uint64_t>(LUA_MAXINTEGER)) {
      lua_pushnumber(m_L, static_cast<lua_Number>(u));
      return Add();
    }
    return Integer(static_cast<lua_Integer>(u));
  }
  bool Double(double d) {
    // Integral values that fit become integers.
    if (std::isfinite(d) && std::floor(d) == d && d >= -9223372036854775808.0 && d < 9223372036854775808.0) {
      return Integer(static_cast<lua_Integer>(d));
    }
    lua_pushnumber(m_L, d);
    return Add();
  }
  // Numbers arrive as text (RapidJSON 1.1's own full-precision conversion
  // reads out of bounds on some long inputs): integers that fit stay
  // integers, everything else goes through strtod.
  bool RawNumber(const char* s, rapidjson::SizeType len, bool) {
    const std::string text(s, len);
    if (text.find_first_of(".eE") == std::string::npos) {
      errno = 0;
      char* end = nullptr;
      const long long v = std::strtoll(text.c_str(), &end, 10);
      if (errno == 0 && *end == '\0') return Integer(static_cast<lua_Integer>(v));
    }
    return Double(std::strtod(text.c_str(), nullptr));
  }
  bool String(const char* s, rapidjson::SizeType len, bool) {
    lua_pushlstring(m_L, s, len);
    return Add();
  }
  bool Key(const char* s, rapidjson::SizeType len, bool) {
    lua_pushlstring(m_L, s, len);
    return true;
  }
  bool StartObject() { return Open(ObjectMetaIndex(), 0); }
  bool EndObject(rapidjson::SizeType) { return Close(); }
  bool StartArray() { return Open(ArrayMetaIndex(), 1); }
  bool EndArray(rapidjson::SizeType) { return Close(); }

  bool TooDeep() const { return m_TooDeep; }

 private:
  bool Integer(lua_Integer i) {
    lua_pushinteger(m_L, i);
    return Add();
  }
  bool Open(int meta, lua_Integer firstIndex) {
    if (static_cast<int>(m_Next.size()) >= kMaxDepth) {
      m_TooDeep = true;
      return false;
    }
    luaL_checkstack(m_L, 4, "JSON nesting");
    lua_newtable(m_L);
    lua_pushvalue(m_L, meta);
    lua_setmetatable(m_L, -2);
    m_Next.push_back(firstIndex);  // 0 marks an object
    return true;
  }
  bool Close() {
    m_Next.pop_back();
    return Add();
  }
  // Stores the value on top into its container (key below it for objects).
  bool Add() {
    if (m_Next.empty()) return true;
    lua_Integer& next = m_Next.back();
    if (next == 0) {
      lua_rawset(m_L, -3);
    } else {
      lua_rawseti(m_L, -2, next++);
    }
    return true;
  }

  lua_State* m_L;
  std::vector<lua_Integer> m_Next;
  bool m_TooDeep = false;
};

}  // namespace

int Decode(lua_State* L, std::string_view text) {
  const int base = lua_gettop(L);
  LuaHandler handler(L);
  rapidjson::Reader reader;
  rapidjson::MemoryStream stream(text.data(), text.size());
  const rapidjson::ParseResult result =
      reader.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag>(stream, handler);
  if (result) return 1;
  lua_settop(L, base);
  lua_pushnil(L);
  if (handler.TooDeep()) {
    lua_pushfstring(L, "nesting deeper than %d levels at offset %d", kMaxDepth, static_cast<int>(result.Offset()));
  } else {
    lua_pushfstring(L, "%s (at offset %d)", rapidjson::GetParseError_En(result.Code()), static_cast<int>(result.Offset()));
  }
  return 2;
}

}  // namespace lua::json
