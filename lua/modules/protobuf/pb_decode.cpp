// Wire-format bytes to Lua tables, driven by message descriptors. Malformed
// input raises a Lua error naming the type, the problem and the offset.
#include <cstring>

#include "lua/modules/protobuf/pb_state.h"
#include "lua/modules/protobuf/pb_wire.h"

namespace lua::pb {
namespace {

namespace gp = google::protobuf;
using FD = gp::FieldDescriptor;
using Byte = unsigned char;

void PushInt64(lua_State* L, const State& state, int64_t v, bool isUnsigned) {
  switch (state.options.int64) {
    case Options::Int64::Number: lua_pushinteger(L, static_cast<lua_Integer>(v)); return;
    case Options::Int64::String: {
      const std::string s = "#" + (isUnsigned ? std::to_string(static_cast<uint64_t>(v)) : std::to_string(v));
      lua_pushlstring(L, s.data(), s.size());
      return;
    }
    case Options::Int64::HexString: {
      char buf[32];
      std::snprintf(buf, sizeof buf, "#0x%llx", static_cast<unsigned long long>(v));
      lua_pushstring(L, buf);
      return;
    }
  }
}

const char* WireName(unsigned wire) {
  static const char* const kNames[] = {"varint", "64bit", "bytes", "gstart", "gend", "32bit", "unknown", "unknown"};
  return kNames[wire & 7];
}

void PushEnum(lua_State* L, const State& state, const gp::EnumDescriptor* e, int number) {
  if (!state.options.enumAsValue) {
    if (const gp::EnumValueDescriptor* v = e->FindValueByNumber(number)) {
      lua_pushlstring(L, v->name().data(), v->name().size());
      return;
    }
  }
  lua_pushinteger(L, number);
}

class Decoder {
 public:
  Decoder(lua_State* L, State& state, const gp::Descriptor* root, const Byte* begin)
      : m_L(L), m_State(state), m_Root(root), m_Begin(begin) {}

  // Decodes fields until `end` (or the end-group tag of `group`).
  const Byte* Message(const gp::Descriptor* d, const Byte* p, const Byte* end, int table, int depth, int group) {
    if (depth > kMaxDepth) Fail(p, "message nesting too deep");
    luaL_checkstack(m_L, 8, "protobuf nesting");
    while (p < end) {
      const Byte* at = p;
      const uint64_t tag = Varint(p, end);
      const uint64_t number = tag >> 3;
      const unsigned wire = static_cast<unsigned>(tag & 7);
      if (number == 0 || number > 536870911) Fail(at, "invalid field number");
      if (wire == kEndGroup) {
        if (static_cast<int>(number) == group) return p;
        Fail(at, "unexpected end-group tag");
      }
      const FD* f = d->FindFieldByNumber(static_cast<int>(number));
      if (!f) {
        p = Skip(wire, static_cast<int>(number), p, end, depth);
      } else {
        p = Field(f, wire, at, p, end, table, depth);
      }
    }
    if (group) Fail(p, "missing end-group tag");
    return p;
  }

 private:
  [[noreturn]] void Fail(const Byte* at, const char* what) {
    luaL_error(m_L, "pb.decode: malformed '%s' data: %s at offset %d", m_Root->full_name().c_str(), what,
               static_cast<int>(at - m_Begin));
    std::abort();
  }

  uint64_t Varint(const Byte*& p, const Byte* end) {
    uint64_t v = 0;
    const Byte* start = p;
    for (int shift = 0; shift < 70; shift += 7) {
      if (p >= end) Fail(start, "truncated varint");
      const Byte b = *p++;
      if (shift == 63 && b > 1) Fail(start, "varint too long");
      v |= static_cast<uint64_t>(b & 0x7f) << shift;
      if (!(b & 0x80)) return v;
    }
    Fail(start, "varint too long");
  }
  uint64_t Fixed(const Byte*& p, const Byte* end, int bytes) {
    if (end - p < bytes) Fail(p, "truncated fixed-size value");
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(p[i]) << (8 * i);
    p += bytes;
    return v;
  }
  const Byte* Length(const Byte*& p, const Byte* end) {
    const Byte* at = p;
    const uint64_t len = Varint(p, end);
    if (len > static_cast<uint64_t>(end - p)) Fail(at, "length beyond the end of the data");
    const Byte* body = p;
    p += len;
    return body;
  }

  const Byte* Skip(unsigned wire, int number, const Byte* p, const Byte* end, int depth) {
    switch (wire) {
      case kVarint: Varint(p, end); return p;
      case kFixed64: Fixed(p, end, 8); return p;
      case kFixed32: Fixed(p, end, 4); return p;
      case kLen: Length(p, end); return p;
      case kStartGroup: {
        if (depth >= kMaxDepth) Fail(p, "group nesting too deep");
        while (true) {
          if (p >= end) Fail(p, "missing end-group tag");
          const Byte* at = p;
          const uint64_t tag = Varint(p, end);
          const unsigned w = static_cast<unsigned>(tag & 7);
          if (w == kEndGroup) {
            if (static_cast<int>(tag >> 3) == number) return p;
            Fail(at, "mismatched end-group tag");
          }
          p = Skip(w, static_cast<int>(tag >> 3), p, end, depth + 1);
        }
      }
      default: Fail(p, "invalid wire type");
    }
  }

  // Pushes one scalar read with the field's unpacked wire type.
  void Scalar(const FD* f, const Byte*& p, const Byte* end) {
    switch (f->type()) {
      case FD::TYPE_INT32: lua_pushinteger(m_L, static_cast<int32_t>(Varint(p, end))); break;
      case FD::TYPE_UINT32: lua_pushinteger(m_L, static_cast<uint32_t>(Varint(p, end))); break;
      case FD::TYPE_SINT32: lua_pushinteger(m_L, static_cast<int32_t>(UnZigZag(Varint(p, end)))); break;
      case FD::TYPE_INT64: PushInt64(m_L, m_State, static_cast<int64_t>(Varint(p, end)), false); break;
      case FD::TYPE_UINT64: PushInt64(m_L, m_State, static_cast<int64_t>(Varint(p, end)), true); break;
      case FD::TYPE_SINT64: PushInt64(m_L, m_State, UnZigZag(Varint(p, end)), false); break;
      case FD::TYPE_BOOL: lua_pushboolean(m_L, Varint(p, end) != 0); break;
      case FD::TYPE_ENUM: PushEnum(m_L, m_State, f->enum_type(), static_cast<int32_t>(Varint(p, end))); break;
      case FD::TYPE_FIXED32: lua_pushinteger(m_L, static_cast<uint32_t>(Fixed(p, end, 4))); break;
      case FD::TYPE_SFIXED32: lua_pushinteger(m_L, static_cast<int32_t>(Fixed(p, end, 4))); break;
      case FD::TYPE_FLOAT: {
        const uint32_t bits = static_cast<uint32_t>(Fixed(p, end, 4));
        float v;
        std::memcpy(&v, &bits, 4);
        lua_pushnumber(m_L, v);
        break;
      }
      case FD::TYPE_FIXED64: PushInt64(m_L, m_State, static_cast<int64_t>(Fixed(p, end, 8)), true); break;
      case FD::TYPE_SFIXED64: PushInt64(m_L, m_State, static_cast<int64_t>(Fixed(p, end, 8)), false); break;
      case FD::TYPE_DOUBLE: {
        const uint64_t bits = Fixed(p, end, 8);
        double v;
        std::memcpy(&v, &bits, 8);
        lua_pushnumber(m_L, v);
        break;
      }
      default: break;
    }
  }

  // Pushes one value of f (a scalar, string or a new sub-message table).
  const Byte* Value(const FD* f, unsigned wire, const Byte* at, const Byte* p, const Byte* end, int depth) {
    if (wire != WireOf(f)) Fail(at, "wire type does not match the field");
    switch (f->type()) {
      case FD::TYPE_STRING:
      case FD::TYPE_BYTES: {
        const Byte* body = Length(p, end);
        lua_pushlstring(m_L, reinterpret_cast<const char*>(body), static_cast<size_t>(p - body));
        return p;
      }
      case FD::TYPE_MESSAGE: {
        const Byte* body = Length(p, end);
        lua_newtable(m_L);
        Message(f->message_type(), body, p, lua_gettop(m_L), depth + 1, 0);
        return p;
      }
      case FD::TYPE_GROUP:
        lua_newtable(m_L);
        return Message(f->message_type(), p, end, lua_gettop(m_L), depth + 1, f->number());
      default:
        Scalar(f, p, end);
        return p;
    }
  }

  // Pushes t[name] as a table, creating it when absent.
  void SubTable(int table, const FD* f) {
    lua_pushlstring(m_L, f->name().data(), f->name().size());
    if (lua_rawget(m_L, table) != LUA_TTABLE) {
      lua_pop(m_L, 1);
      lua_newtable(m_L);
      lua_pushlstring(m_L, f->name().data(), f->name().size());
      lua_pushvalue(m_L, -2);
      lua_rawset(m_L, table);
    }
  }

  const Byte* MapEntry(const FD* f, unsigned wire, const Byte* p, const Byte* end, int table, int depth) {
    // An entry is always length-delimited; any other wire type would make
    // its value be read as a length.
    if (wire != kLen) {
      luaL_error(m_L, "type mismatch for repeated field '%s' at offset %d, bytes expected for type message, got %s",
                 f->name().c_str(), static_cast<int>(p - m_Begin) + 1, WireName(wire));
    }
    const Byte* body = Length(p, end);
    const Byte* q = body;
    const gp::Descriptor* entry = f->message_type();
    const FD* keyField = entry->map_key();
    const FD* valueField = entry->map_value();
    const int top = lua_gettop(m_L);
    lua_pushnil(m_L);  // key, top + 1
    lua_pushnil(m_L);  // value, top + 2
    while (q < p) {
      const Byte* tagAt = q;
      const uint64_t tag = Varint(q, p);
      const unsigned wire = static_cast<unsigned>(tag & 7);
      const uint64_t number = tag >> 3;
      if (number == 1 || number == 2) {
        const FD* which = number == 1 ? keyField : valueField;
        if (which->type() == FD::TYPE_MESSAGE && lua_type(m_L, top + 2) == LUA_TTABLE) {
          if (wire != kLen) Fail(tagAt, "wire type does not match the field");
          const Byte* sub = Length(q, p);
          Message(which->message_type(), sub, q, top + 2, depth + 1, 0);
        } else {
          q = Value(which, wire, tagAt, q, p, depth);
          lua_replace(m_L, top + static_cast<int>(number));
        }
      } else {
        q = Skip(wire, static_cast<int>(number), q, p, depth);
      }
    }
    if (lua_isnil(m_L, top + 1)) {
      PushDefault(m_L, m_State, keyField);
      lua_replace(m_L, top + 1);
    }
    if (lua_isnil(m_L, top + 2)) {
      if (valueField->type() == FD::TYPE_MESSAGE) lua_newtable(m_L); else PushDefault(m_L, m_State, valueField);
      lua_replace(m_L, top + 2);
    }
    SubTable(table, f);
    lua_insert(m_L, top + 1);
    lua_rawset(m_L, top + 1);
    lua_settop(m_L, top);
    return p;
  }

  const Byte* Field(const FD* f, unsigned wire, const Byte* at, const Byte* p, const Byte* end, int table, int depth) {
    if (f->is_map()) return MapEntry(f, wire, p, end, table, depth);
    if (f->is_repeated()) {
      SubTable(table, f);
      const int list = lua_gettop(m_L);
      lua_Integer n = static_cast<lua_Integer>(lua_rawlen(m_L, list));
      if (wire == kLen && IsPackable(f)) {
        const Byte* body = Length(p, end);
        for (const Byte* q = body; q < p;) {
          Scalar(f, q, p);
          lua_rawseti(m_L, list, ++n);
        }
      } else {
        p = Value(f, wire, at, p, end, depth);
        lua_rawseti(m_L, list, ++n);
      }
      lua_pop(m_L, 1);
      return p;
    }
    if (const gp::OneofDescriptor* oneof = f->real_containing_oneof()) {
      for (int i = 0; i < oneof->field_count(); ++i) {
        const FD* other = oneof->field(i);
        if (other == f) continue;
        lua_pushlstring(m_L, other->name().data(), other->name().size());
        lua_pushnil(m_L);
        lua_rawset(m_L, table);
      }
    }
    if (f->type() == FD::TYPE_MESSAGE && wire == kLen) {
      // A repeated occurrence of a sub-message merges into it.
      SubTable(table, f);
      const Byte* body = Length(p, end);
      Message(f->message_type(), body, p, lua_gettop(m_L), depth + 1, 0);
      lua_pop(m_L, 1);
      return p;
    }
    p = Value(f, wire, at, p, end, depth);
    lua_pushlstring(m_L, f->name().data(), f->name().size());
    lua_insert(m_L, -2);
    lua_rawset(m_L, table);
    return p;
  }

  lua_State* m_L;
  State& m_State;
  const gp::Descriptor* m_Root;
  const Byte* m_Begin;
};

}  // namespace

void PushDefault(lua_State* L, const State& state, const FD* f) {
  switch (f->cpp_type()) {
    case FD::CPPTYPE_INT32: lua_pushinteger(L, f->default_value_int32()); break;
    case FD::CPPTYPE_UINT32: lua_pushinteger(L, f->default_value_uint32()); break;
    case FD::CPPTYPE_INT64: PushInt64(L, state, f->default_value_int64(), false); break;
    case FD::CPPTYPE_UINT64: PushInt64(L, state, static_cast<int64_t>(f->default_value_uint64()), true); break;
    case FD::CPPTYPE_DOUBLE: lua_pushnumber(L, f->default_value_double()); break;
    case FD::CPPTYPE_FLOAT: lua_pushnumber(L, f->default_value_float()); break;
    case FD::CPPTYPE_BOOL: lua_pushboolean(L, f->default_value_bool()); break;
    case FD::CPPTYPE_ENUM: PushEnum(L, state, f->enum_type(), f->default_value_enum()->number()); break;
    case FD::CPPTYPE_STRING: {
      const std::string& s = f->default_value_string();
      lua_pushlstring(L, s.data(), s.size());
      break;
    }
    default: lua_pushnil(L); break;
  }
}

void Decode(lua_State* L, State& state, const gp::Descriptor* type, std::string_view data, int table) {
  table = lua_absindex(L, table);
  const auto* begin = reinterpret_cast<const Byte*>(data.data());
  Decoder(L, state, type, begin).Message(type, begin, begin + data.size(), table, 0, 0);
}

}  // namespace lua::pb
