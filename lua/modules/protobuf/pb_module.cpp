// The "luaprotobuf" module table: schema loading, encode/decode, pack and
// unpack, reflection, defaults, hooks, options and states.
#include "lua/modules/protobuf/pb_module.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "lua/modules/protobuf/pb_state.h"

namespace lua::pb {
namespace {

// A message or enum type argument; raises for an unknown one.
const Type& CheckType(lua_State* L, const State& state, int idx) {
  size_t len = 0;
  const char* name = luaL_checklstring(L, idx, &len);
  // The lookup uses the length as well, so a zero byte in the name does not cut it short.
  const Type* t = state.schema.Find(std::string_view(name, len));
  if (!t) luaL_error(L, "type '%s' does not exists", name);
  return *t;
}

const Type& CheckMessage(lua_State* L, const State& state, int idx) {
  const Type& t = CheckType(L, state, idx);
  if (t.isEnum) luaL_error(L, "type '%s' is an enum, not a message", lua_tostring(L, idx));
  return t;
}

void PushString(lua_State* L, const std::string& s) { lua_pushlstring(L, s.data(), s.size()); }

// Reports names fully qualified, as protobuf writes them: a.B becomes .a.B.
void PushFullName(lua_State* L, const std::string& name) {
  lua_pushliteral(L, ".");
  PushString(L, name);
  lua_concat(L, 2);
}

int PushTypeInfo(lua_State* L, const Type& t) {
  PushFullName(L, t.name);
  PushString(L, t.base);
  lua_pushstring(L, t.isEnum ? "enum" : t.isMap ? "map" : "message");
  return 3;
}

// name, number, type, default, label [, oneof name, oneof index]
int PushFieldInfo(lua_State* L, const Type& owner, const Field& f) {
  PushString(L, f.name);
  lua_pushinteger(L, f.number);
  // Fields that refer to a message or enum show that type's name, and the others the name of their
  // built-in type.
  if (!f.typeName.empty()) {
    PushFullName(L, f.typeName);
  } else {
    lua_pushstring(L, TypeName(f.type));
  }
  if (f.hasDefault) PushString(L, f.defaultText); else lua_pushnil(L);
  // Packed is tested first because a packed field is repeated too. A singular field reads as
  // "optional" whatever its declaration.
  lua_pushstring(L, f.packed ? "packed" : f.repeated ? "repeated" : "optional");
  if (f.oneof < 0) return 5;
  PushString(L, owner.oneofs[static_cast<size_t>(f.oneof)]);
  lua_pushinteger(L, f.oneof);
  return 7;
}

// Replaces the Lua argument at idx by a string copy of its bytes (a buffer
// or slice could change under a running hook).
std::string_view StableBytes(lua_State* L, int idx) {
  // A missing or nil argument gives an empty view rather than an error.
  if (lua_isnoneornil(L, idx)) return {};
  if (lua_type(L, idx) != LUA_TSTRING) {
    const std::string_view bytes = CheckBytes(L, idx);
    lua_pushlstring(L, bytes.data(), bytes.size());
    // The view returned below points into the string in this slot, so the caller must leave the
    // slot alone while it uses the view.
    lua_replace(L, idx);
  }
  size_t len = 0;
  const char* s = lua_tolstring(L, idx, &len);
  return {s, len};
}

// Returns a success flag and the position Load reported. The data must be held by a Lua value on
// the stack, since the view does not own it.
int LoadBytes(lua_State* L, std::string_view data) {
  State& state = PushCurrent(L);
  const int stateIdx = lua_gettop(L);
  CheckIdle(L, state);
  size_t position = 0;
  const bool ok = state.schema.Load(data, position);
  if (ok) {
    // Cached defaults tables may no longer match the types after a load. This also discards tables
    // set through pb.defaults; a failed load keeps them.
    lua_newtable(L);
    lua_setiuservalue(L, stateIdx, State::kDefaults);
  }
  lua_pushboolean(L, ok);
  lua_pushinteger(L, static_cast<lua_Integer>(position));
  return 2;
}

int LLoad(lua_State* L) { return LoadBytes(L, StableBytes(L, 1)); }

int LLoadFile(lua_State* L) {
  const char* path = luaL_checkstring(L, 1);
  bool ok = false;
  {
    // The inner block destroys the stream and the strings before LoadBytes runs, because a Lua
    // error raised there would jump past their destructors.
    std::ifstream in(path, std::ios::binary);
    if (in) {
      std::ostringstream content;
      content << in.rdbuf();
      const std::string text = content.str();
      lua_pushlstring(L, text.data(), text.size());
      ok = true;
    }
  }
  if (!ok) {
    // Follows the Lua convention for failed file access: nil and a message made of the path and
    // the reason.
    lua_pushnil(L);
    lua_pushfstring(L, "%s: %s", path, std::strerror(errno));
    return 2;
  }
  size_t len = 0;
  // The bytes now belong to the Lua string on the stack, which stays below whatever LoadBytes
  // pushes.
  const char* data = lua_tolstring(L, -1, &len);
  return LoadBytes(L, std::string_view(data, len));
}

// Assigning nil removes the entry, so PushDefaultsTable builds a fresh one when it is next asked.
void ForgetDefaults(lua_State* L, int stateIdx, const std::string& name) {
  PushSlot(L, stateIdx, State::kDefaults);
  PushString(L, name);
  lua_pushnil(L);
  lua_rawset(L, -3);
  lua_pop(L, 1);
}

int LClear(lua_State* L) {
  // Makes both arguments exist, as nil if need be, so the state always lands at index 3.
  lua_settop(L, 2);
  State& state = PushCurrent(L);
  const int stateIdx = lua_gettop(L);
  CheckIdle(L, state);
  if (lua_isnoneornil(L, 1)) {
    // Without a type name, the schema goes together with the cached defaults, both sets of hooks
    // and the field names. The options and the kMetatables slot are not reset.
    state.schema.Clear();
    for (State::Slot slot : {State::kDefaults, State::kHooks, State::kEncodeHooks, State::kNames}) {
      lua_newtable(L);
      lua_setiuservalue(L, stateIdx, slot);
    }
    return 0;
  }
  Type* type = state.schema.FindMutable(luaL_checkstring(L, 1));
  if (!type) return 0;
  // Needed when a single field goes as well, since the cached table would still list it. It comes
  // before Remove because it reads the type's own name.
  ForgetDefaults(L, stateIdx, type->name);
  if (lua_isnoneornil(L, 2)) {
    state.schema.Remove(type->name);
    return 0;
  }
  // A number selects by field number, anything else by name; a field that is not found is ignored.
  const Field* f = lua_type(L, 2) == LUA_TNUMBER ? type->FindField(static_cast<int32_t>(lua_tointeger(L, 2)))
                                                 : type->FindField(std::string_view(lua_tostring(L, 2)));
  if (f) type->RemoveField(f);
  return 0;
}

// The reusable output bytes of a state (cleared).
Bytes& Scratch(lua_State* L, int stateIdx) {
  PushSlot(L, stateIdx, State::kScratch);
  Bytes* bytes = static_cast<Bytes*>(luaL_testudata(L, -1, kBufferMeta));
  // The pointer outlives the pop because the state's slot still refers to the userdata.
  lua_pop(L, 1);
  if (!bytes) {
    bytes = &NewBytes(L);
    lua_setiuservalue(L, stateIdx, State::kScratch);
  }
  bytes->data.clear();
  // clear keeps the allocation, so reuse is cheap up to 1048576 bytes of capacity; beyond that the
  // swap gives the memory back.
  if (bytes->data.capacity() > (1u << 20)) std::string().swap(bytes->data);  // do not keep a huge one
  return *bytes;
}

int LEncode(lua_State* L) {
  lua_settop(L, 3);
  State& s0 = PushCurrent(L);
  const int stateIdx = lua_gettop(L);
  const Type& type = CheckMessage(L, s0, 1);
  luaL_checkany(L, 2);
  Bytes* buffer = lua_isnoneornil(L, 3) ? nullptr : static_cast<Bytes*>(luaL_checkudata(L, 3, kBufferMeta));
  // The state's scratch bytes serve unless an encode is already running.
  Bytes& out = buffer ? *buffer : s0.busy > 0 ? NewBytes(L) : Scratch(L, stateIdx);
  {
    // Raises busy while Encode runs, so a hook that encodes again gets new bytes instead of
    // overwriting the scratch in use.
    BusyScope busy(s0);
    Encode(L, s0, stateIdx, type, 2, out.data, false);
  }
  if (buffer) {
    // A caller's buffer is returned itself, with the message appended to what it held before.
    lua_pushvalue(L, 3);
  } else {
    // The result is copied into a Lua string, as the next encode clears the scratch bytes.
    PushString(L, out.data);
  }
  return 1;
}

int LDecode(lua_State* L) {
  lua_settop(L, 3);
  State& state = PushCurrent(L);
  const int stateIdx = lua_gettop(L);
  const Type& type = CheckMessage(L, state, 1);
  const std::string_view data = StableBytes(L, 2);
  // Given a table, decoding writes into it instead of a new one, and Decode is told which case it
  // is.
  const bool fresh = lua_isnil(L, 3);
  if (fresh) {
    // The size is just a hint, capped at 16: a type with 5 fields reserves 5 places, one with 200
    // reserves 16.
    lua_createtable(L, 0, static_cast<int>(std::min<size_t>(type.fields.size(), 16)));
    lua_replace(L, 3);
  } else {
    luaL_checktype(L, 3, LUA_TTABLE);
  }
  {
    BusyScope busy(state);
    Decode(L, state, stateIdx, type, data, 3, fresh);
  }
  lua_pushvalue(L, 3);
  // The hook gets the finished message once the busy scope has ended, and what it leaves on the
  // stack is the result.
  if (state.options.hooks) CallHook(L, state, stateIdx, State::kHooks, type);
  return 1;
}

// pb.pack(type [, buffer], v1, ...): values by ascending field number.
int LPack(lua_State* L) {
  // Gives null for anything but a buffer, in which case argument 2 is already the first value.
  Bytes* buffer = static_cast<Bytes*>(luaL_testudata(L, 2, kBufferMeta));
  State& state = PushCurrent(L);
  const int stateIdx = lua_gettop(L);
  const Type& type = CheckMessage(L, state, 1);
  const int first = buffer ? 3 : 2;
  lua_newtable(L);
  const int values = lua_gettop(L);
  // The state was pushed right after the arguments, so its index marks their end. For pack(type,
  // 5, 7) stateIdx is 4 and values are read at 2 and 3. Values beyond the number of fields are
  // ignored, and fields without a value stay absent.
  for (size_t i = 0; i < type.byNumber.size() && first + static_cast<int>(i) < stateIdx; ++i) {
    const Field& f = type.fields[type.byNumber[i]];
    // Message looks values up by field name, so the positional arguments are stored that way
    // first.
    PushString(L, f.name);
    lua_pushvalue(L, first + static_cast<int>(i));
    lua_rawset(L, values);
  }
  Bytes& out = buffer ? *buffer : NewBytes(L);
  {
    BusyScope busy(state);
    // The last argument turns off the message hook for this temporary table and has the fields
    // written in ascending number.
    Encode(L, state, stateIdx, type, values, out.data, true);
  }
  if (buffer) {
    lua_pushvalue(L, 2);
  } else {
    PushString(L, out.data);
  }
  return 1;
}

int LUnpack(lua_State* L) {
  lua_settop(L, 2);
  State& state = PushCurrent(L);
  const int stateIdx = lua_gettop(L);
  const Type& type = CheckMessage(L, state, 1);
  const std::string_view data = StableBytes(L, 2);
  lua_newtable(L);
  const int table = lua_gettop(L);
  {
    BusyScope busy(state);
    Decode(L, state, stateIdx, type, data, table, true);
  }
  const Options& o = state.options;
  // Must agree with the modes in which Fill supplies defaults, so that unpack fills gaps under the
  // same options.
  const bool filled = o.defaults == Options::Defaults::Use || o.defaults == Options::Defaults::Metatable ||
                      (o.defaults == Options::Defaults::Auto && type.proto3);
  // Every field leaves one result on the stack; the 4 extra slots serve the work in between.
  luaL_checkstack(L, static_cast<int>(type.fields.size()) + 4, "too many fields to unpack");
  for (size_t i = 0; i < type.byNumber.size(); ++i) {
    const Field& f = type.fields[type.byNumber[i]];
    PushString(L, f.name);
    // This lookup honours metatables, unlike the raw ones elsewhere, so use_default_metatable also
    // supplies results. A value found, or a nil when nothing is to be filled, stays as the field's
    // result.
    if (lua_gettable(L, table) != LUA_TNIL || !filled) continue;
    const Type* sub = state.schema.Sub(f);
    if (f.repeated) {
      // The nil makes way for an empty table, keeping one result per field.
      lua_pop(L, 1);
      lua_newtable(L);
    } else if ((f.type == kMessage || f.type == kGroup) && sub) {
      lua_pop(L, 1);
      lua_newtable(L);
      // An absent submessage comes out as a table holding its own defaults. A scalar still missing
      // at this point stays nil.
      FillNew(L, state, stateIdx, *sub, lua_gettop(L));
    }
  }
  return static_cast<int>(type.byNumber.size());
}

// Iterator over types: iter(nil, prev) gives the type after prev.
int TypesNext(lua_State* L) {
  State& state = PushCurrent(L);
  const auto& order = state.schema.Order();
  size_t next = 0;
  if (!lua_isnoneornil(L, 2)) {
    size_t length = 0;
    const char* name = luaL_checklstring(L, 2, &length);  // names may hold zero bytes
    const Type* prev = state.schema.Find(std::string_view(name, length));
    // The previous type may have been removed during the loop, which then simply ends.
    if (!prev) return 0;
    // From the last place of the previous type: each step moves forward, so
    // the walk ends even if a type is listed twice.
    size_t i = order.size();
    while (i > 0 && order[i - 1] != prev) --i;
    if (i == 0) return 0;
    next = i;
  }
  if (next >= order.size()) return 0;
  return PushTypeInfo(L, *order[next]);
}

// Produces the three values of a generic for. The iterator keeps no position: the loop passes back
// the dotted name PushTypeInfo returned first, and the walk resumes from there.
int LTypes(lua_State* L) {
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_pushcclosure(L, &TypesNext, 1);
  lua_pushnil(L);
  lua_pushnil(L);
  return 3;
}

int LType(lua_State* L) {
  lua_settop(L, 1);
  State& state = PushCurrent(L);
  const Type* t = state.schema.Find(luaL_checkstring(L, 1));
  // An unknown name returns no values instead of raising, unlike CheckType.
  return t ? PushTypeInfo(L, *t) : 0;
}

// Gives name and number for an enum value, or the full field description for a message. The index
// must be in range; FieldsNext and LField see to that.
int PushMember(lua_State* L, const Type& t, size_t i) {
  if (t.isEnum) {
    PushString(L, t.values[i].name);
    lua_pushinteger(L, t.values[i].number);
    return 2;
  }
  return PushFieldInfo(L, t, t.fields[i]);
}

// Iterator over the fields (or values) of the type named in upvalue 2.
int FieldsNext(lua_State* L) {
  State& state = PushCurrent(L);
  // The type is looked up by name at every step, so no pointer is held between steps and removing
  // the type ends the loop.
  const Type* t = state.schema.Find(lua_tostring(L, lua_upvalueindex(2)));
  const lua_Integer i = lua_tointeger(L, lua_upvalueindex(3));
  if (!t || i >= static_cast<lua_Integer>(t->isEnum ? t->values.size() : t->fields.size())) return 0;
  // The counter advances in the closure itself, so the values the loop passes in play no part.
  lua_pushinteger(L, i + 1);
  lua_replace(L, lua_upvalueindex(3));
  return PushMember(L, *t, static_cast<size_t>(i));
}

int LFields(lua_State* L) {
  lua_settop(L, 1);
  State& state = PushCurrent(L);
  // Raises for an unknown type right away, before any iteration starts.
  CheckType(L, state, 1);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_pushvalue(L, 1);
  // The three upvalues are the context, the type name and a counter from 0, so each call to fields
  // walks independently.
  lua_pushinteger(L, 0);
  lua_pushcclosure(L, &FieldsNext, 3);
  return 1;
}

int LField(lua_State* L) {
  lua_settop(L, 2);
  State& state = PushCurrent(L);
  const Type& t = CheckType(L, state, 1);
  luaL_checkany(L, 2);
  if (t.isEnum) {
    for (size_t i = 0; i < t.values.size(); ++i) {
      const bool match = lua_type(L, 2) == LUA_TNUMBER ? t.values[i].number == lua_tointeger(L, 2)
                                                       : t.values[i].name == luaL_checkstring(L, 2);
      // The first match in declaration order wins when several enum names share a number.
      if (match) return PushMember(L, t, i);
    }
    return 0;
  }
  const Field* f = lua_type(L, 2) == LUA_TNUMBER ? t.FindField(static_cast<int32_t>(lua_tointeger(L, 2)))
                                                 : t.FindField(std::string_view(luaL_checkstring(L, 2)));
  return f ? PushFieldInfo(L, t, *f) : 0;
}

int LEnum(lua_State* L) {
  lua_settop(L, 2);
  State& state = PushCurrent(L);
  const Type& t = CheckType(L, state, 1);
  if (lua_type(L, 2) == LUA_TNUMBER) {
    const lua_Integer n = luaL_checkinteger(L, 2);
    // The range is checked before narrowing; otherwise 4294967296 would wrap to 0 and find the
    // wrong value.
    const EnumValue* v = n >= INT32_MIN && n <= INT32_MAX ? t.FindValue(static_cast<int32_t>(n)) : nullptr;
    if (!v) return 0;
    PushString(L, v->name);
    return 1;
  }
  const EnumValue* v = t.FindValue(std::string_view(luaL_checkstring(L, 2)));
  if (!v) return 0;
  PushInteger(L, state, v->number, false);
  return 1;
}

int LDefaults(lua_State* L) {
  // Has to be read before settop, which turns a missing argument into nil. Without a second
  // argument the table is fetched; an explicit nil resets it.
  const bool replace = !lua_isnone(L, 2);
  lua_settop(L, 2);
  State& state = PushCurrent(L);
  const int stateIdx = lua_gettop(L);
  const char* name = luaL_checkstring(L, 1);
  if (std::strcmp(name, "*map") == 0 || std::strcmp(name, "*array") == 0 || std::strcmp(name, "*arr") == 0) {
    const char* kind = name[1] == 'm' ? "*map" : "*array";
    // Set on a plain read too, because the caller may fill the table it gets back.
    state.containerMetas = true;
    PushSlot(L, stateIdx, State::kMetatables);
    const int metas = lua_gettop(L);
    lua_getfield(L, metas, kind);  // the old one
    if (!replace) {
      // A missing metatable is created and stored, so later changes to the returned table affect
      // the stored one.
      if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_setfield(L, metas, kind);
      }
      return 1;
    }
    if (!lua_isnil(L, 2)) luaL_checktype(L, 2, LUA_TTABLE);
    lua_pushvalue(L, 2);
    lua_setfield(L, metas, kind);
    // The assignment consumed its copy, which leaves the old metatable on top as the result.
    return 1;
  }
  const Type* t = state.schema.Find(name);
  if (!t || t->isEnum) return luaL_error(L, "type not found");
  if (!replace) {
    PushDefaultsTable(L, state, stateIdx, *t);
    return 1;
  }
  if (!lua_isnil(L, 2)) luaL_checktype(L, 2, LUA_TTABLE);
  PushSlot(L, stateIdx, State::kDefaults);
  const int cache = lua_gettop(L);
  PushString(L, t->name);
  // The old entry stays below the next three operations and becomes the return value. It is nil if
  // nothing was cached yet.
  lua_rawget(L, cache);  // the old one
  PushString(L, t->name);
  lua_pushvalue(L, 2);
  lua_rawset(L, cache);
  return 1;
}

int SetHook(lua_State* L, State::Slot slot) {
  // As in LDefaults, a missing argument means read and nil means remove, so this is decided before
  // settop.
  const bool store = !lua_isnone(L, 2);
  lua_settop(L, 2);
  State& state = PushCurrent(L);
  const int stateIdx = lua_gettop(L);
  const Type& t = CheckType(L, state, 1);
  PushSlot(L, stateIdx, slot);
  const int hooks = lua_gettop(L);
  PushString(L, t.name);
  lua_rawget(L, hooks);  // the stored one
  if (store) {
    // Checked before the store, so a wrong argument leaves the present hook in place.
    if (!lua_isnil(L, 2) && !lua_isfunction(L, 2)) return luaL_error(L, "function expected");
    PushString(L, t.name);
    lua_pushvalue(L, 2);
    lua_rawset(L, hooks);
  }
  return 1;
}

int LHook(lua_State* L) { return SetHook(L, State::kHooks); }
int LEncodeHook(lua_State* L) { return SetHook(L, State::kEncodeHooks); }

int LOption(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  State& state = PushCurrent(L);
  Options& o = state.options;
  using I = Options::Int64;
  using D = Options::Defaults;
  // The lambdas capture nothing and so convert to plain function pointers. Names that set the same
  // member exclude one another, as the four default value modes do, and the latest call wins.
  const struct {
    const char* name;
    void (*apply)(Options&);
  } table[] = {
      {"enum_as_name", [](Options& x) { x.enumAsValue = false; }},
      {"enum_as_value", [](Options& x) { x.enumAsValue = true; }},
      {"int64_as_number", [](Options& x) { x.int64 = I::Number; }},
      {"int64_as_string", [](Options& x) { x.int64 = I::String; }},
      {"int64_as_hexstring", [](Options& x) { x.int64 = I::HexString; }},
      {"auto_default_values", [](Options& x) { x.defaults = D::Auto; }},
      {"no_default_values", [](Options& x) { x.defaults = D::None; }},
      {"use_default_values", [](Options& x) { x.defaults = D::Use; }},
      {"use_default_metatable", [](Options& x) { x.defaults = D::Metatable; }},
      {"no_encode_default_values", [](Options& x) { x.encodeDefaults = false; }},
      {"encode_default_values", [](Options& x) { x.encodeDefaults = true; }},
      {"no_decode_default_array", [](Options& x) { x.decodeDefaultArray = false; }},
      {"decode_default_array", [](Options& x) { x.decodeDefaultArray = true; }},
      {"no_decode_default_message", [](Options& x) { x.decodeDefaultMessage = false; }},
      {"decode_default_message", [](Options& x) { x.decodeDefaultMessage = true; }},
      {"no_encode_order", [](Options& x) { x.encodeOrder = false; }},
      {"encode_order", [](Options& x) { x.encodeOrder = true; }},
      {"disable_hooks", [](Options& x) { x.hooks = false; }},
      {"enable_hooks", [](Options& x) { x.hooks = true; }},
      {"disable_enchooks", [](Options& x) { x.encodeHooks = false; }},
      {"enable_enchooks", [](Options& x) { x.encodeHooks = true; }},
  };
  for (const auto& entry : table) {
    if (std::strcmp(entry.name, name) == 0) {
      entry.apply(o);
      return 0;
    }
  }
  return luaL_error(L, "invalid option '%s'", name);
}

int LTypeFmt(lua_State* L) {
  static const struct {
    const char* name;
    const char* letter;
  } kPairs[] = {{"bool", "b"},    {"float", "f"},   {"double", "F"},   {"int32", "i"},    {"uint32", "u"},
                {"sint32", "j"},  {"fixed32", "x"}, {"sfixed32", "y"}, {"int64", "I"},    {"uint64", "U"},
                {"sint64", "J"},  {"fixed64", "X"}, {"sfixed64", "Y"}, {"string", "t"},   {"message", "S"},
                {"enum", "v"},    {"varint", "v"},  {"64bit", "q"},    {"bytes", "s"},    {"32bit", "d"},
                {"group", "g"}};
  const char* x = luaL_checkstring(L, 1);
  // A single character is tried as a letter first. "enum" is passed over because it shares v with
  // "varint", so v gives "varint".
  if (std::strlen(x) == 1) {
    for (const auto& p : kPairs) {
      if (std::strcmp(p.letter, x) == 0 && std::strcmp(p.name, "enum") != 0) {
        lua_pushstring(L, p.name);
        return 1;
      }
    }
  }
  for (const auto& p : kPairs) {
    if (std::strcmp(p.name, x) == 0) {
      lua_pushstring(L, p.letter);
      return 1;
    }
  }
  // What matches no letter or built-in name is looked up in the schema: a message type gives
  // "message", while an enum or an unknown name gives "!".
  State& state = PushCurrent(L);
  const Type* t = state.schema.Find(x);
  lua_pushstring(L, t && !t->isEnum ? "message" : "!");
  return 1;
}

int LState(lua_State* L) { return SwapState(L); }

// pb.unsafe: the same functions over a raw pointer and a length.
void ReplaceWithBytes(lua_State* L, int ptrArg) {
  const char* p = static_cast<const char*>(lua_touserdata(L, ptrArg));
  // lua_touserdata also returns the block of a full userdata, so the type has to be tested
  // separately.
  if (!lua_islightuserdata(L, ptrArg)) luaL_typeerror(L, ptrArg, "lightuserdata");
  const lua_Integer len = luaL_checkinteger(L, ptrArg + 1);
  // A null pointer is accepted with length 0 alone, where it yields an empty string. That len
  // bytes can be read at p is up to the caller.
  luaL_argcheck(L, len >= 0 && (p != nullptr || len == 0), ptrArg + 1, "invalid length");
  lua_pushlstring(L, p ? p : "", static_cast<size_t>(len));
  // Pointer and length shrink to one string, so (type, pointer, length, table) becomes (type,
  // string, table), the layout LDecode expects.
  lua_replace(L, ptrArg);
  lua_remove(L, ptrArg + 1);
}

int LUnsafeLoad(lua_State* L) {
  ReplaceWithBytes(L, 1);
  return LLoad(L);
}

int LUnsafeDecode(lua_State* L) {
  ReplaceWithBytes(L, 2);
  return LDecode(L);
}

int LUnsafeSlice(lua_State* L) {
  ReplaceWithBytes(L, 1);
  lua_settop(L, 1);
  // Looks in the table of loaded modules without loading anything, so pb.slice must have been
  // required before.
  lua_getfield(L, LUA_REGISTRYINDEX, LUA_LOADED_TABLE);
  if (lua_getfield(L, -1, "pb.slice") != LUA_TTABLE) return luaL_error(L, "module 'pb.slice' not loaded");
  lua_getfield(L, -1, "new");
  lua_pushvalue(L, 1);
  lua_call(L, 1, 1);
  return 1;
}

}  // namespace

// Leaves the context on the stack, creating it on first use. The registry holds one per Lua state,
// so both modules get the same table.
void PushContext(lua_State* L) {
  if (lua_getfield(L, LUA_REGISTRYINDEX, "luaprotobuf.context") == LUA_TTABLE) return;
  lua_pop(L, 1);
  lua_newtable(L);
  // lua_setfield pops the value it stores, so this copy is what the caller receives.
  lua_pushvalue(L, -1);
  lua_setfield(L, LUA_REGISTRYINDEX, "luaprotobuf.context");
}

}  // namespace lua::pb

extern "C" int luaopen_pb(lua_State* L) {
  using namespace lua::pb;
  static const luaL_Reg functions[] = {
      {"load", LLoad},         {"loadfile", LLoadFile},       {"clear", LClear},     {"encode", LEncode},
      {"decode", LDecode},     {"pack", LPack},               {"unpack", LUnpack},   {"types", LTypes},
      {"type", LType},         {"fields", LFields},           {"field", LField},     {"enum", LEnum},
      {"defaults", LDefaults}, {"hook", LHook},               {"encode_hook", LEncodeHook},
      {"option", LOption},     {"typefmt", LTypeFmt},         {"state", LState},     {nullptr, nullptr}};
  lua_newtable(L);
  PushContext(L);
  // Pops the context and makes it upvalue 1 of every listed function, where LTypes and LFields
  // pick it up for their iterators.
  luaL_setfuncs(L, functions, 1);
  AddByteFunctions(L);  // tohex, fromhex, result
  return 1;
}

extern "C" int luaopen_pb_unsafe(lua_State* L) {
  using namespace lua::pb;
  static const luaL_Reg functions[] = {
      {"load", LUnsafeLoad}, {"decode", LUnsafeDecode}, {"slice", LUnsafeSlice}, {nullptr, nullptr}};
  lua_newtable(L);
  // LLoad and LDecode are called directly from these functions and run with their upvalues, so the
  // context has to be upvalue 1 here too.
  PushContext(L);
  luaL_setfuncs(L, functions, 1);
  return 1;
}
