// JSON text to Lua values, straight onto the Lua stack through RapidJSON's
// SAX reader (iterative parsing: no recursion on deep input), and the same
// reading rules for Documents.
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include "lua/modules/rapidjson/json_codec.h"

namespace lua::json {
namespace {

// A number as text: true with `i` set for an integer literal that fits in
// int64, else false with `d` set (`1e2` stays a float).
bool ParseNumber(const char* s, size_t len, int64_t& i, double& d) {
  // Short integer literals (the common case) directly: 18 digits always fit.
  const bool negative = len > 0 && s[0] == '-';
  const size_t digits = len - (negative ? 1 : 0);
  if (digits > 0 && digits <= 18) {
    int64_t v = 0;
    size_t k = negative ? 1 : 0;
    for (; k < len && s[k] >= '0' && s[k] <= '9'; ++k) v = v * 10 + (s[k] - '0');
    if (k == len) {
      i = negative ? -v : v;
      return true;
    }
  }
  char small[64];
  std::string large;
  const char* text = small;
  if (len < sizeof small) {
    std::memcpy(small, s, len);
    small[len] = '\0';
  } else {
    large.assign(s, len);
    text = large.c_str();
  }
  if (std::memchr(s, '.', len) == nullptr && std::memchr(s, 'e', len) == nullptr &&
      std::memchr(s, 'E', len) == nullptr) {
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text, &end, 10);
    if (errno == 0 && *end == '\0') {
      i = v;
      return true;
    }
  }
  // from_chars is exact and much faster; it leaves out-of-range values
  // (1e400, 1e-400) to strtod, which gives their infinity or zero.
  const auto [ptr, ec] = std::from_chars(s, s + len, d);
  if (ec != std::errc() || ptr != s + len) d = std::strtod(text, nullptr);
  return false;
}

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
    lua_pushnumber(m_L, d);
    return Add();
  }
  // Numbers arrive as text (RapidJSON 1.1's own full-precision conversion
  // reads out of bounds on some long inputs): integers that fit stay
  // integers, everything else goes through strtod.
  bool RawNumber(const char* s, rapidjson::SizeType len, bool) {
    int64_t i = 0;
    double d = 0;
    return ParseNumber(s, len, i, d) ? Integer(i) : Double(d);
  }
  bool String(const char* s, rapidjson::SizeType len, bool) {
    lua_pushlstring(m_L, s, len);
    return Add();
  }
  bool Key(const char* s, rapidjson::SizeType len, bool) {
    lua_pushlstring(m_L, s, len);
    return true;
  }
  bool StartObject() { return Open(ObjectMetaIndex(), true); }
  bool EndObject(rapidjson::SizeType) { return Close(); }
  bool StartArray() { return Open(ArrayMetaIndex(), false); }
  bool EndArray(rapidjson::SizeType) { return Close(); }

  bool TooDeep() const { return m_TooDeep; }

 private:
  // A container being read. Its values (key and value for objects) wait on
  // the stack above `base` until it ends, so its table is made once with
  // its final size instead of growing; a long one is made early (its
  // waiting values moved in) and filled directly from then on.
  struct Level {
    int base = 0;          // stack top when it opened; its table goes to base + 1
    int meta = 0;          // stack index of its metatable
    bool object = false;
    bool made = false;     // its table is at base + 1
    lua_Integer next = 1;  // arrays: the index of the next element
  };
  // Values waiting on the stack before a container's table is made.
  static constexpr int kMaxWaiting = 64;

  bool Integer(lua_Integer i) {
    lua_pushinteger(m_L, i);
    return Add();
  }
  Level* Top() { return m_Depth == 0 ? nullptr : m_Depth <= kInline ? &m_Inline[m_Depth - 1] : &m_Deep[m_Depth - kInline - 1]; }
  bool Open(int meta, bool object) {
    if (m_Depth >= kMaxDecodeDepth) {
      m_TooDeep = true;
      return false;
    }
    luaL_checkstack(m_L, kMaxWaiting + 8, "JSON nesting");
    if (m_Depth >= kInline) m_Deep.emplace_back();
    ++m_Depth;
    Level& level = *Top();
    level = Level{lua_gettop(m_L), meta, object, false, 1};
    return true;
  }
  // Makes the table of `level` from the values waiting above its base.
  void Make(Level& level) {
    const int first = level.base + 1;
    const int waiting = lua_gettop(m_L) - level.base;
    if (level.object) {
      lua_createtable(m_L, 0, waiting / 2);
    } else {
      lua_createtable(m_L, waiting, 0);
    }
    lua_pushvalue(m_L, level.meta);
    lua_setmetatable(m_L, -2);
    const int t = lua_gettop(m_L);
    if (level.object) {
      // In order: a repeated key keeps its last value.
      for (int k = first; k < t; k += 2) {
        lua_pushvalue(m_L, k);
        lua_pushvalue(m_L, k + 1);
        lua_rawset(m_L, t);
      }
    } else {
      for (int k = first; k < t; ++k) {
        lua_pushvalue(m_L, k);
        lua_rawseti(m_L, t, level.next++);
      }
    }
    if (t != first) {
      lua_replace(m_L, first);
      lua_settop(m_L, first);
    }
    level.made = true;
  }
  bool Close() {
    Level& level = *Top();
    if (!level.made) Make(level);
    if (m_Depth > kInline) m_Deep.pop_back();
    --m_Depth;
    return Add();
  }
  // Stores the value on top into its container (key below it for objects).
  bool Add() {
    Level* level = Top();
    if (!level) return true;
    if (!level->made) {
      if (lua_gettop(m_L) - level->base < kMaxWaiting) return true;
      Make(*level);
      return true;
    }
    if (level->object) {
      lua_rawset(m_L, -3);
    } else {
      lua_rawseti(m_L, -2, level->next++);
    }
    return true;
  }

  static constexpr int kInline = 32;
  lua_State* m_L;
  Level m_Inline[kInline];
  std::vector<Level> m_Deep;  // levels past the inline ones
  int m_Depth = 0;
  bool m_TooDeep = false;
};

// Feeds a Document, converting numbers given as text and bounding the depth.
class DocumentFeeder {
 public:
  explicit DocumentFeeder(rapidjson::Document& doc) : m_Doc(doc) {}
  bool Null() { return m_Doc.Null(); }
  bool Bool(bool b) { return m_Doc.Bool(b); }
  bool Int(int i) { return m_Doc.Int(i); }
  bool Uint(unsigned u) { return m_Doc.Uint(u); }
  bool Int64(int64_t i) { return m_Doc.Int64(i); }
  bool Uint64(uint64_t u) { return m_Doc.Uint64(u); }
  bool Double(double d) { return m_Doc.Double(d); }
  bool RawNumber(const char* s, rapidjson::SizeType len, bool) {
    int64_t i = 0;
    double d = 0;
    return ParseNumber(s, len, i, d) ? m_Doc.Int64(i) : m_Doc.Double(d);
  }
  bool String(const char* s, rapidjson::SizeType len, bool copy) { return m_Doc.String(s, len, copy); }
  bool Key(const char* s, rapidjson::SizeType len, bool copy) { return m_Doc.Key(s, len, copy); }
  bool StartObject() { return Open() && m_Doc.StartObject(); }
  bool EndObject(rapidjson::SizeType n) { return --m_Depth, m_Doc.EndObject(n); }
  bool StartArray() { return Open() && m_Doc.StartArray(); }
  bool EndArray(rapidjson::SizeType n) { return --m_Depth, m_Doc.EndArray(n); }
  bool TooDeep() const { return m_TooDeep; }

 private:
  bool Open() {
    if (m_Depth >= kMaxDecodeDepth) return !(m_TooDeep = true);
    ++m_Depth;
    return true;
  }
  rapidjson::Document& m_Doc;
  int m_Depth = 0;
  bool m_TooDeep = false;
};

}  // namespace

bool ParseDocument(rapidjson::Document& doc, std::string_view text, std::string& error) {
  rapidjson::Reader reader;
  rapidjson::MemoryStream stream(text.data(), text.size());
  rapidjson::ParseResult result;
  bool tooDeep = false;
  auto generate = [&](rapidjson::Document& target) {
    DocumentFeeder feeder(target);
    result = reader.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag>(stream, feeder);
    tooDeep = feeder.TooDeep();
    return !result.IsError();
  };
  rapidjson::Document parsed;
  parsed.Populate(generate);
  if (result.IsError()) {
    error = tooDeep ? "nesting deeper than " + std::to_string(kMaxDecodeDepth) + " levels"
                    : rapidjson::GetParseError_En(result.Code());
    error += " (at Offset " + std::to_string(result.Offset()) + ")";
    return false;
  }
  doc.Swap(parsed);
  return true;
}

void PushValue(lua_State* L, const rapidjson::Value& value) {
  const int base = lua_gettop(L);
  LuaHandler handler(L);
  if (!value.Accept(handler)) {
    lua_settop(L, base);
    luaL_error(L, "document value nested deeper than %d levels", kMaxDecodeDepth);
  }
}

int Decode(lua_State* L, std::string_view text) {
  const int base = lua_gettop(L);
  LuaHandler handler(L);
  // One reader per thread, its stack (which holds at most a string of the
  // text) kept between calls of texts up to 1 MB; a decode started while it
  // parses (by a finalizer run from an allocation) gets its own.
  thread_local rapidjson::Reader reused;
  thread_local bool taken = false;
  std::optional<rapidjson::Reader> own;
  rapidjson::Reader& reader = taken || text.size() > (1u << 20) ? own.emplace() : reused;
  struct Take {
    bool* flag;
    bool was;
    ~Take() { *flag = was; }
  } take{&taken, taken};
  taken = true;
  rapidjson::MemoryStream stream(text.data(), text.size());
  const rapidjson::ParseResult result =
      reader.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag>(stream, handler);
  if (result) return 1;
  lua_settop(L, base);
  lua_pushnil(L);
  if (handler.TooDeep()) {
    lua_pushfstring(L, "nesting deeper than %d levels (%d)", kMaxDecodeDepth, static_cast<int>(result.Offset()));
  } else {
    lua_pushfstring(L, "%s (%d)", rapidjson::GetParseError_En(result.Code()), static_cast<int>(result.Offset()));
  }
  return 2;
}

}  // namespace lua::json
