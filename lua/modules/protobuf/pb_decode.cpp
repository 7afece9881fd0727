// Wire-format bytes to Lua tables. A known field with the wrong wire type
// or a bad value raises; what cannot be read otherwise ends quietly, as
// scripts expect (a tag that is no varint ends the message, an unknown field
// that cannot be skipped counts as empty).
//
// No C++ object with a destructor lives on these frames: Lua errors unwind
// with longjmp.
#include <algorithm>
#include <cstring>

#include "lua/modules/protobuf/pb_state.h"
#include "lua/modules/protobuf/pb_wire.h"

namespace lua::pb {
namespace {

using Byte = unsigned char;

bool IsPackable(int type) { return WireOf(type) != kLen && WireOf(type) != kStartGroup; }

class Decoder {
 public:
  Decoder(lua_State* L, State& state, int stateIdx, int names, const Byte* begin)
      : m_L(L), m_State(state), m_StateIdx(stateIdx), m_Names(names), m_Begin(begin) {}

  // Decodes fields of `type` until `end` (or the end-group tag of `group`).
  const Byte* Message(const Type& type, const Byte* p, const Byte* end, int table, int depth, int group) {
    if (depth > kMaxDepth) luaL_error(m_L, "message nesting too deep at offset %d", Offset(p));
    luaL_checkstack(m_L, 10, "protobuf nesting");
    while (p < end) {
      uint64_t tag = 0;
      if (!GetVarint(p, end, tag)) return end;  // not a tag: the message ends here
      const uint64_t number = tag >> 3;
      const unsigned wire = static_cast<unsigned>(tag & 7);
      if (wire == kEndGroup) {
        if (group != 0 && number == static_cast<uint64_t>(group)) return p;
        continue;  // an end without its start counts as empty
      }
      const Field* f = number <= 0x7fffffff ? type.FindField(static_cast<int32_t>(number)) : nullptr;
      if (f && (f->type == kMessage || f->type == kGroup || f->type == kEnum) && !m_State.schema.Sub(*f)) {
        f = nullptr;  // its type was cleared: skipped until loaded again
      }
      if (!f) {
        p = SkipUnknown(wire, number, p, end, depth);
      } else {
        p = FieldValue(type, *f, wire, p, end, table, depth);
      }
    }
    return p;
  }

 private:
  int Offset(const Byte* p) const { return static_cast<int>(p - m_Begin) + 1; }

  // Skips an unknown field's payload; one that cannot be skipped counts as
  // empty and reading goes on after its tag.
  const Byte* SkipUnknown(unsigned wire, uint64_t number, const Byte* p, const Byte* end, int depth) {
    const Byte* q = p;
    uint64_t v = 0;
    switch (wire) {
      case kVarint: return GetVarint(q, end, v) ? q : p;
      case kFixed64Wire: return GetFixed(q, end, 8, v) ? q : p;
      case kFixed32Wire: return GetFixed(q, end, 4, v) ? q : p;
      case kLen: return GetVarint(q, end, v) && v <= static_cast<uint64_t>(end - q) ? q + v : p;
      case kStartGroup: return SkipGroup(number, q, end, depth) ? q : p;
      default: return p;
    }
  }
  bool SkipGroup(uint64_t number, const Byte*& p, const Byte* end, int depth) {
    if (depth > kMaxDepth) return false;
    while (p < end) {
      uint64_t tag = 0;
      if (!GetVarint(p, end, tag)) return false;
      const unsigned w = static_cast<unsigned>(tag & 7);
      if (w == kEndGroup) return (tag >> 3) == number;
      const Byte* before = p;
      p = SkipUnknown(w, tag >> 3, p, end, depth + 1);
      if (p == before) return false;  // a payload that cannot be skipped
    }
    return false;
  }

  [[noreturn]] void Mismatch(const Field& f, unsigned wire, const Byte* p) {
    luaL_error(m_L, "type mismatch for %sfield '%s' at offset %d, %s expected for type %s, got %s",
               f.repeated ? "repeated " : "", f.name.c_str(), Offset(p), WireName(WireOf(f.type)), TypeName(f.type),
               WireName(wire));
    std::abort();
  }

  uint64_t Varint(const Byte*& p, const Byte* end) {
    uint64_t v = 0;
    if (!GetVarint(p, end, v)) luaL_error(m_L, "invalid varint value at offset %d", Offset(p));
    return v;
  }
  uint64_t Fixed(const Byte*& p, const Byte* end, int bytes) {
    uint64_t v = 0;
    if (!GetFixed(p, end, bytes, v)) luaL_error(m_L, "invalid fixed%d value at offset %d", bytes * 8, Offset(p));
    return v;
  }
  // Reads a length prefix; returns the body and moves p past it.
  const Byte* Bytes(const Byte*& p, const Byte* end) {
    uint64_t len = 0;
    if (!GetVarint(p, end, len)) luaL_error(m_L, "invalid bytes length: 0 (at offset %d)", Offset(p));
    if (len > static_cast<uint64_t>(end - p)) {
      luaL_error(m_L, "unfinished bytes (len %d at offset %d)", static_cast<int>(len), Offset(p));
    }
    const Byte* body = p;
    p += len;
    return body;
  }

  // How many values a packed run at p holds (its length prefix unread), as
  // a size hint: 0 when that is not plain.
  static int PackedCount(const Field& f, const Byte* p, const Byte* end) {
    uint64_t len = 0;
    if (!GetVarint(p, end, len) || len > static_cast<uint64_t>(end - p) || len > (1u << 20)) return 0;
    const unsigned wire = WireOf(f.type);
    if (wire == kFixed64Wire) return static_cast<int>(len / 8);
    if (wire == kFixed32Wire) return static_cast<int>(len / 4);
    int n = 0;
    for (const Byte* q = p; q < p + len; ++q) n += (*q & 0x80) == 0;
    return n;
  }

  void Hook(const Type& type) {
    if (m_State.options.hooks) CallHook(m_L, m_State, m_StateIdx, State::kHooks, type);
  }

  // Pushes one scalar read with the field type's own (unpacked) wire type.
  void Scalar(const Field& f, const Byte*& p, const Byte* end) {
    switch (f.type) {
      case kInt32: lua_pushinteger(m_L, static_cast<int32_t>(Varint(p, end))); break;
      case kUInt32: lua_pushinteger(m_L, static_cast<uint32_t>(Varint(p, end))); break;
      case kSInt32: lua_pushinteger(m_L, static_cast<int32_t>(UnZigZag(Varint(p, end) & 0xffffffffu))); break;
      case kInt64: PushInteger(m_L, m_State, static_cast<int64_t>(Varint(p, end)), false); break;
      case kUInt64: PushInteger(m_L, m_State, static_cast<int64_t>(Varint(p, end)), true); break;
      case kSInt64: PushInteger(m_L, m_State, UnZigZag(Varint(p, end)), false); break;
      case kBool: lua_pushboolean(m_L, Varint(p, end) != 0); break;
      case kEnum: {
        const Type* e = m_State.schema.Sub(f);
        PushEnum(m_L, m_State, e, static_cast<int64_t>(Varint(p, end)));
        if (e) Hook(*e);
        break;
      }
      case kFixed32: lua_pushinteger(m_L, static_cast<uint32_t>(Fixed(p, end, 4))); break;
      case kSFixed32: lua_pushinteger(m_L, static_cast<int32_t>(Fixed(p, end, 4))); break;
      case kFloat: {
        const uint32_t bits = static_cast<uint32_t>(Fixed(p, end, 4));
        float v;
        std::memcpy(&v, &bits, 4);
        lua_pushnumber(m_L, v);
        break;
      }
      case kFixed64: PushInteger(m_L, m_State, static_cast<int64_t>(Fixed(p, end, 8)), true); break;
      case kSFixed64: PushInteger(m_L, m_State, static_cast<int64_t>(Fixed(p, end, 8)), false); break;
      case kDouble: {
        const uint64_t bits = Fixed(p, end, 8);
        double v;
        std::memcpy(&v, &bits, 8);
        lua_pushnumber(m_L, v);
        break;
      }
      default: luaL_error(m_L, "field '%s' has no type", f.name.c_str());
    }
  }

  // Pushes a new message table of `type` decoded from [p, end), or from p up
  // to its end-group tag for a group.
  const Byte* SubMessage(const Type& type, const Byte* p, const Byte* end, int depth, int group) {
    // Sized for its fields up front (up to a bound, for wide sparse types)
    // instead of growing field by field.
    lua_createtable(m_L, 0, static_cast<int>(std::min<size_t>(type.fields.size(), 16)));
    const int t = lua_gettop(m_L);
    p = Message(type, p, end, t, depth + 1, group);
    FillNew(m_L, m_State, m_StateIdx, m_Names, type, t);
    Hook(type);
    return p;
  }

  // Pushes one value of f, its wire type already checked.
  const Byte* Value(const Field& f, const Byte* p, const Byte* end, int depth) {
    switch (f.type) {
      case kString:
      case kBytes: {
        const Byte* body = Bytes(p, end);
        lua_pushlstring(m_L, reinterpret_cast<const char*>(body), static_cast<size_t>(p - body));
        return p;
      }
      case kMessage: {
        const Byte* body = Bytes(p, end);
        SubMessage(*m_State.schema.Sub(f), body, p, depth, 0);
        return p;
      }
      case kGroup: return SubMessage(*m_State.schema.Sub(f), p, end, depth, f.number);
      default: Scalar(f, p, end); return p;
    }
  }

  // Pushes t[name] as a table, creating it (marked as a map or array) when
  // absent, with room for `items` array items.
  void SubTable(int table, const Field& f, const char* kind, int items = 0) {
    PushFieldName(m_L, m_State, m_Names, f);
    if (lua_rawget(m_L, table) == LUA_TTABLE) return;
    lua_pop(m_L, 1);
    lua_createtable(m_L, items, 0);
    MarkContainer(m_L, m_State, m_StateIdx, kind);
    PushFieldName(m_L, m_State, m_Names, f);
    lua_pushvalue(m_L, -2);
    lua_rawset(m_L, table);
  }

  const Byte* MapEntry(const Field& f, const Type& entry, const Byte* p, const Byte* end, int table, int depth) {
    const Byte* body = Bytes(p, end);
    const Field* keyField = entry.FindField(1);
    const Field* valueField = entry.FindField(2);
    const int top = lua_gettop(m_L);
    lua_pushnil(m_L);  // key, top + 1
    lua_pushnil(m_L);  // value, top + 2
    for (const Byte* q = body; q < p;) {
      uint64_t tag = 0;
      if (!GetVarint(q, p, tag)) break;
      const unsigned wire = static_cast<unsigned>(tag & 7);
      const Field* which = (tag >> 3) == 1 ? keyField : (tag >> 3) == 2 ? valueField : nullptr;
      if (!which || ((which->type == kMessage || which->type == kEnum) && !m_State.schema.Sub(*which))) {
        q = SkipUnknown(wire, tag >> 3, q, p, depth);
        continue;
      }
      if (wire != WireOf(which->type)) Mismatch(*which, wire, q);
      q = Value(*which, q, p, depth);
      lua_replace(m_L, top + static_cast<int>(tag >> 3));
    }
    for (int i = 1; i <= 2; ++i) {
      const Field* which = i == 1 ? keyField : valueField;
      if (!lua_isnil(m_L, top + i) || !which) continue;
      const Type* sub = m_State.schema.Sub(*which);
      if (which->type == kMessage && sub) {
        lua_newtable(m_L);
        FillNew(m_L, m_State, m_StateIdx, m_Names, *sub, lua_gettop(m_L));
      } else if (which->type == kMessage || which->type == kGroup) {
        lua_pushnil(m_L);  // its type was cleared: no entry
      } else {
        PushZero(m_L, m_State, *which);
      }
      lua_replace(m_L, top + i);
    }
    if (!lua_isnil(m_L, top + 1) && !lua_isnil(m_L, top + 2)) {
      SubTable(table, f, "*map");
      lua_insert(m_L, top + 1);
      lua_rawset(m_L, top + 1);
    }
    lua_settop(m_L, top);
    return p;
  }

  const Byte* FieldValue(const Type& owner, const Field& f, unsigned wire, const Byte* p, const Byte* end, int table,
                         int depth) {
    const Type* sub = m_State.schema.Sub(f);
    if (f.type == kMessage && sub && sub->isMap && f.repeated) {
      if (wire != kLen) Mismatch(f, wire, p);
      return MapEntry(f, *sub, p, end, table, depth);
    }
    if (f.repeated) {
      const bool packed = wire == kLen && IsPackable(f.type);
      if (!packed && wire != WireOf(f.type)) Mismatch(f, wire, p);
      SubTable(table, f, "*array", packed ? PackedCount(f, p, end) : 0);
      const int list = lua_gettop(m_L);
      lua_Integer n = static_cast<lua_Integer>(lua_rawlen(m_L, list));
      if (packed) {
        const Byte* body = Bytes(p, end);
        for (const Byte* q = body; q < p;) {
          Scalar(f, q, p);
          lua_rawseti(m_L, list, ++n);
        }
      } else {
        p = Value(f, p, end, depth);
        lua_rawseti(m_L, list, ++n);
      }
      lua_pop(m_L, 1);
      return p;
    }
    if (wire != WireOf(f.type)) Mismatch(f, wire, p);
    if (f.oneof >= 0) {
      // The member read last is the one set: the others are cleared.
      for (const Field& other : owner.fields) {
        if (other.oneof != f.oneof || &other == &f) continue;
        PushFieldName(m_L, m_State, m_Names, other);
        lua_pushnil(m_L);
        lua_rawset(m_L, table);
      }
      const std::string& oneof = owner.oneofs[static_cast<size_t>(f.oneof)];
      lua_pushlstring(m_L, oneof.data(), oneof.size());
      PushFieldName(m_L, m_State, m_Names, f);
      lua_rawset(m_L, table);
    }
    p = Value(f, p, end, depth);
    PushFieldName(m_L, m_State, m_Names, f);
    lua_insert(m_L, -2);
    lua_rawset(m_L, table);
    return p;
  }

  lua_State* m_L;
  State& m_State;
  int m_StateIdx;
  int m_Names;
  const Byte* m_Begin;
};

}  // namespace

const char* WireName(unsigned wire) {
  static const char* const kNames[] = {"varint", "64bit", "bytes", "gstart", "gend", "32bit", "unknown", "unknown"};
  return kNames[wire & 7];
}

unsigned WireOf(int type) {
  switch (type) {
    case kFixed64: case kSFixed64: case kDouble: return kFixed64Wire;
    case kFixed32: case kSFixed32: case kFloat: return kFixed32Wire;
    case kString: case kBytes: case kMessage: return kLen;
    case kGroup: return kStartGroup;
    default: return kVarint;
  }
}

void Decode(lua_State* L, State& state, int stateIdx, const Type& type, std::string_view data, int table,
            bool fillTop) {
  table = lua_absindex(L, table);
  stateIdx = lua_absindex(L, stateIdx);
  const auto* begin = reinterpret_cast<const Byte*>(data.data());
  PushSlot(L, stateIdx, State::kNames);
  const int names = lua_gettop(L);
  Decoder(L, state, stateIdx, names, begin).Message(type, begin, begin + data.size(), table, 0, 0);
  if (fillTop) FillNew(L, state, stateIdx, names, type, table);
  lua_remove(L, names);
}

}  // namespace lua::pb
