// Running a new version of a required module in place, on a real Lua state.
#include "game/luahost/lua_module_reload.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "lua/binding/lua_env.h"
#include "lua/binding/lua_ref.h"

namespace {

using Brackenly::ModuleReloadResult;
using Brackenly::ReloadLuaModule;
using Outcome = ModuleReloadResult::Outcome;

// The leading @ tells Lua that the chunk name is a file name, so error messages start with the
// path and line that the failure tests search for.
constexpr const char* kChunk = "@Assets/GameMain/Lua/Base/Counter.lua.bytes";

// A counter module: its count is state, its step is code.
constexpr const char* kCounterV1 = R"(
local M = { count = 0, settings = { step = 1 } }
local function Add(n) M.count = M.count + n end
function M.Tick() Add(M.settings.step) end
function M.Version() return 1 end
return M
)";

// Has a real Lua state whose require reads module text from a map instead of from disk. New
// versions are handed straight to Reload and do not pass through the map, so the loader keeps
// giving the old text unless a test changes the entry.
class ModuleReloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Env.AddLoader([this](const std::string& name) -> std::optional<std::string_view> {
      auto it = m_Sources.find(name);
      // An empty result means that this loader does not have the module.
      if (it == m_Sources.end()) return std::nullopt;
      // The view points into the map's own string, so the entry must not change while the chunk is
      // being loaded.
      return std::string_view(it->second);
    }, [](const std::string& name) { return "Assets/GameMain/Lua/" + name + ".lua.bytes"; });
  }
  void Run(const std::string& code) { m_Env.DoString(code, "test"); }
  // A global of the state as a number (or -1).
  double Number(const char* expression) {
    // The expression goes through a global so that C++ can read it back. Callers turn a comparison
    // into a number with "and 1 or 0", because the result is read as a double.
    Run(std::string("__probe = ") + expression);
    return m_Env.Global().Get<double>("__probe").value_or(-1);
  }
  ModuleReloadResult Reload(const std::string& source) {
    // The name has to be the one given to require, since that is how the loaded module is found.
    return ReloadLuaModule(m_Env.State(), "Base/Counter", source, kChunk);
  }

  lua::LuaEnv m_Env;
  std::map<std::string, std::string> m_Sources{{"Base/Counter", kCounterV1}};
};

// A holder of the table sees the new code at once; the count it built up
// stays, and the new functions' `M` is the table holders have.
TEST_F(ModuleReloadTest, HoldersSeeNewCodeAndTheStateStays) {
  Run("Counter = require('Base/Counter'); Counter.Tick(); Counter.Tick(); local tick = Counter.Tick; Held = Counter");
  ASSERT_EQ(Number("Counter.count"), 2);
  const ModuleReloadResult result = Reload(R"(
local M = { count = 0, settings = { step = 1 }, label = "new field" }
local function Add(n) M.count = M.count + 10 * n end
function M.Tick() Add(M.settings.step) end
function M.Version() return 2 end
return M
)");
  ASSERT_EQ(result.outcome, Outcome::Patched) << result.message;
  // Tick and Version are counted. Add is a local of the chunk, not a field of the table, and comes
  // along only as an upvalue of the new Tick.
  EXPECT_EQ(result.functions, 2);
  EXPECT_EQ(Number("Held.Version()"), 2);
  Run("Held.Tick()");
  // The old count of 2 plus 10 * 1 from the new Add gives 12. Had the new functions kept the fresh
  // table as their M, the live count would still be 2.
  EXPECT_EQ(Number("Counter.count"), 12) << "state kept, new step applied to the live table";
  EXPECT_EQ(Number("require('Base/Counter') == Held and 1 or 0"), 1) << "require still gives the same table";
  EXPECT_EQ(Number("Counter.label == 'new field' and 1 or 0"), 1) << "fields new to the version are added";
}

TEST_F(ModuleReloadTest, NestedTablesMergeAndTheMigrateHookRuns) {
  // A step of 5 and one tick leave count at 5, values that differ from the defaults in the new
  // source, so kept and overwritten data can be told apart.
  Run("Counter = require('Base/Counter'); Counter.settings.step = 5; Counter.Tick()");
  const ModuleReloadResult result = Reload(R"(
local M = { count = 0, settings = { step = 1, Describe = function(s) return s.step * 100 end } }
function M.Tick() M.count = M.count + M.settings.step end
function M.__migrate(live, fresh)
  MigratedFrom, FreshCount = live.count, fresh.count
  live.count = live.count * 2
end
return M
)");
  ASSERT_EQ(result.outcome, Outcome::Patched) << result.message;
  EXPECT_TRUE(result.message.empty()) << result.message;
  EXPECT_EQ(Number("MigratedFrom"), 5);
  // The hook receives the fresh table with its own initial count, not one already filled from the
  // live table.
  EXPECT_EQ(Number("FreshCount"), 0);
  // The kept count of 5, doubled by the hook.
  EXPECT_EQ(Number("Counter.count"), 10);
  // The live step of 5 wins over the new default of 1, and the added function returns 5 * 100.
  EXPECT_EQ(Number("Counter.settings:Describe()"), 500) << "nested functions replaced, nested data kept";
}

// Nothing changes when the new version does not load or run; the error
// names the asset and line.
TEST_F(ModuleReloadTest, ABrokenVersionLeavesTheOldCode) {
  struct Case {
    const char* what;
    const char* source;
    const char* location;
  } cases[] = {
      {"syntax error", "local M = {}\nfunction M.Tick( M.count = 1 end\nreturn M\n", "Counter.lua.bytes:2:"},
      {"error while it runs", "local M = {}\n\nerror('refused')\nreturn M\n", "Counter.lua.bytes:3: refused"},
      {"bytecode", "\x1bLua", "precompiled bytecode is refused"},
  };
  Run("Counter = require('Base/Counter'); Counter.Tick()");
  for (const auto& c : cases) {
    const ModuleReloadResult result = Reload(c.source);
    EXPECT_EQ(result.outcome, Outcome::Failed) << c.what;
    EXPECT_NE(result.message.find(c.location), std::string::npos) << c.what << ": " << result.message;
    // Ticking after each failure shows that the old functions still run on the old table.
    Run("Counter.Tick()");
    EXPECT_EQ(Number("Counter.Version()"), 1) << c.what;
  }
  // One tick before the loop and one after each of the three failures.
  EXPECT_EQ(Number("Counter.count"), 4);
}

TEST_F(ModuleReloadTest, AMigrateHookErrorIsReportedAndTheReloadStays) {
  Run("Counter = require('Base/Counter')");
  const ModuleReloadResult result =
      Reload("local M = {}\nfunction M.Version() return 3 end\nfunction M.__migrate() error('cannot migrate') end\n"
             "return M\n");
  // The hook runs after the new functions are in place, so its error ends up in the message and
  // does not undo the patch: Version already returns 3.
  EXPECT_EQ(result.outcome, Outcome::Patched);
  EXPECT_NE(result.message.find("Counter.lua.bytes:3: cannot migrate"), std::string::npos) << result.message;
  EXPECT_EQ(Number("Counter.Version()"), 3);
}

TEST_F(ModuleReloadTest, ModulesNeverRequiredOrWithoutATable) {
  // Nothing has required the module yet, so there is no live table to patch and the outcome is
  // NotLoaded.
  EXPECT_EQ(Reload(kCounterV1).outcome, Outcome::NotLoaded);
  // Changes what the loader gives before the first require, so the module loads as a chunk that
  // only sets a global and returns nothing.
  m_Sources["Base/Counter"] = "Greeting = 'v1'";
  Run("require('Base/Counter')");
  const ModuleReloadResult result = Reload("Greeting = 'v2'");
  // With no table to merge into, the new chunk is simply run, which is why the global changes, and
  // the message explains why nothing was patched.
  EXPECT_EQ(result.outcome, Outcome::Replaced);
  EXPECT_NE(result.message.find("returns no table"), std::string::npos) << result.message;
  EXPECT_EQ(Number("Greeting == 'v2' and 1 or 0"), 1);
}

}  // namespace
