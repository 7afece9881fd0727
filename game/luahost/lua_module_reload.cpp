/*
 * Swaps new code into a module that scripts already hold. ReloadLuaModule compiles and runs the
 * source first, so an error returns before any merging starts. When both versions are distinct
 * tables, Merge copies the functions over and records which new table stands for which live one;
 * Repoint then uses that record to rewrite upvalues, so it has to come second. In the remaining
 * cases the new value is stored in package.loaded.
 */
#include "game/luahost/lua_module_reload.h"

#include <lua.hpp>

#include <cstring>

#include "lua/binding/lua_env.h"
#include "lua/binding/lua_ref.h"
#include "lua/binding/lua_stack.h"

namespace Brackenly {
namespace {

// The module's own table is depth 0, so tables up to 16 levels below it are merged; a deeper one
// keeps its live value whole.
constexpr int kMaxTableDepth = 16;
constexpr int kMaxClosureDepth = 64;

std::string TopMessage(lua_State* L) {
  const char* msg = lua_tostring(L, -1);
  return msg ? msg : "(error object is not a string)";
}

// Merges a module's new table into its live one. Every index is absolute.
class Patcher {
 public:
  // Both tables stay on the stack while the patcher is in use, because the other methods reach
  // them by these indexes.
  Patcher(lua_State* L, std::string chunkName) : m_L(L), m_Chunk(std::move(chunkName)) {
    lua_newtable(L);
    m_Map = lua_gettop(L);  // new table -> live table
    lua_newtable(L);
    m_Installed = lua_gettop(L);  // the functions put into live tables
  }

  // The pair is recorded before the fields are walked, which ends cycles: with `M.__index = M`,
  // the new M is already mapped when its own field comes up, so the live `__index` stays. The two
  // tables must differ, since fields are added to `live` while lua_next walks `fresh`.
  void Merge(int live, int fresh, int depth) {
    lua_State* L = m_L;
    lua_pushvalue(L, fresh);
    lua_pushvalue(L, live);
    lua_rawset(L, m_Map);
    lua_pushnil(L);
    while (lua_next(L, fresh) != 0) {
      const int value = lua_gettop(L);
      const int key = value - 1;
      if (lua_type(L, value) == LUA_TFUNCTION) {
        lua_pushvalue(L, key);
        lua_pushvalue(L, value);
        lua_rawset(L, live);
        lua_pushvalue(L, value);
        lua_rawseti(L, m_Installed, static_cast<lua_Integer>(lua_rawlen(L, m_Installed)) + 1);
        ++m_Functions;
      } else {
        lua_pushvalue(L, key);
        lua_rawget(L, live);
        const int old = lua_gettop(L);
        // Only nil counts as missing: a live `false` is kept, while a field the scripts had set to
        // nil comes back.
        if (lua_isnil(L, old)) {  // a field new to this version
          lua_pushvalue(L, key);
          lua_pushvalue(L, value);
          lua_rawset(L, live);
        } else if (lua_type(L, value) == LUA_TTABLE && lua_type(L, old) == LUA_TTABLE && !lua_rawequal(L, old, value) &&
                   depth < kMaxTableDepth && !Mapped(value)) {
          Merge(old, value, depth + 1);
        }  // any other field keeps its live value: that is the module's state
      }
      // Drops the value and anything above it, leaving the key on top where lua_next expects it.
      lua_settop(L, key);
    }
  }

  // Points the upvalues of the installed functions (and of the new version's
  // closures they reach) that hold a new table at its live counterpart, so
  // `local M = {}` inside the new code means the table holders have.
  void Repoint() {
    lua_State* L = m_L;
    lua_newtable(L);
    const int visited = lua_gettop(L);
    const auto count = static_cast<lua_Integer>(lua_rawlen(L, m_Installed));
    for (lua_Integer i = 1; i <= count; ++i) {
      lua_rawgeti(L, m_Installed, i);
      RepointFunction(lua_gettop(L), visited, 0);
      lua_pop(L, 1);
    }
    lua_pop(L, 1);
  }

  int Functions() const { return m_Functions; }

 private:
  bool Mapped(int table) {
    lua_pushvalue(m_L, table);
    lua_rawget(m_L, m_Map);
    const bool mapped = !lua_isnil(m_L, -1);
    lua_pop(m_L, 1);
    return mapped;
  }

  // `function` must be an absolute index, as the stack grows during the walk. A function is marked
  // visited before its upvalues are followed, so a local function that refers to itself does not
  // recurse forever.
  void RepointFunction(int function, int visited, int depth) {
    lua_State* L = m_L;
    if (lua_iscfunction(L, function) || depth > kMaxClosureDepth) return;
    lua_pushvalue(L, function);
    lua_rawget(L, visited);
    const bool seen = !lua_isnil(L, -1);
    lua_pop(L, 1);
    if (seen) return;
    lua_pushvalue(L, function);
    lua_pushboolean(L, 1);
    lua_rawset(L, visited);
    lua_Debug info;
    lua_pushvalue(L, function);
    // The ">" makes lua_getinfo pop the function it inspects, hence the extra copy pushed above.
    lua_getinfo(L, ">S", &info);
    if (!info.source || m_Chunk != info.source) return;  // another module's function: not ours to touch
    for (int i = 1;; ++i) {
      const char* name = lua_getupvalue(L, function, i);
      if (!name) break;
      const int value = lua_gettop(L);
      if (lua_type(L, value) == LUA_TTABLE) {
        lua_pushvalue(L, value);
        lua_rawget(L, m_Map);
        if (!lua_isnil(L, -1)) {
          // Closures that share this upvalue all see the change, so one write can serve several
          // functions.
          lua_setupvalue(L, function, i);
        } else {
          lua_pop(L, 1);
        }
      } else if (lua_type(L, value) == LUA_TFUNCTION) {
        RepointFunction(value, visited, depth + 1);
      }
      lua_settop(L, value - 1);
    }
  }

  lua_State* m_L;
  std::string m_Chunk;
  int m_Map = 0;
  int m_Installed = 0;
  int m_Functions = 0;
};

}  // namespace

ModuleReloadResult ReloadLuaModule(lua_State* L, const std::string& moduleName, std::string_view source,
                                   const std::string& chunkName) {
  ModuleReloadResult result;
  lua::StackRestore restore(L);
  luaL_checkstack(L, 32, "module reload");
  lua_getfield(L, LUA_REGISTRYINDEX, LUA_LOADED_TABLE);
  const int loaded = lua_gettop(L);
  lua_getfield(L, loaded, moduleName.c_str());
  const int live = lua_gettop(L);
  // Returns before compiling, so the source of a module that is not loaded is never run here.
  if (lua_isnil(L, live)) return result;

  lua_pushcfunction(L, &lua::MessageHandler);
  const int handler = lua_gettop(L);
  if (lua::LoadText(L, source, chunkName.c_str()) != LUA_OK) {
    result.outcome = ModuleReloadResult::Outcome::Failed;
    result.message = TopMessage(L);
    return result;
  }
  lua_pushstring(L, moduleName.c_str());  // the arguments `require` gives a module chunk
  lua_pushstring(L, moduleName.c_str());
  if (lua_pcall(L, 2, 1, handler) != LUA_OK) {
    result.outcome = ModuleReloadResult::Outcome::Failed;
    result.message = TopMessage(L);
    return result;
  }
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    lua_pushboolean(L, 1);  // what `require` stores for a module that returns nothing
  }
  const int fresh = lua_gettop(L);

  if (lua_type(L, live) == LUA_TTABLE && lua_type(L, fresh) == LUA_TTABLE && !lua_rawequal(L, live, fresh)) {
    Patcher patcher(L, chunkName);
    patcher.Merge(live, fresh, 0);
    patcher.Repoint();
    result.outcome = ModuleReloadResult::Outcome::Patched;
    result.functions = patcher.Functions();
    // Looked up after the merge, so a hook defined by the new version is the one that runs; the
    // raw read keeps a metatable's `__index` from supplying one.
    lua_pushstring(L, kMigrateHook);
    lua_rawget(L, live);
    if (lua_type(L, -1) == LUA_TFUNCTION) {
      lua_pushvalue(L, live);
      lua_pushvalue(L, fresh);
      if (lua_pcall(L, 2, 0, handler) != LUA_OK) {
        result.message = std::string("its ") + kMigrateHook + " hook raised an error (the new code stays): " +
                         TopMessage(L);
      }
    }
    return result;
  }

  result.outcome = ModuleReloadResult::Outcome::Replaced;
  if (lua_type(L, live) == LUA_TTABLE) {
    result.message = std::string("it returned a ") + luaL_typename(L, fresh) +
                     " instead of its table: scripts that required it earlier keep the old table";
  } else if (lua_type(L, fresh) == LUA_TTABLE) {
    result.message = "it returns a table now: scripts that required it earlier keep the old value";
  } else {
    result.message = "it returns no table, so only what it defines again (its globals) is new; functions it handed "
                     "out earlier keep the old code";
  }
  // Needed only on this path: a patched module's live table is already the value in
  // package.loaded.
  lua_pushvalue(L, fresh);
  lua_setfield(L, loaded, moduleName.c_str());
  return result;
}

}  // namespace Brackenly
