// The optional bounds of the game's Lua environment, from Lua.
#include "game/luahost/lua_limits.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "lua/binding/binding.h"

namespace Brackenly {
namespace {

using ::testing::HasSubstr;

std::string ErrorOf(lua::LuaEnv& env, const std::string& code) {
  try {
    env.DoString(code, "=limits");
  } catch (const lua::LuaError& e) {
    return e.what();
  }
  return "(no error)";
}

TEST(LuaLimitsTest, AnAllocationPastTheLimitFailsInTheScriptAndTheHostGoesOn) {
  lua::LuaEnv env;
  LuaLimits limits(env.State(), std::size_t{16} << 20, 0);
  EXPECT_THAT(ErrorOf(env, "local t = {} for i = 1, 1e8 do t[i] = ('x'):rep(64) .. i end"),
              HasSubstr("not enough memory"));
  // What the failed script held is collected; ordinary work goes on.
  env.DoString("collectgarbage(); small = {} for i = 1, 1000 do small[i] = i end", "=after");
  EXPECT_EQ(env.Global().Get<int>("small_count").value_or(0), 0);
  env.DoString("small_count = #small", "=count");
  EXPECT_EQ(env.Global().Get<int>("small_count"), 1000);
  EXPECT_LT(limits.UsedBytes(), std::size_t{16} << 20);
  // A callback hitting the limit is logged by the host, which goes on.
  env.DoString("function Hog() local s = ('y'):rep(32 << 20) end", "=hog");
  EXPECT_FALSE(env.Global().GetFunction("Hog").Call());
}

TEST(LuaLimitsTest, TheWatchdogStopsARunawayScriptAndTheNextOneRunsAgain) {
  lua::LuaEnv env;
  LuaLimits limits(env.State(), 0, 0.2);
  EXPECT_THAT(ErrorOf(env, "while true do end"), HasSubstr("the watchdog stopped it"));
  // inside a coroutine too: threads inherit the hook
  EXPECT_THAT(ErrorOf(env, "assert(coroutine.wrap(function() while true do end end)())"),
              HasSubstr("the watchdog stopped it"));
  limits.Restart();
  env.DoString("n = 0 for i = 1, 1000 do n = n + i end", "=fine");
  EXPECT_EQ(env.Global().Get<int>("n"), 500500);
}

}  // namespace
}  // namespace Brackenly
