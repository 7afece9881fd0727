// Lua tables to wire-format bytes, driven by message descriptors. Values of
// the wrong kind raise a Lua error naming the field.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "lua/modules/protobuf/pb_state.h"
#include "lua/modules/protobuf/pb_wire.h"

namespace lua::pb {
namespace {

namespace gp = google::protobuf;
using FD = gp::FieldDescriptor;

class Encoder {
 public:
  Encoder(lua_State* L, State& state) : m_L(L), m_State(state) {}

  void Message(const gp::Descriptor* d, int table, std::string& out, int depth) {
    if (depth > kMaxDepth) luaL_error(m_L, "pb.encode: '%s' nested deeper than %d levels (a cycle?)", d->full_name().c_str(), kMaxDepth);
    luaL_checkstack(m_L, 8, "protobuf nesting");
    table = lua_absindex(m_L, table);
    std::vector<const FD*> fields;
    fields.reserve(static_cast<size_t>(d->field_count()));
    for (int i = 0; i < d->field_count(); ++i) fields.push_back(d->field(i));
    if (m_State.options.encodeOrder) {
      std::sort(fields.begin(), fields.end(), [](const FD* a, const FD* b) { return a->number() < b->number(); });
    }
    for (const FD* f : fields) {
      lua_pushlstring(m_L, f->name().data(), f->name().size());
      if (lua_rawget(m_L, table) != LUA_TNIL) Field(f, lua_gettop(m_L), out, depth);
      lua_pop(m_L, 1);
    }
  }

 private:
  [[noreturn]] void Bad(const FD* f, const char* problem) {
    luaL_error(m_L, "pb.encode: bad value for field '%s' (%s)", f->full_name().c_str(), problem);
    std::abort();
  }
  [[noreturn]] void BadType(const FD* f, int idx, const char* expected) {
    const std::string problem = std::string(expected) + " expected, got " + luaL_typename(m_L, idx);
    Bad(f, problem.c_str());
  }

  // Integers: integers, integral floats, and "#"-prefixed decimal or hex text.
  int64_t Integer(const FD* f, int idx, bool isUnsigned64) {
    if (lua_type(m_L, idx) == LUA_TNUMBER) {
      int ok = 0;
      const lua_Integer v = lua_tointegerx(m_L, idx, &ok);
      if (!ok) Bad(f, "number has no integer representation");
      return v;
    }
    if (lua_type(m_L, idx) == LUA_TSTRING) {
      const char* s = lua_tostring(m_L, idx);
      if (s[0] == '#') {
        const char* text = s + 1;
        const bool negative = text[0] == '-';
        const char* digits = negative ? text + 1 : text;
        const int base = (digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) ? 16 : 10;
        if (base == 16) digits += 2;
        char* end = nullptr;
        errno = 0;
        const unsigned long long u = std::strtoull(digits, &end, base);
        if (*digits == '\0' || *end != '\0' || errno == ERANGE || std::strchr(digits, '-') || std::strchr(digits, '+')) {
          Bad(f, "invalid 64-bit integer text");
        }
        if (negative) {
          if (u > static_cast<unsigned long long>(std::numeric_limits<int64_t>::max()) + 1ull) Bad(f, "integer out of range");
          return static_cast<int64_t>(0ull - u);
        }
        if (!isUnsigned64 && base == 10 && u > static_cast<unsigned long long>(std::numeric_limits<int64_t>::max())) {
          Bad(f, "integer out of range");
        }
        return static_cast<int64_t>(u);
      }
    }
    BadType(f, idx, "integer");
  }
  int64_t Ranged(const FD* f, int idx, int64_t lo, int64_t hi) {
    const int64_t v = Integer(f, idx, false);
    if (v < lo || v > hi) Bad(f, "integer out of range");
    return v;
  }
  double Number(const FD* f, int idx) {
    if (lua_type(m_L, idx) != LUA_TNUMBER) BadType(f, idx, "number");
    return lua_tonumber(m_L, idx);
  }
  int32_t EnumValue(const FD* f, int idx) {
    if (lua_type(m_L, idx) == LUA_TSTRING && lua_tostring(m_L, idx)[0] != '#') {
      const gp::EnumValueDescriptor* v = f->enum_type()->FindValueByName(lua_tostring(m_L, idx));
      if (!v) {
        const std::string problem = std::string("unknown enum name '") + lua_tostring(m_L, idx) + "'";
        Bad(f, problem.c_str());
      }
      return v->number();
    }
    return static_cast<int32_t>(Ranged(f, idx, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
  }

  // True when a field without presence holds its zero value (not written).
  bool IsZero(const FD* f, int idx) {
    switch (lua_type(m_L, idx)) {
      case LUA_TNUMBER: return lua_tonumber(m_L, idx) == 0;
      case LUA_TBOOLEAN: return !lua_toboolean(m_L, idx);
      case LUA_TSTRING:
        if (f->type() == FD::TYPE_ENUM) {
          const gp::EnumValueDescriptor* v = f->enum_type()->FindValueByName(lua_tostring(m_L, idx));
          return v && v->number() == 0;
        }
        if (f->type() == FD::TYPE_STRING || f->type() == FD::TYPE_BYTES) return lua_rawlen(m_L, idx) == 0;
        return false;
      default: return false;
    }
  }

  // Writes the value at idx without its tag.
  void Value(const FD* f, int idx, std::string& out, int depth) {
    constexpr int64_t kI32Min = std::numeric_limits<int32_t>::min();
    constexpr int64_t kI32Max = std::numeric_limits<int32_t>::max();
    constexpr int64_t kU32Max = std::numeric_limits<uint32_t>::max();
    switch (f->type()) {
      case FD::TYPE_INT32: PutVarint(out, static_cast<uint64_t>(Ranged(f, idx, kI32Min, kI32Max))); break;
      case FD::TYPE_UINT32: PutVarint(out, static_cast<uint64_t>(Ranged(f, idx, 0, kU32Max))); break;
      case FD::TYPE_SINT32: PutVarint(out, ZigZag(Ranged(f, idx, kI32Min, kI32Max))); break;
      case FD::TYPE_INT64: PutVarint(out, static_cast<uint64_t>(Integer(f, idx, false))); break;
      case FD::TYPE_UINT64: PutVarint(out, static_cast<uint64_t>(Integer(f, idx, true))); break;
      case FD::TYPE_SINT64: PutVarint(out, ZigZag(Integer(f, idx, false))); break;
      case FD::TYPE_BOOL:
        if (lua_type(m_L, idx) != LUA_TBOOLEAN) BadType(f, idx, "boolean");
        PutVarint(out, lua_toboolean(m_L, idx) ? 1 : 0);
        break;
      case FD::TYPE_ENUM: PutVarint(out, static_cast<uint64_t>(static_cast<int64_t>(EnumValue(f, idx)))); break;
      case FD::TYPE_FIXED32: PutFixed(out, static_cast<uint64_t>(Ranged(f, idx, 0, kU32Max)), 4); break;
      case FD::TYPE_SFIXED32:
        PutFixed(out, static_cast<uint32_t>(static_cast<int32_t>(Ranged(f, idx, kI32Min, kI32Max))), 4);
        break;
      case FD::TYPE_FIXED64: PutFixed(out, static_cast<uint64_t>(Integer(f, idx, true)), 8); break;
      case FD::TYPE_SFIXED64: PutFixed(out, static_cast<uint64_t>(Integer(f, idx, false)), 8); break;
      case FD::TYPE_FLOAT: {
        const float v = static_cast<float>(Number(f, idx));
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        PutFixed(out, bits, 4);
        break;
      }
      case FD::TYPE_DOUBLE: {
        const double v = Number(f, idx);
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        PutFixed(out, bits, 8);
        break;
      }
      case FD::TYPE_STRING:
      case FD::TYPE_BYTES: {
        if (lua_type(m_L, idx) != LUA_TSTRING) BadType(f, idx, "string");
        size_t len = 0;
        const char* s = lua_tolstring(m_L, idx, &len);
        PutVarint(out, len);
        out.append(s, len);
        break;
      }
      case FD::TYPE_MESSAGE: {
        if (lua_type(m_L, idx) != LUA_TTABLE) BadType(f, idx, "table");
        const size_t start = out.size();
        Message(f->message_type(), idx, out, depth + 1);
        std::string len;
        PutVarint(len, out.size() - start);
        out.insert(start, len);
        break;
      }
      case FD::TYPE_GROUP:
        if (lua_type(m_L, idx) != LUA_TTABLE) BadType(f, idx, "table");
        Message(f->message_type(), idx, out, depth + 1);
        PutTag(out, f->number(), kEndGroup);
        break;
    }
  }

  void Tagged(const FD* f, int idx, std::string& out, int depth) {
    PutTag(out, f->number(), WireOf(f));
    Value(f, idx, out, depth);
  }

  void Field(const FD* f, int idx, std::string& out, int depth) {
    if (f->is_map()) {
      if (lua_type(m_L, idx) != LUA_TTABLE) BadType(f, idx, "table");
      const FD* key = f->message_type()->map_key();
      const FD* value = f->message_type()->map_value();
      lua_pushnil(m_L);
      while (lua_next(m_L, idx)) {
        const int v = lua_gettop(m_L);
        PutTag(out, f->number(), kLen);
        const size_t start = out.size();
        Tagged(key, v - 1, out, depth);
        Tagged(value, v, out, depth);
        std::string len;
        PutVarint(len, out.size() - start);
        out.insert(start, len);
        lua_pop(m_L, 1);
      }
      return;
    }
    if (f->is_repeated()) {
      if (lua_type(m_L, idx) != LUA_TTABLE) BadType(f, idx, "table");
      const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(m_L, idx));
      if (n == 0) return;
      if (f->is_packed()) {
        PutTag(out, f->number(), kLen);
        const size_t start = out.size();
        for (lua_Integer i = 1; i <= n; ++i) {
          lua_rawgeti(m_L, idx, i);
          Value(f, lua_gettop(m_L), out, depth);
          lua_pop(m_L, 1);
        }
        std::string len;
        PutVarint(len, out.size() - start);
        out.insert(start, len);
      } else {
        for (lua_Integer i = 1; i <= n; ++i) {
          lua_rawgeti(m_L, idx, i);
          Tagged(f, lua_gettop(m_L), out, depth);
          lua_pop(m_L, 1);
        }
      }
      return;
    }
    if (!f->has_presence() && !m_State.options.encodeDefaults && IsZero(f, idx)) return;
    Tagged(f, idx, out, depth);
  }

  lua_State* m_L;
  State& m_State;
};

}  // namespace

void Encode(lua_State* L, State& state, const gp::Descriptor* type, int table, std::string& out) {
  Encoder(L, state).Message(type, table, out, 0);
}

}  // namespace lua::pb
