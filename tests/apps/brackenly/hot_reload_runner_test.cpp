// Hot reload in a running headless game: scripts edited between frames.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <regex>
#include <string>

#include "apps/brackenly/runner.h"
#include "apps/brackenly/starter.h"
#include "game/entry/game_entry.h"
#include "game/luahost/lua_component.h"
#include "tests/framework/support/test_support.h"

namespace {

using framework::test::LogCapture;
using framework::test::TempDir;
using framework::test::WriteFile;
using ::testing::HasSubstr;
using ::testing::Not;

// Path below the asset root. The scripts require this file as Base/Counter, and the reload
// messages print that short name.
constexpr const char* kCounterAsset = "Assets/GameMain/Lua/Base/Counter.lua.bytes";

// Builds a Lua module whose beat shows both which version ran and whether the count was kept:
// after v1 has reached 5, a v2 with step 100 prints 105 if the state survives the reload and 100
// if it starts afresh.
std::string Counter(int step, const char* tag) {
  return "local M = { count = 0 }\n"
         "function M.Tick() M.count = M.count + " + std::to_string(step) + " return '" + tag + "' end\n"
         "return M\n";
}

// Counter is required once and kept in a local, while Tick is looked up on it at each beat, so an
// edit shows here without another require. The tests parse the lines printed by the beat and by
// OnReload.
constexpr const char* kLaunch = R"(
local Counter = require("Base/Counter")
function InitLuaFramework()
  Brackenly.GameEntry.LuaMgr.GetLuaLooperHelper:LuaSetInit(function()
    local tag = Counter.Tick()
    print(string.format("[beat] %s count=%d", tag, Counter.count))
  end)
end
function OnReload(name) print("[reloaded] " .. name) end
)";

// BeforeFrame asks this from early frames on, when the host may not exist yet, so a null host
// counts as not started.
bool ScriptsStarted() {
  auto* host = Brackenly::GameEntry::LuaMgr();
  return host && host->IsStartLuaFramework();
}

TEST(HotReloadRunnerTest, AnEditedModuleRunsNextFrameWithItsStateAndABrokenEditIsLogged) {
  TempDir assets;
  TempDir persistent;
  runner::WriteStarterRoot(assets.Path());
  WriteFile(assets.Path() / runner::kLaunchModuleAsset, kLaunch);
  WriteFile(assets.Path() / kCounterAsset, Counter(1, "v1"));

  runner::RunOptions options;
  options.AssetRoot = assets.Path();
  options.PersistentDataPath = persistent.Path();
  options.FixedDelta = 0.02;
  options.Frames = 400;
  options.Watch = true;
  // Zero means the scripts have not started. Both edits are timed from this frame, so the test
  // does not depend on how long start-up takes.
  int startedAt = 0;
  options.BeforeFrame = [&](long long frame) {
    if (!startedAt && ScriptsStarted()) startedAt = static_cast<int>(frame);
    if (!startedAt) return;
    // With a start at frame 20, v2 is written before frame 25 and the broken text before frame 30,
    // which leaves each version some beats of its own.
    if (frame == startedAt + 5) WriteFile(assets.Path() / kCounterAsset, Counter(100, "v2"));
    if (frame == startedAt + 10) WriteFile(assets.Path() / kCounterAsset, "local M = {\nfunction M.Tick(\nreturn M\n");
  };
  LogCapture log;
  ::testing::internal::CaptureStdout();
  const int status = runner::RunGame(options);
  fflush(stdout);
  const std::string out = ::testing::internal::GetCapturedStdout();
  ASSERT_EQ(status, runner::kExitOk) << out;
  ASSERT_GT(startedAt, 0);

  // A few v1 beats, then v2 from the very next beat on, counting on from
  // the count v1 reached.
  std::smatch match;
  // The three lines must be adjacent: the last v1 beat, the OnReload call, the first v2 beat. A
  // beat printed in between would break the match.
  ASSERT_TRUE(std::regex_search(out, match, std::regex(R"(\[beat\] v1 count=(\d+)\n\[reloaded\] Base/Counter\n)"
                                                       R"(\[beat\] v2 count=(\d+)\n)")))
      << out;
  const int before = std::stoi(match[1]);
  // Five frames, startedAt to startedAt + 4, run before the edit, so at least four beats are asked
  // for.
  EXPECT_GE(before, 4);
  EXPECT_EQ(std::stoi(match[2]), before + 100);
  EXPECT_EQ(out.find("[beat] v1 count=" + std::to_string(before + 1) + "\n"), std::string::npos);
  // The broken edit: logged with its location, v2 goes on, no second reload.
  bool logged = false;
  // The message and the location must stand on the same log line.
  for (const std::string& line : log.Lines()) {
    if (line.find("Hot reload of module 'Base/Counter' failed; the old code stays") != std::string::npos &&
        line.find("Counter.lua.bytes:2:") != std::string::npos) {
      logged = true;
    }
  }
  EXPECT_TRUE(logged) << ::testing::PrintToString(log.Lines());
  // The last beat of the run comes long after the broken edit, so its tag tells which code
  // survived.
  const std::size_t last = out.rfind("[beat] ");
  ASSERT_NE(last, std::string::npos);
  EXPECT_EQ(out.compare(last, 10, "[beat] v2 "), 0) << out.substr(last);
  // First and last position are equal when the marker occurs once, and the match above has shown
  // that it occurs.
  EXPECT_EQ(out.find("[reloaded]"), out.rfind("[reloaded]")) << "the failed reload calls no OnReload";
}

// Without --watch nothing is applied: the run keeps the code it started with.
TEST(HotReloadRunnerTest, NothingIsReloadedWithoutWatching) {
  TempDir assets;
  TempDir persistent;
  runner::WriteStarterRoot(assets.Path());
  WriteFile(assets.Path() / runner::kLaunchModuleAsset, kLaunch);
  WriteFile(assets.Path() / kCounterAsset, Counter(1, "v1"));
  runner::RunOptions options;
  options.AssetRoot = assets.Path();
  options.PersistentDataPath = persistent.Path();
  options.FixedDelta = 0.02;
  options.Frames = 300;
  bool edited = false;
  // The flag limits this to one edit, made as soon as the scripts run, so nearly all beats come
  // after it.
  options.BeforeFrame = [&](long long) {
    if (!edited && ScriptsStarted()) {
      edited = true;
      WriteFile(assets.Path() / kCounterAsset, Counter(100, "v2"));
    }
  };
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(runner::RunGame(options), runner::kExitOk);
  fflush(stdout);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_TRUE(edited);
  // Shows that beats were printed at all; without it, a run with no output would also pass the
  // check for v2.
  EXPECT_THAT(out, HasSubstr("[beat] v1 count=3\n"));
  EXPECT_THAT(out, Not(HasSubstr("v2")));
}

// What can not be reloaded is said in the log: the boot scene, and the
// template of a form that is open.
TEST(HotReloadRunnerTest, TheBootSceneAndTheTemplateOfAnOpenFormAreNamedAsNotReloaded) {
  TempDir assets;
  TempDir persistent;
  runner::WriteStarterRoot(assets.Path());  // its launch module opens form 100, HelloForm
  const std::string helloForm = "Assets/GameMain/Templates/UI/UIPanel/HelloForm.template";
  // Makes sure the later write changes an existing template instead of creating a new file.
  ASSERT_TRUE(std::filesystem::exists(assets.Path() / helloForm));
  runner::RunOptions options;
  options.AssetRoot = assets.Path();
  options.PersistentDataPath = persistent.Path();
  options.FixedDelta = 0.02;
  options.Frames = 200;
  options.Watch = true;
  int startedAt = 0;
  options.BeforeFrame = [&](long long frame) {
    if (!startedAt && ScriptsStarted()) startedAt = static_cast<int>(frame);
    if (startedAt && frame == startedAt + 10) {
      WriteFile(assets.Path() / "Boot.scene", "{}");
      // Writes back the same text: a rewritten file counts as changed even when its contents are
      // equal.
      WriteFile(assets.Path() / helloForm, framework::test::ReadFile(assets.Path() / helloForm));
    }
  };
  LogCapture log;
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(runner::RunGame(options), runner::kExitOk);
  fflush(stdout);
  ::testing::internal::GetCapturedStdout();
  std::string lines;
  for (const std::string& line : log.Lines()) lines += line + "\n";
  EXPECT_THAT(lines, HasSubstr("the boot scene 'Boot.scene' changed; it can not be reloaded in a running game"));
  EXPECT_THAT(lines, HasSubstr("the template '" + helloForm + "' of open forms (serial ids 1) changed"));
}

}  // namespace
