// Lua values to JSON text through RapidJSON's writers.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "lua/modules/rapidjson/json_codec.h"

namespace lua::json {
namespace {

// Our own failure while encoding; raised as a Lua error once the C++
// frames are gone.
struct EncodeError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

constexpr double kTwo63 = 9223372036854775808.0;

enum class TableKind { Array, Object, Unmarked };

// The strings a table's mark is read with, pushed once per encode (short
// strings are interned: equal ones are the same value).
struct MarkKeys {
  int field = 0;  // "__jsontype"
  int array = 0;
  int object = 0;

  explicit MarkKeys(lua_State* L) {
    lua_pushliteral(L, "__jsontype");
    field = lua_gettop(L);
    lua_pushliteral(L, "array");
    array = lua_gettop(L);
    lua_pushliteral(L, "object");
    object = lua_gettop(L);
  }
};

// The table's __jsontype mark.
TableKind MarkOf(lua_State* L, int idx, const MarkKeys& keys) {
  TableKind kind = TableKind::Unmarked;
  if (lua_getmetatable(L, idx)) {
    lua_pushvalue(L, keys.field);
    if (lua_gettable(L, -2) == LUA_TSTRING) {
      if (lua_rawequal(L, -1, keys.array)) kind = TableKind::Array;
      if (lua_rawequal(L, -1, keys.object)) kind = TableKind::Object;
    }
    lua_pop(L, 2);
  }
  return kind;
}

template <class Writer>
class Encoder {
 public:
  Encoder(lua_State* L, Writer& writer, const EncodeOptions& options)
      : m_L(L), m_W(writer), m_Options(options), m_Keys(L) {}

  void Value(int idx, int depth) {
    switch (lua_type(m_L, idx)) {
      case LUA_TNIL: m_W.Null(); break;
      case LUA_TBOOLEAN: m_W.Bool(lua_toboolean(m_L, idx) != 0); break;
      case LUA_TNUMBER:
        if (lua_isinteger(m_L, idx)) {
          m_W.Int64(static_cast<int64_t>(lua_tointeger(m_L, idx)));
        } else {
          const double d = lua_tonumber(m_L, idx);
          if (!std::isfinite(d)) throw EncodeError("cannot encode NaN or infinity");
          // Integral floats within int64 are written as integers (1990.0 as 1990).
          if (std::floor(d) == d && d >= -kTwo63 && d < kTwo63) {
            m_W.Int64(static_cast<int64_t>(d));
          } else {
            m_W.Double(d);
          }
        }
        break;
      case LUA_TSTRING: {
        size_t len = 0;
        const char* s = lua_tolstring(m_L, idx, &len);
        m_W.String(s, static_cast<rapidjson::SizeType>(len));
        break;
      }
      case LUA_TLIGHTUSERDATA:
        if (lua_touserdata(m_L, idx) == nullptr) {
          m_W.Null();
          break;
        }
        throw EncodeError("cannot encode a userdata value");
      case LUA_TTABLE: Table(idx, depth); break;
      default: throw EncodeError(std::string("cannot encode a ") + luaL_typename(m_L, idx) + " value");
    }
  }

 private:
  void Table(int idx, int depth) {
    idx = lua_absindex(m_L, idx);
    if (depth >= m_Options.maxDepth) {
      throw EncodeError("nesting deeper than max_depth (" + std::to_string(m_Options.maxDepth) + ")");
    }
    if (!lua_checkstack(m_L, 6)) throw EncodeError("Lua stack exhausted by JSON nesting");
    const void* self = lua_topointer(m_L, idx);
    for (int i = 0; i < depth && i < kInlinePath; ++i) {
      if (m_Inline[i] == self) throw EncodeError("cannot encode a table that contains itself (cycle)");
    }
    for (const void* p : m_Deep) {
      if (p == self) throw EncodeError("cannot encode a table that contains itself (cycle)");
    }
    if (depth < kInlinePath) {
      m_Inline[depth] = self;
    } else {
      m_Deep.push_back(self);
    }

    const TableKind mark = MarkOf(m_L, idx, m_Keys);
    const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(m_L, idx));
    const bool array = mark == TableKind::Array || (mark == TableKind::Unmarked && n > 0) ||
                       (mark == TableKind::Unmarked && m_Options.emptyTableAsArray && IsEmpty(idx));
    if (array) {
      m_W.StartArray();
      for (lua_Integer i = 1; i <= n; ++i) {
        lua_rawgeti(m_L, idx, i);
        Value(-1, depth + 1);
        lua_pop(m_L, 1);
      }
      m_W.EndArray();
    } else {
      Object(idx, depth);
    }

    if (depth >= kInlinePath) m_Deep.pop_back();
  }

  bool IsEmpty(int idx) {
    lua_pushnil(m_L);
    if (lua_next(m_L, idx)) {
      lua_pop(m_L, 2);
      return false;
    }
    return true;
  }

  void Object(int idx, int depth) {
    m_W.StartObject();
    if (m_Options.sortKeys) {
      std::vector<std::string_view> keys;  // the table keeps the key strings alive
      lua_pushnil(m_L);
      while (lua_next(m_L, idx)) {
        lua_pop(m_L, 1);
        if (lua_type(m_L, -1) == LUA_TSTRING) {
          size_t len = 0;
          const char* s = lua_tolstring(m_L, -1, &len);
          keys.emplace_back(s, len);
        }
      }
      std::sort(keys.begin(), keys.end());
      for (std::string_view key : keys) {
        m_W.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()));
        lua_pushlstring(m_L, key.data(), key.size());
        lua_rawget(m_L, idx);
        Value(-1, depth + 1);
        lua_pop(m_L, 1);
      }
    } else {
      lua_pushnil(m_L);
      while (lua_next(m_L, idx)) {
        if (lua_type(m_L, -2) == LUA_TSTRING) {  // other keys are skipped
          size_t len = 0;
          const char* s = lua_tolstring(m_L, -2, &len);
          m_W.Key(s, static_cast<rapidjson::SizeType>(len));
          Value(-1, depth + 1);
        }
        lua_pop(m_L, 1);
      }
    }
    m_W.EndObject();
  }

  // The tables on the current path, for cycle detection (a short list:
  // cheaper than a Lua table): the table at depth d is m_Inline[d], deeper
  // ones in m_Deep.
  static constexpr int kInlinePath = 32;
  lua_State* m_L;
  Writer& m_W;
  const EncodeOptions& m_Options;
  MarkKeys m_Keys;
  const void* m_Inline[kInlinePath] = {};
  std::vector<const void*> m_Deep;
};

template <class Writer>
bool EncodeWith(lua_State* L, int idx, const EncodeOptions& options, Writer& writer, std::string& error) {
  idx = lua_absindex(L, idx);
  const int base = lua_gettop(L);
  if (!lua_checkstack(L, 8)) {
    error = "Lua stack exhausted by JSON nesting";
    return false;
  }
  bool ok = true;
  try {
    Encoder<Writer>(L, writer, options).Value(idx, 0);
  } catch (const EncodeError& e) {
    error = e.what();
    ok = false;
  }
  lua_settop(L, base);
  return ok;
}

using PlainWriter = rapidjson::Writer<rapidjson::StringBuffer>;
using PrettyWriter = rapidjson::PrettyWriter<rapidjson::StringBuffer>;

// An output buffer with its writers; the writers' level stacks and the
// buffer keep their memory between encodes.
struct Output {
  rapidjson::StringBuffer buffer;
  PlainWriter plain{buffer};
  PrettyWriter pretty{buffer};
  bool taken = false;

  bool Encode(lua_State* L, int idx, const EncodeOptions& options, std::string& error) {
    buffer.Clear();
    if (options.pretty) {
      pretty.Reset(buffer);
      return EncodeWith(L, idx, options, pretty, error);
    }
    plain.Reset(buffer);
    return EncodeWith(L, idx, options, plain, error);
  }
};

// Marks the per-thread output taken for one encode.
class TakeOutput {
 public:
  explicit TakeOutput(Output& output) : m_Output(output) { m_Output.taken = true; }
  ~TakeOutput() { m_Output.taken = false; }
  TakeOutput(const TakeOutput&) = delete;
  TakeOutput& operator=(const TakeOutput&) = delete;

 private:
  Output& m_Output;
};

}  // namespace

EncodeOptions CheckOptions(lua_State* L, int idx) {
  EncodeOptions options;
  if (lua_isnoneornil(L, idx)) return options;
  luaL_checktype(L, idx, LUA_TTABLE);
  const struct {
    const char* name;
    bool EncodeOptions::*field;
  } fields[] = {{"pretty", &EncodeOptions::pretty},
                {"sort_keys", &EncodeOptions::sortKeys},
                {"empty_table_as_array", &EncodeOptions::emptyTableAsArray}};
  for (const auto& f : fields) {
    lua_getfield(L, idx, f.name);
    options.*f.field = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
  }
  lua_getfield(L, idx, "max_depth");
  if (!lua_isnil(L, -1)) {
    const lua_Integer depth = luaL_checkinteger(L, -1);
    // Each level is a C++ frame: beyond the hard cap the thread's stack
    // would overflow before the option could stop the recursion.
    options.maxDepth = static_cast<int>(std::clamp<lua_Integer>(depth, 0, kMaxEncodeDepth));
  }
  lua_pop(L, 1);
  return options;
}

bool TryEncode(lua_State* L, int idx, const EncodeOptions& options, std::string& out, std::string& error) {
  Output output;
  if (!output.Encode(L, idx, options, error)) return false;
  out.assign(output.buffer.GetString(), output.buffer.GetSize());
  return true;
}

bool PushEncoded(lua_State* L, int idx, const EncodeOptions& options) {
  // One output per thread, kept between calls; an encode that starts while
  // it is taken (a metatable's __index calling encode) gets its own.
  thread_local Output reused;
  std::optional<Output> own;
  Output& output = reused.taken ? own.emplace() : reused;
  std::string error;
  bool ok = false;
  {
    TakeOutput take(output);
    ok = output.Encode(L, idx, options, error);
  }
  if (ok) {
    lua_pushlstring(L, output.buffer.GetString(), output.buffer.GetSize());
  } else {
    lua_pushlstring(L, error.data(), error.size());
  }
  if (output.buffer.GetSize() > (1u << 20)) output.buffer = rapidjson::StringBuffer();  // do not keep a huge one
  return ok;
}

}  // namespace lua::json
