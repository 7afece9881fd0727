// The module state and the conversions every part of the module shares.
#include "lua/modules/protobuf/pb_state.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <new>

namespace lua::pb {
namespace {

constexpr const char* kStateMeta = "pb.State";

int StateGc(lua_State* L) {
  // The object was made by placement new, so its members are destroyed by hand here; Lua frees the
  // block.
  static_cast<State*>(luaL_checkudata(L, 1, kStateMeta))->~State();
  return 0;
}

int StateSetDefault(lua_State* L);

void PushStateMeta(lua_State* L) {
  if (luaL_newmetatable(L, kStateMeta)) {
    lua_pushcfunction(L, &StateGc);
    lua_setfield(L, -2, "__gc");
    lua_createtable(L, 0, 1);
    // Hands on upvalue 1 of the function now running, so the first call must come from one that
    // has the context there. The table is shared, not copied, so setdefault changes the state that
    // the whole module sees.
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushcclosure(L, &StateSetDefault, 1);
    lua_setfield(L, -2, "setdefault");
    lua_setfield(L, -2, "__index");
  }
}

}  // namespace

// The module's own upvalue 1 is a table whose [1] is the current state.
State& PushCurrent(lua_State* L) {
  // The userdata stays on the stack for the caller, who must keep it there or otherwise reachable
  // while using the reference.
  if (lua_rawgeti(L, lua_upvalueindex(1), 1) == LUA_TUSERDATA) {
    return *static_cast<State*>(lua_touserdata(L, -1));
  }
  lua_pop(L, 1);
  void* mem = lua_newuserdatauv(L, sizeof(State), State::kSlots);
  auto* state = new (mem) State();
  PushStateMeta(L);
  lua_setmetatable(L, -2);
  // Every slot gets its table at once, so code that fetches one with PushSlot can index it without
  // a nil check.
  for (int slot = 1; slot <= State::kSlots; ++slot) {
    lua_newtable(L);
    lua_setiuservalue(L, -2, slot);
  }
  // One copy goes into the context, the other is the result left on the stack.
  lua_pushvalue(L, -1);
  lua_rawseti(L, lua_upvalueindex(1), 1);
  return *state;
}

namespace {

// s:setdefault() makes s current and returns the previous state.
int StateSetDefault(lua_State* L) {
  luaL_checkudata(L, 1, kStateMeta);
  // With no current state the result is nil, and none is created just to be returned.
  if (lua_rawgeti(L, lua_upvalueindex(1), 1) != LUA_TUSERDATA) {
    lua_pop(L, 1);
    lua_pushnil(L);
  }
  lua_pushvalue(L, 1);
  lua_rawseti(L, lua_upvalueindex(1), 1);
  return 1;
}

}  // namespace

int SwapState(lua_State* L) {
  // No argument and an explicit nil differ: the first returns the current state, made if needed;
  // the second clears it and returns the old one, and the next PushCurrent starts a fresh state.
  if (lua_isnone(L, 1)) {
    PushCurrent(L);
    return 1;
  }
  if (!lua_isnil(L, 1)) luaL_checkudata(L, 1, kStateMeta);
  if (lua_rawgeti(L, lua_upvalueindex(1), 1) != LUA_TUSERDATA) {
    lua_pop(L, 1);
    lua_pushnil(L);
  }
  lua_pushvalue(L, 1);
  lua_rawseti(L, lua_upvalueindex(1), 1);
  return 1;
}

void PushSlot(lua_State* L, int idx, State::Slot slot) { lua_getiuservalue(L, idx, slot); }

void CheckIdle(lua_State* L, const State& state) {
  if (state.busy > 0) luaL_error(L, "cannot change loaded types while an encode or decode runs");
}

void PushFieldNameSlow(lua_State* L, const State& state, int namesIdx, const Field& field) {
  // Ids are given out on first use, 0 meaning none yet. The id is the integer key of the name in
  // the table at namesIdx, so later lookups need not build the string.
  if (field.nameId == 0) field.nameId = state.schema.NextNameId();
  if (lua_rawgeti(L, namesIdx, field.nameId) == LUA_TSTRING) return;
  lua_pop(L, 1);
  lua_pushlstring(L, field.name.data(), field.name.size());
  lua_pushvalue(L, -1);
  lua_rawseti(L, namesIdx, field.nameId);
}

// Expects the value on top and leaves exactly one value there. Hooks are found by the type's full
// name; without a function under it the value stays as it is.
void CallHook(lua_State* L, State& state, int stateIdx, State::Slot slot, const Type& type) {
  PushSlot(L, stateIdx, slot);
  lua_pushlstring(L, type.name.data(), type.name.size());
  if (lua_rawget(L, -2) != LUA_TFUNCTION) {
    lua_pop(L, 2);
    return;
  }
  lua_remove(L, -2);
  lua_pushvalue(L, -2);
  // Held during the call so that CheckIdle refuses type changes made by the hook. It is a count
  // because hooks can start further encodes and decodes. The protected call lets it drop again
  // before an error is passed on.
  ++state.busy;
  const int status = lua_pcall(L, 1, 1, 0);
  --state.busy;
  if (status != LUA_OK) lua_error(L);
  // Nil keeps the original value, including changes the hook made inside a table. Any other result
  // replaces it, false too.
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
  } else {
    lua_replace(L, -2);
  }
}

std::string_view CheckBytes(lua_State* L, int idx) {
  // Tests the exact type, because lua_tolstring would also accept a number and convert it in
  // place. The view returned borrows the value's memory: keep the value reachable, and do not
  // change a buffer while using it.
  if (lua_type(L, idx) == LUA_TSTRING) {
    size_t len = 0;
    const char* s = lua_tolstring(L, idx, &len);
    return {s, len};
  }
  if (auto* b = static_cast<Bytes*>(luaL_testudata(L, idx, kBufferMeta))) return b->data;
  if (auto* s = static_cast<Slice*>(luaL_testudata(L, idx, kSliceMeta))) {
    if (s->levels.empty()) return {};
    const Slice::Level& top = s->Top();
    return {s->data + top.pos, top.end - top.pos};
  }
  luaL_typeerror(L, idx, "string/buffer/slice");
  return {};
}

bool ToInteger(lua_State* L, int idx, uint64_t& out) {
  if (lua_type(L, idx) == LUA_TNUMBER) {
    if (lua_isinteger(L, idx)) {
      out = static_cast<uint64_t>(lua_tointeger(L, idx));
      return true;
    }
    const double d = lua_tonumber(L, idx);
    // NaN fails the floor test, infinities the range. The range runs from -2^63 up to but not
    // including 2^64, so signed and unsigned values both fit.
    if (std::floor(d) != d || !(d >= -9223372036854775808.0 && d < 18446744073709551616.0)) return false;
    // Negative values go through int64_t, since converting a negative double straight to unsigned
    // is undefined. -1.0 gives all 64 bits set.
    out = d < 0 ? static_cast<uint64_t>(static_cast<int64_t>(d)) : static_cast<uint64_t>(d);
    return true;
  }
  if (lua_type(L, idx) != LUA_TSTRING) return false;
  size_t len = 0;
  const char* s = lua_tolstring(L, idx, &len);
  const char* end = s + len;
  bool negative = false;
  for (; s < end && (*s == '#' || *s == '+' || *s == '-'); ++s) {
    if (*s == '-') negative = !negative;
  }
  int base = 10;
  // Needs a digit after the prefix: a bare "0x" stays decimal and fails at the 'x'.
  if (end - s > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s += 2;
  }
  // Refuses an empty string and one made of signs only.
  if (s == end) return false;
  uint64_t v = 0;
  for (; s < end; ++s) {
    int digit;
    if (*s >= '0' && *s <= '9') {
      digit = *s - '0';
    } else if (base == 16 && *s >= 'a' && *s <= 'f') {
      digit = *s - 'a' + 10;
    } else if (base == 16 && *s >= 'A' && *s <= 'F') {
      digit = *s - 'A' + 10;
    } else {
      return false;
    }
    v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
  }
  out = negative ? 0 - v : v;
  return true;
}

void PushInteger(lua_State* L, const State& state, int64_t v, bool isUnsigned) {
  // Values of about 32 bits are pushed as plain integers under every option: up to 4294967295, and
  // for signed ones down to -2147483648.
  const bool small = isUnsigned ? static_cast<uint64_t>(v) <= 0xffffffffULL : v >= -2147483648LL && v <= 0xffffffffLL;
  if (state.options.int64 == Options::Int64::Number || small) {
    lua_pushinteger(L, static_cast<lua_Integer>(v));
    return;
  }
  const bool negative = !isUnsigned && v < 0;
  // Negated as unsigned, so the lowest int64 yields 2^63 without signed overflow.
  const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  char buf[32];
  if (state.options.int64 == Options::Int64::String) {
    // ToInteger skips the '#' and reads the sign, so the text can be passed back in. -5000000000
    // becomes "#-5000000000" here and "#-0x12A05F200" in the hex form.
    std::snprintf(buf, sizeof buf, "#%s%" PRIu64, negative ? "-" : "", magnitude);
  } else {
    std::snprintf(buf, sizeof buf, "#%s0x%" PRIX64, negative ? "-" : "", magnitude);
  }
  lua_pushstring(L, buf);
}

void PushEnum(lua_State* L, const State& state, const Type* type, int64_t number) {
  // The range is tested before narrowing; otherwise 4294967297 would be cut to 1 and get that
  // value's name.
  const EnumValue* v = type && number >= INT32_MIN && number <= INT32_MAX ? type->FindValue(static_cast<int32_t>(number))
                                                                          : nullptr;
  if (v && !state.options.enumAsValue) {
    lua_pushlstring(L, v->name.data(), v->name.size());
  } else {
    PushInteger(L, state, number, v == nullptr);  // a number without a name reads as unsigned
  }
}

void MarkContainer(lua_State* L, const State& state, int stateIdx, const char* kind) {
  if (!state.containerMetas) return;
  PushSlot(L, stateIdx, State::kMetatables);
  if (lua_getfield(L, -1, kind) == LUA_TTABLE) {
    // The stack is container, slot table, metatable: -3 is the container, and the call pops the
    // metatable. Either way the container ends on top again.
    lua_setmetatable(L, -3);
  } else {
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
}

Bytes& NewBytes(lua_State* L) {
  void* mem = lua_newuserdatauv(L, sizeof(Bytes), 0);
  // As the metatable brings __gc with it, the string must be constructed before that is set.
  auto* bytes = new (mem) Bytes();
  PushBufferMeta(L);
  lua_setmetatable(L, -2);
  return *bytes;
}

}  // namespace lua::pb
