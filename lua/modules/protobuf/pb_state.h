// Internals of the "luaprotobuf" module: a state (loaded types, options,
// defaults and hooks) and the codec entry points.
#pragma once

#include <lua.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lua/modules/protobuf/pb_schema.h"

namespace lua::pb {

// Deepest message nesting accepted either way: every level is a C++ frame.
inline constexpr int kMaxDepth = 100;

struct Options {
  enum class Int64 { Number, String, HexString };
  enum class Defaults { Auto, None, Use, Metatable };
  bool enumAsValue = false;
  Int64 int64 = Int64::Number;
  Defaults defaults = Defaults::Auto;
  bool encodeDefaults = false;
  bool decodeDefaultArray = false;
  bool decodeDefaultMessage = false;
  bool encodeOrder = false;
  bool hooks = false;
  bool encodeHooks = false;
};

// A `pb.State` userdata. Its user values hold the Lua side of the state.
struct State {
  enum Slot { kDefaults = 1, kHooks, kEncodeHooks, kMetatables, kScratch, kNames, kSlots = kNames };
  Schema schema;
  Options options;
  int busy = 0;  // encodes and decodes running (hooks may call back into the module)
  // A "*map" / "*array" metatable was ever set: until then decode has none
  // to look up.
  bool containerMetas = false;
};

// Pushes the table every function of the module and its submodules keeps
// as upvalue 1 (its [1] is the current state); one per Lua state.
void PushContext(lua_State* L);
// Adds tohex, fromhex and result to the table on top (upvalue: the context).
void AddByteFunctions(lua_State* L);
// An integer argument (see ToInteger); raises "number/string expected" or
// "integer format error".
uint64_t CheckInteger(lua_State* L, int arg);
// 1-based inclusive range i..j (negative from the end) of `len` bytes as
// 0-based [begin, end).
void CheckRange(lua_State* L, int iArg, size_t len, size_t& begin, size_t& end);

// Marks a state busy while an encode or decode runs: its types may not
// change (a hook or a finalizer could try) and its scratch bytes are taken.
// Lua errors are C++ exceptions in this build, so the scope always ends.
class BusyScope {
 public:
  explicit BusyScope(State& state) : m_State(state) { ++m_State.busy; }
  ~BusyScope() { --m_State.busy; }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  State& m_State;
};

// Pushes the current state userdata (made when there is none) and returns it.
State& PushCurrent(lua_State* L);
// pb.state([s]): see the module documentation.
int SwapState(lua_State* L);
// Pushes user value `slot` of the state userdata at `idx`.
void PushSlot(lua_State* L, int idx, State::Slot slot);
// Pushes a field's name from the state's table of name strings at
// `namesIdx` (made once per field: cheaper than making it again each time).
void PushFieldNameSlow(lua_State* L, const State& state, int namesIdx, const Field& field);
inline void PushFieldName(lua_State* L, const State& state, int namesIdx, const Field& field) {
  if (field.nameId != 0) {
    if (lua_rawgeti(L, namesIdx, field.nameId) == LUA_TSTRING) return;
    lua_pop(L, 1);
  }
  PushFieldNameSlow(L, state, namesIdx, field);
}
// Runs the hook stored in `slot` for `type` on the value on top, which a
// non-nil result replaces.
void CallHook(lua_State* L, State& state, int stateIdx, State::Slot slot, const Type& type);
// Raises when types may not change now (an encode or decode is running).
void CheckIdle(lua_State* L, const State& state);

// The bytes of a string, pb.Buffer or pb.Slice argument (the view left of a
// slice); raises for anything else.
std::string_view CheckBytes(lua_State* L, int idx);
// An integer argument or value: integers, integral floats, and strings of
// '#', '+', '-' signs (each '-' negates) then decimal or 0x digits.
bool ToInteger(lua_State* L, int idx, uint64_t& out);
// Pushes an integer read from the wire, as the int64 option asks.
void PushInteger(lua_State* L, const State& state, int64_t v, bool isUnsigned);

// A pb.Buffer: a growable byte string in a userdata (also the output of
// encode, so a Lua error cannot leak it).
struct Bytes {
  std::string data;
};
inline constexpr const char* kBufferMeta = "pb.Buffer";
Bytes& NewBytes(lua_State* L);
// Pushes the pb.Buffer metatable, made on first use.
void PushBufferMeta(lua_State* L);

// A pb.Slice: a view of bytes kept alive by its user value, with a stack of
// entered levels (0-based offsets into the bytes).
struct Slice {
  struct Level {
    size_t pos;
    size_t start;
    size_t end;
  };
  const char* data = nullptr;
  std::vector<Level> levels;
  Level& Top() { return levels.back(); }
};
inline constexpr const char* kSliceMeta = "pb.Slice";
void PushSliceMeta(lua_State* L);

// Decodes `data` as `type` into the table at `table`; `fillTop` gives that
// table defaults too (not done for a table the script passed in). Nested
// tables always get them.
void Decode(lua_State* L, State& state, int stateIdx, const Type& type, std::string_view data, int table,
            bool fillTop);
// Encodes the value at `value` as `type`, appending to `out`. `pack`: the
// table holds pack's values (written by number, no hook at its level).
void Encode(lua_State* L, State& state, int stateIdx, const Type& type, int value, std::string& out, bool pack);

// Applies the default-value options to a new message table of `type`.
void FillNew(lua_State* L, State& state, int stateIdx, const Type& type, int table);
// The same with the state's table of name strings already at `namesIdx`.
void FillNew(lua_State* L, State& state, int stateIdx, int namesIdx, const Type& type, int table);
// Pushes the (cached) defaults table of a message type.
void PushDefaultsTable(lua_State* L, State& state, int stateIdx, const Type& type);
// Pushes a field's default value: explicit proto2 defaults and proto3
// zeros; false when there is none.
bool PushDefault(lua_State* L, const State& state, const Type& owner, const Field& field);
// Pushes the zero value of a scalar field's type.
void PushZero(lua_State* L, const State& state, const Field& field);
// Pushes the value of an enum number (its name, or the number).
void PushEnum(lua_State* L, const State& state, const Type* type, int64_t number);
// Sets `metatable` ("*map" / "*array") on the new table on top, if on.
void MarkContainer(lua_State* L, const State& state, int stateIdx, const char* kind);

// Wire types and their names in messages.
enum Wire : unsigned { kVarint = 0, kFixed64Wire = 1, kLen = 2, kStartGroup = 3, kEndGroup = 4, kFixed32Wire = 5 };
const char* WireName(unsigned wire);
unsigned WireOf(int type);

}  // namespace lua::pb
