// The Lua environment: state set-up, hardened loading, loaders and chunks.
#include "lua/binding/lua_env.h"

#include <cstring>
#include <exception>

#include "engine/core/log.h"
#include "lua/binding/callback_errors.h"
#include "lua/binding/lua_invoke.h"

namespace lua {
namespace {

// Creates a Lua state in which chunk loading is held to source text, and runs the host's chunks in
// it. The constructor opens the standard libraries first, then swaps the loading globals for
// text-mode versions and trims package.searchers down to the preload entry. AddLoader appends
// closures over HostSearcher, which asks the host for a module's bytes and compiles them through
// LoadText, the same gate DoString uses. Operations that need the state get it from RequireState,
// so they throw once Dispose has closed it.
int Panic(lua_State* L) {
  const char* msg = lua_tostring(L, -1);
  engine::LogError("Lua panic (unprotected error): {}", msg ? msg : "(error object is not a string)");
  return 0;  // Lua aborts
}

// load(chunk [, name [, mode [, env]]]) with the mode forced to "t".
int TextOnlyLoad(lua_State* L) {
  // Taken before anything is pushed, so gettop minus n at the end counts just the results of the
  // inner call, however many there are.
  const int n = lua_gettop(L);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_pushvalue(L, 1);
  if (n >= 2) lua_pushvalue(L, 2); else lua_pushnil(L);
  lua_pushliteral(L, "t");
  int nargs = 3;
  // An env is forwarded only when the caller gave one, because load tells an absent argument from
  // nil: absent keeps the globals, while an explicit nil becomes the chunk's _ENV.
  if (n >= 4) {
    lua_pushvalue(L, 4);
    nargs = 4;
  }
  lua_call(L, nargs, LUA_MULTRET);
  return lua_gettop(L) - n;
}

// loadfile([filename [, mode [, env]]]) with the mode forced to "t".
int TextOnlyLoadfile(lua_State* L) {
  const int n = lua_gettop(L);
  lua_pushvalue(L, lua_upvalueindex(1));
  if (n >= 1) lua_pushvalue(L, 1); else lua_pushnil(L);
  lua_pushliteral(L, "t");
  int nargs = 2;
  // The caller's mode at index 2 is dropped; env is index 3 here and, as in TextOnlyLoad, must
  // stay absent if it was not given.
  if (n >= 3) {
    lua_pushvalue(L, 3);
    nargs = 3;
  }
  lua_call(L, nargs, LUA_MULTRET);
  return lua_gettop(L) - n;
}

int TextOnlyDofile(lua_State* L) {
  const char* fname = luaL_optstring(L, 1, nullptr);
  // Leaves exactly one slot, padded with nil if need be, so the chunk lands at index 2 and its
  // results number gettop - 1.
  lua_settop(L, 1);
  if (luaL_loadfilex(L, fname, "t") != LUA_OK) return lua_error(L);
  lua_call(L, 0, LUA_MULTRET);
  return lua_gettop(L) - 1;
}

// package.searchers entry for one host loader (upvalue 1: the loader, a
// LuaEnv::Loader*; upvalue 2: its asset namer, a LuaEnv::AssetNamer*).
int HostSearcher(lua_State* L) {
  auto* loader = static_cast<LuaEnv::Loader*>(lua_touserdata(L, lua_upvalueindex(1)));
  auto* namer = static_cast<LuaEnv::AssetNamer*>(lua_touserdata(L, lua_upvalueindex(2)));
  size_t len = 0;
  const char* name = luaL_checklstring(L, 1, &len);
  std::optional<std::string_view> bytes;
  std::string assetName;
  // The flag lets lua_error run after the catch block has ended and the exception object is gone.
  bool failed = false;
  try {
    const std::string moduleName(name, len);
    if (namer && *namer) assetName = (*namer)(moduleName);
    bytes = (*loader)(moduleName);
  } catch (const std::exception& e) {
    PushHostError(L, e);
    failed = true;
  }
  if (failed) return lua_error(L);
  // A string in place of a loader function makes require go on to the next searcher; the text
  // shows up only if they all fail.
  if (!bytes) {
    if (assetName.empty()) {
      lua_pushfstring(L, "no host module '%s'", name);
    } else {
      lua_pushfstring(L, "no host module '%s' (no asset '%s')", name, assetName.c_str());
    }
    return 1;
  }
  // The "@" marks the name as a file name: "@ui/menu.lua" appears in messages as ui/menu.lua:3:
  // and not as [string "..."].
  const std::string chunkName = "@" + (assetName.empty() ? std::string(name, len) : assetName);
  if (LoadText(L, *bytes, chunkName.c_str()) != LUA_OK) {
    // Raising ends the require at once, so a module that was found but does not compile is not
    // looked for in later loaders.
    return luaL_error(L, "error loading module '%s':\n\t%s", name, lua_tostring(L, -1));
  }
  lua_pushvalue(L, 1);  // second argument of the module chunk, as Lua's own searchers do
  return 2;
}

int IsValid(lua_State* L) {
  if (lua_isnoneornil(L, 1)) {
    lua_pushboolean(L, 0);
    return 1;
  }
  const BoxHeader* h = ToBox(L, 1);
  // Values that are not boxes, and boxes of a kind other than Weak, stay valid; a weak box must
  // both lock and report IsAlive.
  bool valid = true;
  if (h && h->kind == BoxKind::Weak) {
    const auto* box = reinterpret_cast<const WeakBox*>(h);
    auto locked = box->ref.lock();
    valid = locked && locked->IsAlive();
  }
  lua_pushboolean(L, valid ? 1 : 0);
  return 1;
}

// With keepOriginal the current global becomes upvalue 1 of fn, so it has to be read before the
// name is overwritten.
void ReplaceGlobal(lua_State* L, const char* name, lua_CFunction fn, bool keepOriginal) {
  if (keepOriginal) {
    lua_getglobal(L, name);
    lua_pushcclosure(L, fn, 1);
  } else {
    lua_pushcfunction(L, fn);
  }
  lua_setglobal(L, name);
}

}  // namespace

int LoadText(lua_State* L, std::string_view source, const char* chunkName) {
  // The emptiness test guards front(); an empty source goes on to compile as a chunk that does
  // nothing.
  if (!source.empty() && source.front() == LUA_SIGNATURE[0]) {
    lua_pushfstring(L, "Failed to load chunk '%s': precompiled bytecode is refused; only Lua source text is accepted.",
                    chunkName);
    return LUA_ERRSYNTAX;
  }
  return luaL_loadbufferx(L, source.data(), source.size(), chunkName, "t");
}

LuaEnv::LuaEnv() : m_Handle(std::make_shared<StateHandle>()) {
  m_L = luaL_newstate();
  if (!m_L) throw std::runtime_error("Failed to create the Lua environment: out of memory.");
  lua_atpanic(m_L, &Panic);
  m_Handle->L = m_L;
  // The pointer also goes into the state's extra space, which Lua copies from the main thread into
  // each new coroutine, so it can be reached from any of them.
  m_Bindings = std::make_unique<Bindings>(m_L, m_Handle);
  *static_cast<Bindings**>(lua_getextraspace(m_L)) = m_Bindings.get();
  BRK_LUA_STACK_CHECK(m_L, 0);
  luaL_openlibs(m_L);

  ReplaceGlobal(m_L, "load", &TextOnlyLoad, true);
  ReplaceGlobal(m_L, "loadfile", &TextOnlyLoadfile, true);
  ReplaceGlobal(m_L, "dofile", &TextOnlyDofile, false);

  // Keep only package.preload among the searchers: the file searchers would
  // accept bytecode and native libraries from the working folder.
  lua_getglobal(m_L, "package");
  lua_getfield(m_L, -1, "searchers");
  // Clearing from the top down leaves no holes: the four standard searchers shrink to one, and
  // AddLoader's length + 1 then yields 2.
  for (lua_Integer i = static_cast<lua_Integer>(lua_rawlen(m_L, -1)); i > 1; --i) {
    lua_pushnil(m_L);
    lua_rawseti(m_L, -2, i);
  }
  lua_pop(m_L, 1);
  lua_pushnil(m_L);
  lua_setfield(m_L, -2, "loadlib");
  lua_pop(m_L, 1);

  lua_newtable(m_L);
  lua_setglobal(m_L, "Brackenly");
  lua_newtable(m_L);
  lua_pushcfunction(m_L, &IsValid);
  lua_setfield(m_L, -2, "IsValid");
  lua_setglobal(m_L, "Engine");
}

LuaEnv::~LuaEnv() { Dispose(); }

void LuaEnv::Dispose() {
  if (!m_L) return;
  lua_State* L = m_L;
  // Mark first: references released by finalizers during close do nothing.
  m_Handle->L = nullptr;
  m_L = nullptr;
  // Finalizers can still run in here, and the state holds raw pointers to the bindings and
  // loaders, so those are destroyed only afterwards.
  lua_close(L);
  m_Bindings.reset();
  m_Loaders.clear();
  FlushCallbackErrors();  // repeats of this environment's callbacks are told now
}

Bindings& LuaEnv::GetBindings() const {
  if (!m_Bindings) throw std::logic_error("The Lua environment is disposed.");
  return *m_Bindings;
}

lua_State* LuaEnv::RequireState(const char* operation) const {
  if (!m_L) throw LuaError(std::string("Failed to ") + operation + ": the Lua environment is disposed.");
  return m_L;
}

void LuaEnv::AddLoader(Loader loader, AssetNamer assetName) {
  lua_State* L = RequireState("add a loader");
  BRK_LUA_STACK_CHECK(L, 0);
  // Each HostLoader has its own allocation, so the addresses given to the closure below survive
  // growth of the vector.
  m_Loaders.push_back(std::make_unique<HostLoader>(HostLoader{std::move(loader), std::move(assetName)}));
  lua_getglobal(L, "package");
  lua_getfield(L, -1, "searchers");
  lua_pushlightuserdata(L, &m_Loaders.back()->load);
  lua_pushlightuserdata(L, &m_Loaders.back()->assetName);
  lua_pushcclosure(L, &HostSearcher, 2);
  lua_rawseti(L, -2, static_cast<lua_Integer>(lua_rawlen(L, -2)) + 1);
  lua_pop(L, 2);
}

void LuaEnv::AddBuiltin(const std::string& name, lua_CFunction opener) {
  lua_State* L = RequireState("register a built-in module");
  BRK_LUA_STACK_CHECK(L, 0);
  // This is the table behind package.preload, read by the one searcher the constructor keeps at
  // index 1, hence built-ins win over host loaders.
  luaL_getsubtable(L, LUA_REGISTRYINDEX, LUA_PRELOAD_TABLE);
  lua_pushcfunction(L, opener);
  lua_setfield(L, -2, name.c_str());
  lua_pop(L, 1);
}

void LuaEnv::DoString(std::string_view source, const std::string& chunkName, const LuaTable* env) {
  lua_State* L = RequireState("run a chunk");
  StackRestore restore(L);
  // The handler sits below the chunk because lua_pcall removes the chunk but needs the handler's
  // index to stay valid.
  lua_pushcfunction(L, &MessageHandler);
  const int handler = lua_gettop(L);
  if (LoadText(L, source, chunkName.c_str()) != LUA_OK) throw LuaError(lua_tostring(L, -1));
  if (env && env->IsValid()) {
    env->Push(L);
    // Upvalue 1 of a loaded chunk is its _ENV. lua_setupvalue pops the value only on success, so
    // the failure path pops it to leave the chunk on top for lua_pcall.
    if (!lua_setupvalue(L, -2, 1)) lua_pop(L, 1);
  }
  if (lua_pcall(L, 0, 0, handler) != LUA_OK) {
    const char* msg = lua_tostring(L, -1);
    throw LuaError(msg ? msg : "(error object is not a string)");
  }
}

LuaTable LuaEnv::NewTable() {
  lua_State* L = RequireState("create a table");
  lua_newtable(L);
  LuaTable t(L, -1);
  lua_pop(L, 1);
  return t;
}

LuaTable LuaEnv::Global() {
  lua_State* L = RequireState("read the global table");
  lua_pushglobaltable(L);
  LuaTable t(L, -1);
  lua_pop(L, 1);
  return t;
}

void LuaEnv::Tick() {
  // After Dispose this does nothing, where the other operations throw. Finalizers that fall due
  // run before the call returns.
  if (m_L) lua_gc(m_L, LUA_GCCOLLECT);
}

}  // namespace lua
