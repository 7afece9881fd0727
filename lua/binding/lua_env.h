// The Lua environment the host runs its scripts in.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lua/binding/lua_ref.h"
#include "lua/binding/lua_userdata.h"

namespace lua {

// One Lua 5.4 state with the standard libraries, the globals `Brackenly` and
// `Engine` (with `Engine.IsValid`), and text-only chunk loading: `load`,
// `loadfile`, `dofile` and `require` refuse precompiled bytecode, `require`
// searches only built-in modules and the host's loaders (no file or native
// library search), and `package.loadlib` is removed.
class LuaEnv {
 public:
  // Returns the module's source bytes, or nothing when the loader does not
  // have it. The bytes need only stay valid until the call returns.
  using Loader = std::function<std::optional<std::string_view>(const std::string& moduleName)>;

  LuaEnv();
  ~LuaEnv();
  LuaEnv(const LuaEnv&) = delete;
  LuaEnv& operator=(const LuaEnv&) = delete;

  // Closes the state; references into it become inert. Safe to repeat.
  void Dispose();
  bool IsDisposed() const { return m_L == nullptr; }
  // The main state, or null after Dispose.
  lua_State* State() const { return m_L; }
  Bindings& GetBindings() const;

  // The asset a module's source comes from: the module's chunk is named
  // "@" + that name, so tracebacks show it, and a module the loader does
  // not have is reported with it.
  using AssetNamer = std::function<std::string(const std::string& moduleName)>;

  // Adds a loader that `require` asks after the built-in modules, in the
  // order added. Host exceptions it throws reach the requiring script as
  // Lua errors with their exact message. Without a namer the chunk is
  // named "@" + the module name.
  void AddLoader(Loader loader, AssetNamer assetName = {});
  // Makes `require(name)` run `opener` (once; the result is cached as usual).
  void AddBuiltin(const std::string& name, lua_CFunction opener);

  // Loads `source` as text (bytecode refused) with `chunkName` and runs it,
  // with `env` as its _ENV when given. Throws LuaError with the message and
  // traceback on a load or run error.
  void DoString(std::string_view source, const std::string& chunkName, const LuaTable* env = nullptr);

  // A new empty table.
  LuaTable NewTable();
  // The global table.
  LuaTable Global();
  // The periodic maintenance step: a full garbage collection, which also
  // releases host objects that Lua no longer references.
  void Tick();

 private:
  lua_State* RequireState(const char* operation) const;

  lua_State* m_L = nullptr;
  std::shared_ptr<StateHandle> m_Handle;
  std::unique_ptr<Bindings> m_Bindings;
  struct HostLoader {
    Loader load;
    AssetNamer assetName;
  };
  std::vector<std::unique_ptr<HostLoader>> m_Loaders;  // closures point at them
};

// Loads a chunk as text only; bytecode gets a clear refusal. Returns the
// lua_load status with the chunk or the message on top.
int LoadText(lua_State* L, std::string_view source, const char* chunkName);

}  // namespace lua
