// Lua tables to wire-format bytes. Values of the wrong kind raise a Lua
// error naming the field. The output lives in a userdata and no C++ object
// with a destructor sits on these frames: Lua errors unwind with longjmp.
#include <cstring>

#include "lua/modules/protobuf/pb_state.h"
#include "lua/modules/protobuf/pb_wire.h"

namespace lua::pb {
namespace {

// Appends the wire bytes of a Lua table to a string, guided by a schema type. Encode starts
// Message at depth 0; Message reads the fields and gives each non-nil value to FieldValue, which
// deals with maps, arrays and skipped zeros. Tagged then writes a tag followed by Value, and Value
// comes back to Message for nested messages and groups. Values are passed as absolute Lua stack
// indices, so every helper has to leave the stack as high as its caller expects.
constexpr int64_t kMin32 = -2147483648LL;
constexpr int64_t kMaxU32 = 4294967295LL;

// Lives for one Encode call and holds references, plain indices and a flag, so a Lua error may
// jump over it without leaking anything. The stored indices must stay absolute.
class Encoder {
 public:
  // `pack`: the outer table holds pack's values (no hook, by number).
  Encoder(lua_State* L, State& state, int stateIdx, int names, bool pack)
      : m_L(L), m_State(state), m_StateIdx(stateIdx), m_Names(names), m_Pack(pack) {}

  void Message(const Type& type, int value, std::string& out, int depth) {
    // A table that contains itself would otherwise recurse until the C stack runs out. Depths 0 to
    // kMaxDepth are accepted.
    if (depth > kMaxDepth) {
      luaL_error(m_L, "message '%s' nested deeper than %d levels (a cycle?)", type.name.c_str(), kMaxDepth);
    }
    luaL_checkstack(m_L, 10, "protobuf nesting");
    value = lua_absindex(m_L, value);
    const int top = lua_gettop(m_L);
    const bool outerPack = m_Pack && depth == 0;
    // The hook's result lands just above the old top and takes the place of the value. The table
    // check comes afterwards, so a hook may turn another kind of value into a table.
    if (!outerPack && Hook(type, value)) value = top + 1;
    if (lua_type(m_L, value) != LUA_TTABLE) {
      luaL_error(m_L, "table expected for message '%s', got %s", type.name.c_str(), luaL_typename(m_L, value));
    }
    const bool ordered = m_State.options.encodeOrder || outerPack;
    // Stays the same for the whole loop, because each round pops what it pushed.
    const int slot = lua_gettop(m_L) + 1;  // where each field's value is read to
    for (size_t i = 0; i < type.fields.size(); ++i) {
      const Field& f = type.fields[ordered ? type.byNumber[i] : i];
      PushFieldName(m_L, m_State, m_Names, f);
      // The raw read bypasses metatables, so defaults supplied by a metatable are not written out.
      // A stored false is not nil and does get through.
      if (lua_rawget(m_L, value) != LUA_TNIL) FieldValue(type, f, slot, out, depth);
      lua_pop(m_L, 1);
    }
    // Also drops the replacement a hook may have left.
    lua_settop(m_L, top);
  }

  // For a group this writes the start tag, and Value adds the matching end tag after the body.
  void Tagged(const Field& f, int idx, std::string& out, int depth) {
    PutTag(out, f.number, WireOf(f.type));
    Value(f, idx, out, depth);
  }

 private:
  // Runs the encode hook of `type` on the value at idx; true when it pushed
  // a replacement.
  bool Hook(const Type& type, int idx) {
    if (!m_State.options.encodeHooks) return false;
    lua_pushvalue(m_L, idx);
    CallHook(m_L, m_State, m_StateIdx, State::kEncodeHooks, type);
    return true;
  }

  [[noreturn]] void Expected(const Field& f, int idx, const char* what) {
    luaL_error(m_L, "%s expected at field '%s', got %s", what, f.name.c_str(), luaL_typename(m_L, idx));
    // Not reached, since luaL_error does not return; its declared type is int, though, so the
    // compiler needs this to accept [[noreturn]].
    std::abort();
  }

  // Returns the 64 bits of the integer whatever its sign, so -1 comes back as 0xFFFFFFFFFFFFFFFF.
  // Callers cast it to the signedness they need.
  uint64_t Integer(const Field& f, int idx) {
    const int type = lua_type(m_L, idx);
    if (type == LUA_TNUMBER) {
      // Integers and integral floats in range: one call (ToInteger also
      // takes floats up to 2^64 and strings).
      int ok = 0;
      const lua_Integer v = lua_tointegerx(m_L, idx, &ok);
      if (ok) return static_cast<uint64_t>(v);
    }
    if (type != LUA_TNUMBER && type != LUA_TSTRING) Expected(f, idx, "number/string");
    uint64_t v = 0;
    if (!ToInteger(m_L, idx, v)) {
      luaL_error(m_L, "integer format error: '%s' at field '%s'", lua_tostring(m_L, idx), f.name.c_str());
    }
    return v;
  }
  // A 32-bit value: signed or unsigned 32-bit ranges are both taken (so -1
  // and 0xFFFFFFFF both give all bits set); a wider value would be
  // truncated silently, so it raises.
  uint32_t Integer32(const Field& f, int idx) {
    const int64_t v = static_cast<int64_t>(Integer(f, idx));
    // 4294967295 and -2147483648 pass, while 5000000000 raises.
    if (v < kMin32 || v > kMaxU32) {
      luaL_error(m_L, "integer %I out of the 32-bit range at field '%s'", static_cast<lua_Integer>(v), f.name.c_str());
    }
    return static_cast<uint32_t>(v);
  }
  // lua_tonumberx also converts numeric strings, so "1.5" is accepted like 1.5.
  double Number(const Field& f, int idx) {
    int ok = 0;
    const lua_Number v = lua_tonumberx(m_L, idx, &ok);
    if (!ok) Expected(f, idx, "number");
    return v;
  }
  int64_t EnumNumber(const Field& f, int idx) {
    const Type* e = m_State.schema.Sub(f);
    int top = lua_gettop(m_L);
    if (e && m_State.options.encodeHooks) {
      Hook(*e, idx);
      idx = top + 1;
    }
    int64_t number = 0;
    if (lua_type(m_L, idx) == LUA_TSTRING) {
      const char* name = lua_tostring(m_L, idx);
      const EnumValue* v = e ? e->FindValue(std::string_view(name, lua_rawlen(m_L, idx))) : nullptr;
      uint64_t n = 0;
      // A declared name wins; a string that is no name of the enum may still be a number in text
      // form.
      if (v) {
        number = v->number;
      } else if (ToInteger(m_L, idx, n)) {
        number = static_cast<int64_t>(n);
      } else {
        luaL_error(m_L, "can not encode unknown enum '%s' at field '%s'", name, f.name.c_str());
      }
    } else {
      // The cast to int32_t restores the sign: 4294967295 becomes -1, the same as passing -1.
      number = static_cast<int32_t>(Integer32(f, idx));
    }
    lua_settop(m_L, top);
    return number;
  }

  // True when a proto3 field without presence holds its zero value.
  bool IsZero(const Field& f, int idx) {
    switch (lua_type(m_L, idx)) {
      case LUA_TNUMBER: return lua_tonumber(m_L, idx) == 0;
      case LUA_TBOOLEAN: return !lua_toboolean(m_L, idx);
      case LUA_TSTRING: {
        if (f.type == kString || f.type == kBytes) return lua_rawlen(m_L, idx) == 0;
        if (f.type == kEnum) {
          const Type* e = m_State.schema.Sub(f);
          const EnumValue* v = e ? e->FindValue(std::string_view(lua_tostring(m_L, idx), lua_rawlen(m_L, idx))) : nullptr;
          // A known name is decided by its number; an unknown one goes on to be read as numeric
          // text.
          if (v) return v->number == 0;
        }
        uint64_t n = 0;
        return f.type != kString && f.type != kBytes && ToInteger(m_L, idx, n) && n == 0;
      }
      // Tables and other kinds are not zero, so they reach Value, where an enum hook can convert
      // them or an error is raised.
      default: return false;
    }
  }

  // Writes the value at idx without its tag.
  void Value(const Field& f, int idx, std::string& out, int depth) {
    switch (f.type) {
      // Negative values are sign-extended to 64 bits, as protobuf asks for int32, so -1 takes ten
      // bytes.
      case kInt32: PutVarint(out, static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(Integer32(f, idx))))); break;
      // Zero-extended instead: -1 is written as 4294967295, in five bytes.
      case kUInt32: PutVarint(out, Integer32(f, idx)); break;
      // Zigzag keeps small negatives short: -1 becomes 1, 1 becomes 2 and -2147483648 becomes
      // 4294967295, the largest value the mask lets through.
      case kSInt32: PutVarint(out, ZigZag(static_cast<int32_t>(Integer32(f, idx))) & 0xffffffffu); break;
      case kInt64: case kUInt64: PutVarint(out, Integer(f, idx)); break;
      case kSInt64: PutVarint(out, ZigZag(static_cast<int64_t>(Integer(f, idx)))); break;
      case kBool:
        if (lua_type(m_L, idx) == LUA_TBOOLEAN) {
          PutVarint(out, lua_toboolean(m_L, idx) ? 1 : 0);
        } else if (lua_type(m_L, idx) == LUA_TNUMBER) {
          // Numbers count as booleans, with any nonzero value true; strings are refused.
          PutVarint(out, lua_tonumber(m_L, idx) != 0 ? 1 : 0);
        } else {
          Expected(f, idx, "boolean");
        }
        break;
      case kEnum: PutVarint(out, static_cast<uint64_t>(EnumNumber(f, idx))); break;
      case kFixed32: case kSFixed32: PutFixed(out, Integer32(f, idx), 4); break;
      case kFixed64: case kSFixed64: PutFixed(out, Integer(f, idx), 8); break;
      case kFloat: {
        const float v = static_cast<float>(Number(f, idx));
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        PutFixed(out, bits, 4);
        break;
      }
      case kDouble: {
        const double v = Number(f, idx);
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        PutFixed(out, bits, 8);
        break;
      }
      case kString:
      case kBytes: {
        const int type = lua_type(m_L, idx);
        size_t len = 0;
        if (type == LUA_TSTRING) {
          const char* s = lua_tolstring(m_L, idx, &len);
          PutVarint(out, len);
          out.append(s, len);
          break;
        }
        if (type != LUA_TNUMBER) Expected(f, idx, "string");
        // The slot may hold a map key, and lua_next would be confused if a numeric key turned into
        // a string under it.
        lua_pushvalue(m_L, idx);  // a number: converted on a copy, not in the table's slot
        const char* s = lua_tolstring(m_L, -1, &len);
        PutVarint(out, len);
        out.append(s, len);
        lua_pop(m_L, 1);
        break;
      }
      case kMessage: {
        // The body's size is unknown until it is written, so the returned position goes to
        // CloseLength, and only appends may happen in between.
        const size_t body = OpenLength(out);
        // Sub is not null here: FieldValue leaves out fields and map values whose message type is
        // gone.
        Message(*m_State.schema.Sub(f), idx, out, depth + 1);
        CloseLength(out, body);
        break;
      }
      case kGroup:
        // A group has no length prefix; its end is marked by a tag with the same field number.
        Message(*m_State.schema.Sub(f), idx, out, depth + 1);
        PutTag(out, f.number, kEndGroup);
        break;
      default: luaL_error(m_L, "field '%s' has no type", f.name.c_str());
    }
  }

  void FieldValue(const Type& owner, const Field& f, int idx, std::string& out, int depth) {
    const Type* sub = m_State.schema.Sub(f);
    if ((f.type == kMessage || f.type == kGroup || f.type == kEnum) && !sub) return;  // type cleared
    if (f.repeated && f.type == kMessage && sub->isMap) {
      if (lua_type(m_L, idx) != LUA_TTABLE) Expected(f, idx, "table");
      const Field* key = sub->FindField(1);
      const Field* value = sub->FindField(2);
      // lua_next works on a key and a value above the current top: with a top of 7, the key sits
      // at 8 and the value at 9.
      const int v = lua_gettop(m_L) + 2;  // each entry's value; its key below
      lua_pushnil(m_L);
      while (lua_next(m_L, idx)) {
        PutTag(out, f.number, kLen);
        const size_t body = OpenLength(out);
        if (key) Tagged(*key, v - 1, out, depth);
        // Value would dereference the absent type, so such an entry is written with its key alone.
        const bool valueCleared = value && (value->type == kMessage || value->type == kGroup) && !m_State.schema.Sub(*value);
        if (value && !valueCleared) Tagged(*value, v, out, depth);
        CloseLength(out, body);
        // Removes the value but leaves the key, from which lua_next continues.
        lua_pop(m_L, 1);
      }
      return;
    }
    if (f.repeated) {
      if (lua_type(m_L, idx) != LUA_TTABLE) Expected(f, idx, "table");
      const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(m_L, idx));
      const int item = lua_gettop(m_L) + 1;  // where each element is read to
      if (f.packed) {
        // An empty packed array writes nothing by default; with encodeDefaults it becomes a tag
        // and a zero length.
        if (n == 0 && !m_State.options.encodeDefaults) return;
        PutTag(out, f.number, kLen);
        const size_t body = OpenLength(out);
        for (lua_Integer i = 1; i <= n; ++i) {
          lua_rawgeti(m_L, idx, i);
          // Packed elements share the one tag in front, so the bare value is written.
          Value(f, item, out, depth);
          lua_pop(m_L, 1);
        }
        CloseLength(out, body);
      } else {
        // IsZero is not applied to elements: dropping a zero would shift those after it.
        for (lua_Integer i = 1; i <= n; ++i) {
          lua_rawgeti(m_L, idx, i);
          Tagged(f, item, out, depth);
          lua_pop(m_L, 1);
        }
      }
      return;
    }
    // With presence or inside a oneof, a zero still tells that the field was set, so it is
    // written.
    if (owner.proto3 && !f.presence && f.oneof < 0 && f.type != kMessage && f.type != kGroup &&
        !m_State.options.encodeDefaults && IsZero(f, idx)) {
      return;
    }
    Tagged(f, idx, out, depth);
  }

  lua_State* m_L;
  State& m_State;
  int m_StateIdx;
  int m_Names;
  bool m_Pack;
};

}  // namespace

// Appends to out without clearing it, so bytes already there stay in front. If an error is raised
// midway, the part written so far remains in out.
void Encode(lua_State* L, State& state, int stateIdx, const Type& type, int value, std::string& out, bool pack) {
  stateIdx = lua_absindex(L, stateIdx);
  value = lua_absindex(L, value);
  PushSlot(L, stateIdx, State::kNames);
  const int names = lua_gettop(L);
  Encoder(L, state, stateIdx, names, pack).Message(type, value, out, 0);
  // Takes the names table out again, which leaves the caller's stack at its former height.
  lua_remove(L, names);
}

}  // namespace lua::pb
