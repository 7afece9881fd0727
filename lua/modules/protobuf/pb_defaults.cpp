// Default values: the defaults table of a type and what new message tables
// get, as the options ask.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <string>

#include "lua/modules/protobuf/pb_state.h"

namespace lua::pb {
namespace {

// Turns schema defaults into Lua values and adds them to message tables. PushDefault picks the
// value of one field: the type's zero for a proto3 owner, otherwise the default text parsed by
// PushExplicit. PushDefaultsTable gathers such values in a table cached by type name in the
// kDefaults slot. Fill, reached through FillNew, writes missing keys into a message table or
// attaches that cached table as its metatable. FillNew makes the stack indices absolute first,
// because Fill pushes while it works.
bool IsScalar(const Field& f) { return !f.repeated && f.type != kMessage && f.type != kGroup; }

// A field that gets a default: singular scalar or enum, outside oneofs,
// without presence (a filled proto3 `optional` would read as set).
bool Defaultable(const Field& f) { return IsScalar(f) && f.oneof < 0 && !f.presence && f.type != kTypeNone; }

// Undoes protoc's C escapes of a bytes default.
std::string Unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 == s.size()) {
      out.push_back(s[i]);
      continue;
    }
    const char c = s[++i];
    if (c >= '0' && c <= '7') {
      // Takes up to three octal digits, so \101 gives 1*64 + 0*8 + 1 = 65, the letter A.
      int v = 0;
      for (int n = 0; n < 3 && i < s.size() && s[i] >= '0' && s[i] <= '7'; ++n, ++i) v = v * 8 + (s[i] - '0');
      // The digit loop ends one past the last digit and the outer loop adds one more; without this
      // step the next character would be lost.
      --i;
      out.push_back(static_cast<char>(v));
    } else if (c == 'x' && i + 1 < s.size()) {
      out.push_back(static_cast<char>(std::strtol(s.substr(i + 1, 2).c_str(), nullptr, 16)));
      i += std::min<size_t>(2, s.size() - i - 1);
    } else {
      const char* const kFrom = "ntr\\'\"?abfv";
      const char* const kTo = "\n\t\r\\'\"?\a\b\f\v";
      // The two strings run in parallel: the position in kFrom picks the result in kTo, and an
      // unlisted character stands for itself.
      const char* at = std::strchr(kFrom, c);
      out.push_back(at ? kTo[at - kFrom] : c);
    }
  }
  return out;
}

// Returns false with nothing pushed when the text does not parse, so the caller has just its key
// to drop.
bool PushExplicit(lua_State* L, const State& state, const Field& f) {
  const std::string& text = f.defaultText;
  const char* s = text.c_str();
  char* end = nullptr;
  // The integer branches detect overflow through errno, which strtoll and strtoull leave untouched
  // on success.
  errno = 0;
  switch (f.type) {
    case kBool:
      if (text != "true" && text != "false") return false;
      lua_pushboolean(L, text == "true");
      return true;
    case kFloat:
    case kDouble: {
      const double d = std::strtod(s, &end);
      if (end == s || *end) return false;
      lua_pushnumber(L, d);
      return true;
    }
    case kString: lua_pushlstring(L, text.data(), text.size()); return true;
    case kBytes: {
      const std::string bytes = Unescape(text);
      lua_pushlstring(L, bytes.data(), bytes.size());
      return true;
    }
    case kEnum: {
      const Type* e = state.schema.Sub(f);
      const EnumValue* v = e ? e->FindValue(text) : nullptr;
      if (state.options.enumAsValue && v) {
        lua_pushinteger(L, v->number);
      } else {
        lua_pushlstring(L, text.data(), text.size());
      }
      return true;
    }
    case kUInt32: case kUInt64: case kFixed32: case kFixed64: {
      // strtoull accepts a minus sign and wraps, so "-1" would come out as 18446744073709551615.
      if (text.empty() || text[0] == '-') return false;
      const unsigned long long u = std::strtoull(s, &end, 10);
      if (end == s || *end || errno) return false;
      PushInteger(L, state, static_cast<int64_t>(u), true);
      return true;
    }
    default: {
      const long long v = std::strtoll(s, &end, 10);
      if (end == s || *end || errno) return false;
      PushInteger(L, state, v, false);
      return true;
    }
  }
}

}  // namespace

void PushZero(lua_State* L, const State& state, const Field& f) {
  switch (f.type) {
    case kBool: lua_pushboolean(L, 0); break;
    case kFloat: case kDouble: lua_pushnumber(L, 0); break;
    case kString: case kBytes: lua_pushliteral(L, ""); break;
    case kEnum: PushEnum(L, state, state.schema.Sub(f), 0); break;
    default: lua_pushinteger(L, 0); break;
  }
}

namespace {

// The lookup is raw: a value reachable only through the metatable that Fill sets first does not
// count as present.
bool HasKey(lua_State* L, const State& state, int names, int table, const Field& f) {
  PushFieldName(L, state, names, f);
  const bool has = lua_rawget(L, table) != LUA_TNIL;
  lua_pop(L, 1);
  return has;
}

void Fill(lua_State* L, State& state, int stateIdx, int names, const Type& type, int table, const Type** path,
          int depth) {
  luaL_checkstack(L, 8, "protobuf defaults");
  const Options& o = state.options;
  // Auto copies defaults for proto3 types alone, while Use copies them whatever the syntax.
  const bool copy = o.defaults == Options::Defaults::Use || (o.defaults == Options::Defaults::Auto && type.proto3);
  const bool meta = o.defaults == Options::Defaults::Metatable;
  const bool arrays = o.decodeDefaultArray || ((copy || meta) && type.proto3);
  if (meta) {
    PushDefaultsTable(L, state, stateIdx, type);
    lua_setmetatable(L, table);
  }
  path[depth] = &type;
  for (const Field& f : type.fields) {
    const Type* sub = state.schema.Sub(f);
    if ((f.type == kMessage || f.type == kGroup || f.type == kEnum) && !sub) continue;
    if (copy && Defaultable(f) && !HasKey(L, state, names, table, f)) {
      PushFieldName(L, state, names, f);
      if (PushDefault(L, state, type, f)) {
        lua_rawset(L, table);
      } else {
        // PushDefault pushed nothing, so the field name is what remains; a proto2 field without an
        // explicit default stays absent.
        lua_pop(L, 1);
      }
    } else if (arrays && f.repeated && !HasKey(L, state, names, table, f)) {
      PushFieldName(L, state, names, f);
      lua_newtable(L);
      MarkContainer(L, state, stateIdx, f.type == kMessage && sub->isMap ? "*map" : "*array");
      lua_rawset(L, table);
    } else if (o.decodeDefaultMessage && !f.repeated && (f.type == kMessage || f.type == kGroup) && f.oneof < 0 &&
               depth < kMaxDepth && !HasKey(L, state, names, table, f)) {
      // A recursive type gets one level of itself, so the tables stay finite.
      int seen = 0;
      // For a type T with a field of type T: at depth 0 the path is [T], seen is 1 and the field
      // is filled; at depth 1 the path is [T, T], seen is 2 and the field is left out.
      for (int i = 0; i <= depth; ++i) seen += path[i] == sub ? 1 : 0;
      if (seen > 1) continue;
      PushFieldName(L, state, names, f);
      lua_newtable(L);
      Fill(L, state, stateIdx, names, *sub, lua_gettop(L), path, depth + 1);
      lua_rawset(L, table);
    }
  }
}

}  // namespace

// A false result means nothing was pushed. Oneof membership and presence are not looked at here;
// Fill and PushDefaultsTable test Defaultable before calling.
bool PushDefault(lua_State* L, const State& state, const Type& owner, const Field& f) {
  if (!IsScalar(f) || f.type == kTypeNone) return false;
  if (!owner.proto3) return f.hasDefault && PushExplicit(L, state, f);
  PushZero(L, state, f);
  return true;
}

void PushDefaultsTable(lua_State* L, State& state, int stateIdx, const Type& type) {
  PushSlot(L, stateIdx, State::kDefaults);
  lua_pushlstring(L, type.name.data(), type.name.size());
  // Anything but a table counts as not cached, so storing nil under the name makes the next call
  // build the table anew.
  if (lua_rawget(L, -2) == LUA_TTABLE) {
    lua_remove(L, -2);
    return;
  }
  lua_pop(L, 1);
  lua_newtable(L);
  const int t = lua_gettop(L);
  for (const Field& f : type.fields) {
    if (!Defaultable(f)) continue;
    if ((f.type == kEnum) && !state.schema.Sub(f)) continue;
    lua_pushlstring(L, f.name.data(), f.name.size());
    if (PushDefault(L, state, type, f)) {
      lua_rawset(L, t);
    } else {
      lua_pop(L, 1);
    }
  }
  // The table is its own __index, so it can serve directly as a metatable.
  lua_pushvalue(L, t);
  lua_setfield(L, t, "__index");
  lua_pushlstring(L, type.name.data(), type.name.size());
  lua_pushvalue(L, t);
  // The stack holds slot, table, name, table, which puts the slot at -4.
  lua_rawset(L, -4);
  lua_remove(L, -2);
}

void FillNew(lua_State* L, State& state, int stateIdx, const Type& type, int table) {
  // Both indices may be relative, so they are resolved before PushSlot moves the top.
  stateIdx = lua_absindex(L, stateIdx);
  table = lua_absindex(L, table);
  PushSlot(L, stateIdx, State::kNames);
  const int names = lua_gettop(L);
  FillNew(L, state, stateIdx, names, type, table);
  lua_remove(L, names);
}

void FillNew(lua_State* L, State& state, int stateIdx, int namesIdx, const Type& type, int table) {
  // Holds one entry for each depth from 0 to kMaxDepth; Fill descends only while depth is below
  // kMaxDepth.
  const Type* path[kMaxDepth + 1];
  Fill(L, state, lua_absindex(L, stateIdx), lua_absindex(L, namesIdx), type, lua_absindex(L, table), path, 0);
}

}  // namespace lua::pb
