// Runs a new version of an already required Lua module in place: the table
// that earlier `require` calls returned gets the new functions and keeps its
// data, so every holder sees the new code with the old state.
#pragma once

#include <string>
#include <string_view>

struct lua_State;

namespace Brackenly {

struct ModuleReloadResult {
  enum class Outcome {
    NotLoaded,  // never required: the new version counts at the first require
    Patched,    // the module's table has the new functions, its data kept
    Replaced,   // the module returns no table (or its kind changed): the new value is in package.loaded
    Failed,     // the new version did not load or run; the old one stays
  };
  Outcome outcome = Outcome::NotLoaded;
  // Failed: the error with its location (and traceback); otherwise a note
  // for the log, or empty.
  std::string message;
  int functions = 0;  // functions installed (Patched)
};

// The optional hook of a module table, called after its new functions are in
// place as `module.__migrate(live, fresh)`: `live` is the table holders have
// (new functions, old data), `fresh` the table the new version built.
inline constexpr const char* kMigrateHook = "__migrate";

// Loads `source` as chunk `chunkName` ("@<asset name>"), runs it as `require`
// would and merges the result into package.loaded[moduleName]:
// - both tables: every function of the new table replaces the old one's
//   field, nested tables are merged the same way, other fields keep their
//   values and fields new to this version are added; the new functions'
//   references to the new tables are pointed at the live ones; then the
//   migrate hook runs (an error in it is reported in `message`, the reload
//   stays);
// - otherwise the new value replaces the old one.
// Nothing changes when loading or running fails.
ModuleReloadResult ReloadLuaModule(lua_State* L, const std::string& moduleName, std::string_view source,
                                   const std::string& chunkName);

}  // namespace Brackenly
