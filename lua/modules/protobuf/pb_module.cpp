// The "luaprotobuf" module table: schema loading, encode/decode and the
// reflection functions.
#include "lua/modules/protobuf/pb_module.h"

#include <cstring>
#include <new>

#include "lua/modules/protobuf/pb_state.h"

namespace lua::pb {

namespace gp = google::protobuf;
using FD = gp::FieldDescriptor;

State& StateOf(lua_State* L) { return *static_cast<State*>(lua_touserdata(L, lua_upvalueindex(1))); }

namespace {

// Pushes the table of cached defaults tables (user value of the state).
void PushCache(lua_State* L) { lua_getiuservalue(L, lua_upvalueindex(1), 1); }

void ResetCache(lua_State* L) {
  lua_newtable(L);
  lua_setiuservalue(L, lua_upvalueindex(1), 1);
}

const gp::Descriptor* CheckMessage(lua_State* L, int idx, const char* fn) {
  const char* name = luaL_checkstring(L, idx);
  const gp::Descriptor* d = StateOf(L).FindMessage(name);
  if (!d) luaL_error(L, "%s: unknown message type '%s'", fn, name);
  return d;
}

std::string_view CheckData(lua_State* L, int idx) {
  if (lua_isnoneornil(L, idx)) return {};
  if (lua_type(L, idx) != LUA_TSTRING) luaL_typeerror(L, idx, "string");
  size_t len = 0;
  const char* s = lua_tolstring(L, idx, &len);
  return {s, len};
}

void PushName(lua_State* L, const std::string& s) { lua_pushlstring(L, s.data(), s.size()); }
void PushFullName(lua_State* L, const std::string& full) { lua_pushfstring(L, ".%s", full.c_str()); }

int PushTypeInfo(lua_State* L, const gp::Descriptor* d) {
  PushFullName(L, d->full_name());
  PushName(L, d->name());
  lua_pushstring(L, d->options().map_entry() ? "map" : "message");
  return 3;
}
int PushTypeInfo(lua_State* L, const gp::EnumDescriptor* e) {
  PushFullName(L, e->full_name());
  PushName(L, e->name());
  lua_pushliteral(L, "enum");
  return 3;
}

// name, number, type, default, label [, oneof name, oneof index]
int PushFieldInfo(lua_State* L, const State& state, const FD* f) {
  PushName(L, f->name());
  lua_pushinteger(L, f->number());
  if (f->message_type()) {
    PushFullName(L, f->message_type()->full_name());
  } else if (f->enum_type()) {
    PushFullName(L, f->enum_type()->full_name());
  } else {
    lua_pushstring(L, f->type_name());
  }
  if (f->is_repeated()) lua_pushnil(L); else PushDefault(L, state, f);
  lua_pushstring(L, f->is_packed() ? "packed" : f->is_repeated() ? "repeated" : f->is_required() ? "required" : "optional");
  if (const gp::OneofDescriptor* oneof = f->real_containing_oneof()) {
    PushName(L, oneof->name());
    lua_pushinteger(L, f->index_in_oneof() + 1);
    return 7;
  }
  return 5;
}

int LLoad(lua_State* L) {
  const std::string_view data = CheckData(L, 1);
  if (lua_type(L, 1) != LUA_TSTRING) return luaL_typeerror(L, 1, "string");
  size_t offset = 0;
  std::string error;
  const bool ok = StateOf(L).Load(data, offset, error);
  if (ok) ResetCache(L);
  lua_pushboolean(L, ok);
  lua_pushinteger(L, static_cast<lua_Integer>(offset));
  if (ok) return 2;
  PushName(L, error);
  return 3;
}

int LClear(lua_State* L) {
  if (lua_isnoneornil(L, 1)) StateOf(L).Clear(); else StateOf(L).Clear(luaL_checkstring(L, 1));
  ResetCache(L);
  return 0;
}

int LEncode(lua_State* L) {
  const gp::Descriptor* d = CheckMessage(L, 1, "pb.encode");
  luaL_checktype(L, 2, LUA_TTABLE);
  std::string out;
  Encode(L, StateOf(L), d, 2, out);
  PushName(L, out);
  return 1;
}

int LDecode(lua_State* L) {
  const gp::Descriptor* d = CheckMessage(L, 1, "pb.decode");
  const std::string_view data = CheckData(L, 2);
  if (lua_isnoneornil(L, 3)) {
    lua_settop(L, 2);
    lua_newtable(L);
  } else {
    luaL_checktype(L, 3, LUA_TTABLE);
    lua_settop(L, 3);
  }
  State& state = StateOf(L);
  Decode(L, state, d, data, 3);
  PushCache(L);
  ApplyDefaults(L, state, d, 3, 4);
  lua_settop(L, 3);
  return 1;
}

// Iterator over a snapshot table of rows (upvalue 1), each row a sequence of results.
int RowIterator(lua_State* L) {
  const lua_Integer i = lua_tointeger(L, lua_upvalueindex(2)) + 1;
  lua_pushinteger(L, i);
  lua_replace(L, lua_upvalueindex(2));
  if (lua_rawgeti(L, lua_upvalueindex(1), i) != LUA_TTABLE) return 0;
  const int row = lua_gettop(L);
  const int n = static_cast<int>(lua_tointeger(L, lua_upvalueindex(3)));
  luaL_checkstack(L, 8, nullptr);
  int count = 0;
  for (int k = 1; k <= n; ++k) {
    lua_rawgeti(L, row, k);
    if (!lua_isnil(L, -1)) count = k;
  }
  lua_settop(L, row + count);
  return count;
}

// Takes `n` values on top as the next row of the table at `rows`.
void AddRow(lua_State* L, int rows, int n, lua_Integer& next) {
  lua_createtable(L, n, 0);
  lua_insert(L, -n - 1);
  for (int k = n; k >= 1; --k) lua_rawseti(L, -k - 1, k);
  lua_rawseti(L, rows, ++next);
}

void PushIterator(lua_State* L, int rows, int width) {
  lua_pushvalue(L, rows);
  lua_pushinteger(L, 0);
  lua_pushinteger(L, width);
  lua_pushcclosure(L, &RowIterator, 3);
}

void AddTypes(lua_State* L, int rows, lua_Integer& next, const gp::Descriptor* d) {
  if (!StateOf(L).IsCleared(d->full_name())) AddRow(L, rows, PushTypeInfo(L, d), next);
  for (int i = 0; i < d->nested_type_count(); ++i) AddTypes(L, rows, next, d->nested_type(i));
  for (int i = 0; i < d->enum_type_count(); ++i) {
    if (!StateOf(L).IsCleared(d->enum_type(i)->full_name())) AddRow(L, rows, PushTypeInfo(L, d->enum_type(i)), next);
  }
}

int LTypes(lua_State* L) {
  lua_newtable(L);
  const int rows = lua_gettop(L);
  lua_Integer next = 0;
  const State& state = StateOf(L);
  for (const auto& [name, proto] : state.Files()) {
    const gp::FileDescriptor* file = state.Pool().FindFileByName(name);
    if (!file) continue;
    for (int i = 0; i < file->message_type_count(); ++i) AddTypes(L, rows, next, file->message_type(i));
    for (int i = 0; i < file->enum_type_count(); ++i) {
      if (!state.IsCleared(file->enum_type(i)->full_name())) AddRow(L, rows, PushTypeInfo(L, file->enum_type(i)), next);
    }
  }
  PushIterator(L, rows, 3);
  return 1;
}

int LType(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  if (const gp::Descriptor* d = StateOf(L).FindMessage(name)) return PushTypeInfo(L, d);
  if (const gp::EnumDescriptor* e = StateOf(L).FindEnum(name)) return PushTypeInfo(L, e);
  return 0;
}

int LFields(lua_State* L) {
  const gp::Descriptor* d = CheckMessage(L, 1, "pb.fields");
  lua_newtable(L);
  const int rows = lua_gettop(L);
  lua_Integer next = 0;
  for (int i = 0; i < d->field_count(); ++i) AddRow(L, rows, PushFieldInfo(L, StateOf(L), d->field(i)), next);
  PushIterator(L, rows, 7);
  return 1;
}

int LField(lua_State* L) {
  const gp::Descriptor* d = CheckMessage(L, 1, "pb.field");
  const FD* f = lua_type(L, 2) == LUA_TNUMBER ? d->FindFieldByNumber(static_cast<int>(luaL_checkinteger(L, 2)))
                                                : d->FindFieldByName(luaL_checkstring(L, 2));
  return f ? PushFieldInfo(L, StateOf(L), f) : 0;
}

int LEnum(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  const gp::EnumDescriptor* e = StateOf(L).FindEnum(name);
  if (!e) return luaL_error(L, "pb.enum: unknown enum type '%s'", name);
  if (lua_type(L, 2) == LUA_TNUMBER) {
    const gp::EnumValueDescriptor* v = e->FindValueByNumber(static_cast<int>(luaL_checkinteger(L, 2)));
    if (!v) return 0;
    PushName(L, v->name());
    return 1;
  }
  const gp::EnumValueDescriptor* v = e->FindValueByName(luaL_checkstring(L, 2));
  if (!v) return 0;
  lua_pushinteger(L, v->number());
  return 1;
}

// pb.defaults(type) -> its defaults table (cached, used by the metatable
// option); pb.defaults(type, t) makes t that table; pb.defaults(type, nil)
// drops the cached one.
int LDefaults(lua_State* L) {
  const gp::Descriptor* d = CheckMessage(L, 1, "pb.defaults");
  State& state = StateOf(L);
  PushCache(L);
  const int cache = lua_gettop(L);
  if (lua_gettop(L) >= 3 && !lua_isnone(L, 2)) {
    PushName(L, d->full_name());
    if (lua_isnil(L, 2)) {
      lua_pushnil(L);
      lua_rawset(L, cache);
      return 0;
    }
    luaL_checktype(L, 2, LUA_TTABLE);
    FillDefaults(L, state, d, 2, true);
    lua_pushvalue(L, 2);
    lua_rawset(L, cache);
    lua_pushvalue(L, 2);
    return 1;
  }
  PushDefaultsTable(L, state, d, cache);
  return 1;
}

int LOption(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  Options& o = StateOf(L).options;
  using I = Options::Int64;
  using D = Options::Defaults;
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
  };
  for (const auto& entry : table) {
    if (std::strcmp(entry.name, name) == 0) {
      entry.apply(o);
      return 0;
    }
  }
  return luaL_error(L, "pb.option: unknown option '%s'", name);
}

int LToHex(lua_State* L) {
  size_t len = 0;
  const auto* s = reinterpret_cast<const unsigned char*>(luaL_checklstring(L, 1, &len));
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(len * 3);
  for (size_t i = 0; i < len; ++i) {
    if (i) out.push_back(' ');
    out.push_back(kDigits[s[i] >> 4]);
    out.push_back(kDigits[s[i] & 15]);
  }
  PushName(L, out);
  return 1;
}

int StateGc(lua_State* L) {
  static_cast<State*>(lua_touserdata(L, 1))->~State();
  return 0;
}

}  // namespace
}  // namespace lua::pb

extern "C" int luaopen_pb(lua_State* L) {
  using namespace lua::pb;
  static const luaL_Reg functions[] = {
      {"load", LLoad},     {"clear", LClear},   {"encode", LEncode},     {"decode", LDecode}, {"types", LTypes},
      {"type", LType},     {"fields", LFields}, {"field", LField},       {"enum", LEnum},     {"defaults", LDefaults},
      {"option", LOption}, {"tohex", LToHex},   {nullptr, nullptr}};
  lua_newtable(L);
  void* mem = lua_newuserdatauv(L, sizeof(State), 1);
  new (mem) State();
  lua_createtable(L, 0, 1);
  lua_pushcfunction(L, &StateGc);
  lua_setfield(L, -2, "__gc");
  lua_setmetatable(L, -2);
  lua_newtable(L);
  lua_setiuservalue(L, -2, 1);
  luaL_setfuncs(L, functions, 1);
  return 1;
}
