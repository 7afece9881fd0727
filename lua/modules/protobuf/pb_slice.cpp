// The pb.slice submodule: a reader over wire-format bytes with a stack of
// entered length-delimited values, and the unpack formats.
#include <cstring>
#include <new>

#include "lua/modules/protobuf/pb_module.h"
#include "lua/modules/protobuf/pb_state.h"
#include "lua/modules/protobuf/pb_wire.h"

namespace lua::pb {
namespace {

using Byte = unsigned char;

// Levels a slice may enter: each is a few words, but an unbounded stack
// would let a script grow it without end.
constexpr size_t kMaxLevels = 1000;

Slice& CheckSlice(lua_State* L, int idx) { return *static_cast<Slice*>(luaL_checkudata(L, idx, kSliceMeta)); }

// Binds `s` (the userdata at sliceIdx) to bytes i..j of the data at
// dataIdx; nothing when none is given.
void Bind(lua_State* L, Slice& s, int sliceIdx, int dataIdx) {
  // Cleared before the argument checks below, which may raise: after a failed call the slice is
  // empty and not half bound. An empty `levels` is what the other functions test for "no data".
  s.levels.clear();
  s.data = nullptr;
  if (lua_isnoneornil(L, dataIdx)) {
    lua_pushnil(L);
    lua_setiuservalue(L, sliceIdx, 1);
    return;
  }
  // `bytes` may point into a buffer's own storage, so it is used only until the string is on the
  // stack.
  const std::string_view bytes = CheckBytes(L, dataIdx);
  size_t begin = 0;
  size_t end = 0;
  CheckRange(L, dataIdx + 1, bytes.size(), begin, end);
  // Strings are kept as they are; a buffer's bytes are copied, so the slice
  // never sees it change.
  if (lua_type(L, dataIdx) == LUA_TSTRING) {
    lua_pushvalue(L, dataIdx);
  } else {
    lua_pushlstring(L, bytes.data(), bytes.size());
  }
  // `data` points inside the Lua string, so that string must stay reachable: the pointer is taken
  // while it is still on the stack, then user value 1 holds it. Change the two only together.
  s.data = lua_tostring(L, -1);
  lua_setiuservalue(L, sliceIdx, 1);
  // The bottom level: reading starts at `begin`, and all offsets count from the start of the whole
  // string, also in levels entered later.
  s.levels.push_back({begin, begin, end});
}

Slice& NewSlice(lua_State* L) {
  void* mem = lua_newuserdatauv(L, sizeof(Slice), 1);
  // Constructed before the metatable is set, since from then on __gc may run the destructor on
  // this memory.
  auto* s = new (mem) Slice();
  PushSliceMeta(L);
  lua_setmetatable(L, -2);
  return *s;
}

int SliceNew(lua_State* L) {
  const int first = lua_istable(L, 1) ? 2 : 1;  // slice(...) passes the module table
  // Pads the missing i and j with nil, so the new userdata lands above the arguments and is not
  // read as one of them. For slice.new("abc") the top becomes 3 and the slice sits at 4.
  lua_settop(L, first + 2);
  Slice& s = NewSlice(L);
  Bind(L, s, lua_gettop(L), first);
  return 1;
}

// Reads values of format `fmt` (arguments from `arg` on) from the top level
// of `s`; returns how many were pushed.
int Unpack(lua_State* L, Slice& s, const char* fmt, int arg) {
  // PushCurrent reads upvalue 1 of the running function, so whatever calls Unpack must be
  // registered with the context as its upvalue.
  State& state = PushCurrent(L);
  lua_pop(L, 1);  // the context keeps the state alive
  // Without data there are no results at all, and the format is not looked at.
  if (s.levels.empty()) return 0;
  Slice::Level& level = s.Top();
  const auto* base = reinterpret_cast<const Byte*>(s.data);
  int pushed = 0;
  for (const char* f = fmt; *f; ++f) {
    const char c = *f;
    if (c == ' ' || c == '\t' || c == '\n') continue;
    // Results pile up on the Lua stack until the return, so room is claimed for each item of the
    // format.
    luaL_checkstack(L, 2, "too many values to unpack");
    // Reads move this local copy, and level.pos follows only after a success. A value that fails
    // therefore leaves the slice in front of it, even if its length prefix was read.
    const Byte* p = base + level.pos;
    const Byte* end = base + level.end;
    uint64_t v = 0;
    bool ok = true;
    switch (c) {
      case '@': lua_pushinteger(L, static_cast<lua_Integer>(level.pos - level.start + 1)); ++pushed; continue;
      case '*':
      // Moves the position and pushes nothing. '*' takes a 1-based position as '@' gives it, or a
      // negative one from the end; '+' is relative to the current position. In a level of 10
      // bytes, '*' with 3 goes to offset 2 and with -3 to offset 7. Results outside 0..size are
      // clamped.
      case '+': {
        const lua_Integer n = luaL_checkinteger(L, arg++);
        const auto size = static_cast<lua_Integer>(level.end - level.start);
        lua_Integer to = c == '+' ? static_cast<lua_Integer>(level.pos - level.start) + n : n < 0 ? size + n : n - 1;
        if (to < 0) to = 0;
        if (to > size) to = size;
        level.pos = level.start + static_cast<size_t>(to);
        continue;
      }
      // This first switch only gets raw bits into `v`, grouped by encoding; the second one turns
      // them into the Lua value that the letter asks for.
      case 'v': case 'i': case 'u': case 'j': case 'J': case 'I': case 'U': case 'b': ok = GetVarint(p, end, v); break;
      case 'd': case 'x': case 'y': case 'f': ok = GetFixed(p, end, 4, v); break;
      case 'q': case 'X': case 'Y': case 'F': ok = GetFixed(p, end, 8, v); break;
      case 's': case 't': case 'S': {
        // GetVarint has moved `p` past the prefix when the length is compared, so only the bytes
        // after it count. Comparing lengths instead of computing p + v keeps a huge length from
        // overflowing the pointer.
        ok = GetVarint(p, end, v) && v <= static_cast<uint64_t>(end - p);
        break;
      }
      case 'c': {
        const lua_Integer n = luaL_checkinteger(L, arg++);
        // The sign is tested first, because a negative count would turn into a huge unsigned one.
        ok = n >= 0 && static_cast<uint64_t>(n) <= static_cast<uint64_t>(end - p);
        v = static_cast<uint64_t>(n);
        break;
      }
      // Items before the unknown letter have already moved the position, and it stays there when
      // this raises.
      default: return luaL_error(L, "invalid formater: '%c'", c);
    }
    if (!ok) {
      lua_pushnil(L);  // past the end: nil, and the last value
      return pushed + 1;
    }
    switch (c) {
      // These three push the raw 64 bits as a Lua integer whatever the int64 option says; the
      // integer cases below go through PushInteger, which follows it.
      case 'v': case 'd': case 'q': lua_pushinteger(L, static_cast<lua_Integer>(v)); break;
      // Keeps the low 32 bits: -1 written as a ten-byte varint comes back as -1 here and as
      // 4294967295 with 'u'.
      case 'i': PushInteger(L, state, static_cast<int32_t>(v), false); break;
      case 'u': case 'x': PushInteger(L, state, static_cast<uint32_t>(v), true); break;
      case 'y': PushInteger(L, state, static_cast<int32_t>(v), false); break;
      // The upper half is dropped before the zigzag step, so the result fits 32 bits. A raw 3
      // gives 1 ^ -1 = -2.
      case 'j': PushInteger(L, state, static_cast<int32_t>(UnZigZag(v & 0xffffffffu)), false); break;
      case 'J': PushInteger(L, state, UnZigZag(v), false); break;
      case 'I': case 'Y': PushInteger(L, state, static_cast<int64_t>(v), false); break;
      case 'U': case 'X': PushInteger(L, state, static_cast<int64_t>(v), true); break;
      case 'b': lua_pushboolean(L, v != 0); break;
      case 'f': {
        const uint32_t bits = static_cast<uint32_t>(v);
        float x;
        // Copies the bit pattern instead of converting the number: 0x3f800000 becomes 1.0.
        std::memcpy(&x, &bits, 4);
        lua_pushnumber(L, x);
        break;
      }
      case 'F': {
        double x;
        std::memcpy(&x, &v, 8);
        lua_pushnumber(L, x);
        break;
      }
      case 's': case 't': case 'S': case 'c':
        lua_pushlstring(L, reinterpret_cast<const char*>(p), static_cast<size_t>(v));
        // Steps over the payload. For the bytes 02 68 69 and 's', `p` is at 1 after the prefix,
        // "hi" is pushed, and the position becomes 3.
        p += v;
        break;
      default: break;
    }
    level.pos = static_cast<size_t>(p - base);
    ++pushed;
  }
  return pushed;
}

int SliceUnpack(lua_State* L) {
  // A slice is read in place and its position moves on, so the next call continues there. Other
  // data takes the path below and keeps no position between calls.
  if (Slice* s = static_cast<Slice*>(luaL_testudata(L, 1, kSliceMeta))) {
    return Unpack(L, *s, luaL_checkstring(L, 2), 3);
  }
  // slice.unpack(data, fmt, ...): a temporary slice over all of data.
  const char* fmt = luaL_checkstring(L, 2);
  // The slice stays on the stack below the results, which keeps it and its bytes from being
  // collected during the read.
  Slice& s = NewSlice(L);
  const int idx = lua_gettop(L);
  const std::string_view bytes = CheckBytes(L, 1);
  lua_pushlstring(L, bytes.data(), bytes.size());
  s.data = lua_tostring(L, -1);
  lua_setiuservalue(L, idx, 1);
  s.levels.push_back({0, 0, bytes.size()});
  return Unpack(L, s, fmt, 3);
}

int SliceLen(lua_State* L) {
  Slice& s = CheckSlice(L, 1);
  // Counts what is left to read in the top level, not its full size, so the length shrinks as
  // values are unpacked.
  lua_pushinteger(L, s.levels.empty() ? 0 : static_cast<lua_Integer>(s.Top().end - s.Top().pos));
  return 1;
}

// The view shares the slice's bytes and holds only while the slice keeps its string. Callers leave
// the position alone, so result and tohex consume nothing.
std::string_view Remaining(Slice& s) {
  if (s.levels.empty()) return {};
  return {s.data + s.Top().pos, s.Top().end - s.Top().pos};
}

int SliceResult(lua_State* L) {
  const std::string_view left = Remaining(CheckSlice(L, 1));
  size_t begin = 0;
  size_t end = 0;
  CheckRange(L, 2, left.size(), begin, end);
  lua_pushlstring(L, left.data() + begin, end - begin);
  return 1;
}

int SliceToHex(lua_State* L) {
  const std::string_view left = Remaining(CheckSlice(L, 1));
  size_t begin = 0;
  size_t end = 0;
  CheckRange(L, 2, left.size(), begin, end);
  static const char kDigits[] = "0123456789ABCDEF";
  luaL_Buffer out;
  luaL_buffinit(L, &out);
  for (size_t i = begin; i < end; ++i) {
    if (i > begin) luaL_addchar(&out, ' ');
    // Made unsigned first: a negative char would give a negative index into kDigits. 0xAB gives
    // 'A' from the high half and 'B' from the low one.
    const auto c = static_cast<unsigned char>(left[i]);
    luaL_addchar(&out, kDigits[c >> 4]);
    luaL_addchar(&out, kDigits[c & 15]);
  }
  luaL_pushresult(&out);
  return 1;
}

int SliceEnter(lua_State* L) {
  Slice& s = CheckSlice(L, 1);
  if (s.levels.empty()) return luaL_error(L, "bytes wireformat expected at offset 1");
  // The bottom level counts too, so at most 999 can be entered on top of it.
  if (s.levels.size() >= kMaxLevels) return luaL_error(L, "too many levels entered");
  Slice::Level& top = s.Top();
  if (lua_isnoneornil(L, 2)) {
    const auto* base = reinterpret_cast<const Byte*>(s.data);
    const Byte* p = base + top.pos;
    const Byte* end = base + top.end;
    uint64_t len = 0;
    // Nothing has changed yet when this raises; the offset reported is the 1-based place of the
    // length prefix in the whole data.
    if (!GetVarint(p, end, len) || len > static_cast<uint64_t>(end - p)) {
      return luaL_error(L, "bytes wireformat expected at offset %d", static_cast<int>(top.pos + 1));
    }
    const size_t start = static_cast<size_t>(p - base);
    // The outer level skips the whole value now, so reading goes on behind it after leave. With 03
    // 'a' 'b' 'c' at offset 0, the outer position becomes 4 and the new level spans 1 to 4. This
    // must come before push_back, which may move the levels and leave `top` dangling.
    top.pos = start + static_cast<size_t>(len);
    s.levels.push_back({start, start, start + static_cast<size_t>(len)});
  } else {
    size_t begin = 0;
    size_t end = 0;
    // The range counts from the start of the level, not from its position, and the outer position
    // stays put. In a level spanning 4 to 10, the range 2..3 enters offsets 5 to 7.
    CheckRange(L, 2, top.end - top.start, begin, end);
    s.levels.push_back({top.start + begin, top.start + begin, top.start + end});
  }
  lua_settop(L, 1);
  return 1;
}

int SliceLeave(lua_State* L) {
  Slice& s = CheckSlice(L, 1);
  lua_Integer n = luaL_optinteger(L, 2, 1);
  while (n-- > 0 && s.levels.size() > 1) s.levels.pop_back();
  lua_settop(L, 1);
  lua_pushinteger(L, static_cast<lua_Integer>(s.levels.size()));
  return 2;
}

int SliceLevel(lua_State* L) {
  Slice& s = CheckSlice(L, 1);
  const auto count = static_cast<lua_Integer>(s.levels.size());
  if (lua_isnoneornil(L, 2)) {
    lua_pushinteger(L, count);
    return 1;
  }
  lua_Integer n = luaL_checkinteger(L, 2);
  // Level 1 is the bottom and -1 the top: with three levels, -1 becomes 3.
  if (n < 0) n = count + n + 1;
  if (n < 1 || n > count) {
    return luaL_error(L, "level (%d) exceed max level %d", static_cast<int>(luaL_checkinteger(L, 2)),
                      static_cast<int>(count));
  }
  const Slice::Level& level = s.levels[static_cast<size_t>(n - 1)];
  // All three are 1-based in the whole data, not in the level. The exclusive 0-based end equals
  // the inclusive 1-based one, hence no + 1: {2, 2, 5} gives 3, 3, 5.
  lua_pushinteger(L, static_cast<lua_Integer>(level.pos + 1));
  lua_pushinteger(L, static_cast<lua_Integer>(level.start + 1));
  lua_pushinteger(L, static_cast<lua_Integer>(level.end));
  return 3;
}

int SliceReset(lua_State* L) {
  Slice& s = CheckSlice(L, 1);
  // Fixes slots 2 to 4 as data, i and j, so that what Bind pushes cannot be taken for a missing
  // argument.
  lua_settop(L, 4);
  // The new data may be this slice itself: copy its view first.
  if (luaL_testudata(L, 2, kSliceMeta)) {
    const std::string_view view = CheckBytes(L, 2);
    lua_pushlstring(L, view.data(), view.size());
    // Bind clears the levels first, which would empty the view of this same slice. As a string in
    // slot 2 the data survives that.
    lua_replace(L, 2);
  }
  Bind(L, s, 1, 2);
  lua_settop(L, 1);
  return 1;
}

int SliceDelete(lua_State* L) {
  Slice& s = CheckSlice(L, 1);
  // Leaves a valid empty slice: it can be bound again with reset, and __gc can still destroy it
  // later.
  s.levels.clear();
  s.levels.shrink_to_fit();
  s.data = nullptr;
  lua_pushnil(L);
  lua_setiuservalue(L, 1, 1);
  return 0;
}

int SliceToString(lua_State* L) {
  lua_pushfstring(L, "pb.Slice: %p", lua_touserdata(L, 1));
  return 1;
}

int SliceGc(lua_State* L) {
  // Runs only the destructor, which frees the level vector; the memory of the object itself
  // belongs to Lua.
  static_cast<Slice*>(lua_touserdata(L, 1))->~Slice();
  return 0;
}

}  // namespace

void PushSliceMeta(lua_State* L) {
  // An existing metatable is left on the stack as well, so the caller finds one there either way.
  if (!luaL_newmetatable(L, kSliceMeta)) return;
  static const luaL_Reg methods[] = {{"unpack", SliceUnpack}, {"result", SliceResult}, {"tohex", SliceToHex},
                                     {"enter", SliceEnter},   {"leave", SliceLeave},   {"level", SliceLevel},
                                     {"reset", SliceReset},   {"delete", SliceDelete}, {"len", SliceLen},
                                     {nullptr, nullptr}};
  lua_newtable(L);
  PushContext(L);
  // Every method shares the context as upvalue 1, where PushCurrent looks for it. The metamethods
  // below never ask for the current state and go without.
  luaL_setfuncs(L, methods, 1);
  lua_setfield(L, -2, "__index");
  lua_pushcfunction(L, &SliceLen);
  lua_setfield(L, -2, "__len");
  lua_pushcfunction(L, &SliceToString);
  lua_setfield(L, -2, "__tostring");
  lua_pushcfunction(L, &SliceGc);
  lua_setfield(L, -2, "__gc");
  lua_pushstring(L, kSliceMeta);
  lua_setfield(L, -2, "__name");
}

}  // namespace lua::pb

extern "C" int luaopen_pb_slice(lua_State* L) {
  using namespace lua::pb;
  static const luaL_Reg functions[] = {{"new", SliceNew},       {"unpack", SliceUnpack}, {"result", SliceResult},
                                       {"tohex", SliceToHex},   {"enter", SliceEnter},   {"leave", SliceLeave},
                                       {"level", SliceLevel},   {"reset", SliceReset},   {"delete", SliceDelete},
                                       {nullptr, nullptr}};
  PushSliceMeta(L);
  lua_pop(L, 1);
  lua_newtable(L);
  PushContext(L);
  luaL_setfuncs(L, functions, 1);
  lua_createtable(L, 0, 1);
  // Calling the module passes the module table as argument 1, which SliceNew skips.
  lua_pushcfunction(L, &SliceNew);
  lua_setfield(L, -2, "__call");
  lua_setmetatable(L, -2);
  return 1;
}
