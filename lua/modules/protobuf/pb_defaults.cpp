// Default values after decoding, as the options ask.
#include "lua/modules/protobuf/pb_state.h"

namespace lua::pb {
namespace {

namespace gp = google::protobuf;
using FD = gp::FieldDescriptor;

bool IsProto3(const gp::Descriptor* d) { return d->file()->syntax() == gp::FileDescriptor::SYNTAX_PROTO3; }

bool HasField(lua_State* L, int table, const FD* f) {
  lua_pushlstring(L, f->name().data(), f->name().size());
  const bool has = lua_rawget(L, table) != LUA_TNIL;
  lua_pop(L, 1);
  return has;
}

void Apply(lua_State* L, State& state, const gp::Descriptor* d, int table, int cache, int depth, bool createMessages);

// Recurses into every sub-message table present under f.
void Descend(lua_State* L, State& state, const FD* f, int table, int cache, int depth) {
  const gp::Descriptor* sub = f->is_map() ? f->message_type()->map_value()->message_type() : f->message_type();
  if (!sub) return;
  lua_pushlstring(L, f->name().data(), f->name().size());
  if (lua_rawget(L, table) == LUA_TTABLE) {
    const int value = lua_gettop(L);
    if (f->is_repeated()) {
      lua_pushnil(L);
      while (lua_next(L, value)) {
        if (lua_type(L, -1) == LUA_TTABLE) Apply(L, state, sub, lua_gettop(L), cache, depth + 1, false);
        lua_pop(L, 1);
      }
    } else {
      Apply(L, state, sub, value, cache, depth + 1, state.options.decodeDefaultMessage);
    }
  }
  lua_pop(L, 1);
}

void Apply(lua_State* L, State& state, const gp::Descriptor* d, int table, int cache, int depth, bool createMessages) {
  if (depth > kMaxDepth) return;
  luaL_checkstack(L, 6, "protobuf defaults");
  const Options& o = state.options;
  switch (o.defaults) {
    case Options::Defaults::None: break;
    case Options::Defaults::Auto:
      if (IsProto3(d)) FillDefaults(L, state, d, table, false);
      break;
    case Options::Defaults::Use: FillDefaults(L, state, d, table, true); break;
    case Options::Defaults::Metatable:
      if (!lua_getmetatable(L, table)) {
        lua_createtable(L, 0, 1);
        PushDefaultsTable(L, state, d, cache);
        lua_setfield(L, -2, "__index");
        lua_setmetatable(L, table);
      } else {
        lua_pop(L, 1);
      }
      break;
  }
  for (int i = 0; i < d->field_count(); ++i) {
    const FD* f = d->field(i);
    const bool present = HasField(L, table, f);
    if (!present && f->is_repeated() && o.decodeDefaultArray) {
      lua_pushlstring(L, f->name().data(), f->name().size());
      lua_newtable(L);
      lua_rawset(L, table);
    } else if (!present && !f->is_repeated() && f->type() == FD::TYPE_MESSAGE && createMessages &&
               !f->real_containing_oneof()) {
      // One level only, so recursive message types stay finite.
      lua_pushlstring(L, f->name().data(), f->name().size());
      lua_newtable(L);
      Apply(L, state, f->message_type(), lua_gettop(L), cache, depth + 1, false);
      lua_rawset(L, table);
    } else if (present && (f->type() == FD::TYPE_MESSAGE || f->type() == FD::TYPE_GROUP)) {
      Descend(L, state, f, table, cache, depth);
    }
  }
}

}  // namespace

void FillDefaults(lua_State* L, const State& state, const gp::Descriptor* d, int table, bool all) {
  for (int i = 0; i < d->field_count(); ++i) {
    const FD* f = d->field(i);
    if (f->is_repeated() || f->type() == FD::TYPE_MESSAGE || f->type() == FD::TYPE_GROUP) continue;
    if (f->real_containing_oneof()) continue;
    if (!all && f->has_presence()) continue;  // proto3 `optional` keeps its absence
    if (HasField(L, table, f)) continue;
    lua_pushlstring(L, f->name().data(), f->name().size());
    PushDefault(L, state, f);
    lua_rawset(L, table);
  }
}

void PushDefaultsTable(lua_State* L, State& state, const gp::Descriptor* d, int cache) {
  lua_pushlstring(L, d->full_name().data(), d->full_name().size());
  if (lua_rawget(L, cache) == LUA_TTABLE) return;
  lua_pop(L, 1);
  lua_newtable(L);
  FillDefaults(L, state, d, lua_gettop(L), true);
  lua_pushlstring(L, d->full_name().data(), d->full_name().size());
  lua_pushvalue(L, -2);
  lua_rawset(L, cache);
}

void ApplyDefaults(lua_State* L, State& state, const gp::Descriptor* type, int table, int cache) {
  table = lua_absindex(L, table);
  cache = lua_absindex(L, cache);
  Apply(L, state, type, table, cache, 0, state.options.decodeDefaultMessage);
}

}  // namespace lua::pb
