// The looper's beats as the scripts receive them.
#include <gmock/gmock.h>

#include "tests/game/luahost/luahost_fixture.h"

namespace Brackenly::test {
namespace {

// Records the last arguments and the number of calls of each beat.
constexpr const char* kRecordingLaunch = R"(
  beats = { update = 0, late = 0, fixed = 0 }
  function OnUpdate(dt, unscaled) beats.update = beats.update + 1; beats.dt = dt; beats.unscaled = unscaled end
  function OnLate() beats.late = beats.late + 1 end
  function OnFixed(step) beats.fixed = beats.fixed + 1; beats.step = step end
  function Register(update, late, fixed)
    Brackenly.GameEntry.LuaMgr.GetLuaLooperHelper:LuaSetInit(update, late, fixed)
  end
  function Counts() return string.format("%d/%d/%d", beats.update, beats.late, beats.fixed) end
  function Reset() beats.update, beats.late, beats.fixed = 0, 0, 0 end
)";

// Each test starts with a booted game and a running host whose launch script has defined the
// recording functions as Lua globals. No beat is registered at that point, so a test has to call
// Register before counts can move.
class LuaLooperHelperTest : public LuaHostTest {
 protected:
  void SetUp() override {
    // The base set-up creates the world and asset root that Boot and WriteScript use, and the
    // script has to be on disk before StartHost runs it.
    LuaHostTest::SetUp();
    Boot();
    WriteScript("Base/LuaLaunch", kRecordingLaunch);
    m_Host = StartHost();
    ASSERT_NE(m_Host, nullptr);
  }
  std::string Counts() { return *m_Host->GetLuaEnv()->Global().GetFunction("Counts").CallFor<std::string>(); }
  // Gives -1 for a field that was never set, so a beat that did not run cannot pass for one that
  // received a delta of 0.
  double Beat(const char* key) {
    auto beats = m_Host->GetLuaEnv()->Global().Get<lua::LuaTable>("beats");
    return beats->Get<double>(key).value_or(-1.0);
  }

  LuaComponent* m_Host = nullptr;
};

TEST_F(LuaLooperHelperTest, SilentUntilLuaSetInitThenEveryBeatRuns) {
  Step();
  EXPECT_EQ(Counts(), "0/0/0");
  Run("Register(OnUpdate, OnLate, OnFixed)");
  Step(0.05);  // 0.05 s at the default fixed step of 0.02 s: two fixed steps
  EXPECT_EQ(Counts(), "1/1/2");
  EXPECT_FLOAT_EQ(static_cast<float>(Beat("dt")), 0.05F);
  EXPECT_FLOAT_EQ(static_cast<float>(Beat("unscaled")), 0.05F);
  EXPECT_FLOAT_EQ(static_cast<float>(Beat("step")), 0.02F);
}

TEST_F(LuaLooperHelperTest, PausedGameGetsZeroDeltaAndRealUnscaledDelta) {
  Run("Register(OnUpdate, OnLate, OnFixed)");
  GameEntry::Base()->PauseGame();
  Step();  // the base component applies the speed to the time scale
  // Drops the counts of the step that let the pause take effect, so only the 0.04 s step is
  // measured.
  Run("Reset()");
  Step(0.04);
  EXPECT_EQ(Counts(), "1/1/0") << "no fixed step without game time";
  EXPECT_EQ(Beat("dt"), 0.0);
  EXPECT_FLOAT_EQ(static_cast<float>(Beat("unscaled")), 0.04F);
}

TEST_F(LuaLooperHelperTest, EmptyLateBeatIsSkippedWhileTheOthersRun) {
  Run("Register(OnUpdate, nil, OnFixed)");
  Step(0.02);
  Step(0.02);
  // Each step is as long as one fixed step, so two steps give two updates and two fixed beats.
  EXPECT_EQ(Counts(), "2/0/2");
}

TEST_F(LuaLooperHelperTest, LaterLuaSetInitReplacesAndShutdownSilences) {
  Run("Register(OnUpdate, OnLate, OnFixed)");
  Step(0.02);
  Run("Register(nil, OnLate, nil)");
  Step(0.02);
  // The first step counts 1/1/1 and the second adds only a late beat. A nil in the later call
  // removes the earlier function instead of keeping it.
  EXPECT_EQ(Counts(), "1/2/1");
  Run("Brackenly.GameEntry.LuaMgr.GetLuaLooperHelper:Shutdown()");
  Step(0.02);
  EXPECT_EQ(Counts(), "1/2/1");
}

TEST_F(LuaLooperHelperTest, BeatErrorsAreLoggedAndTheBeatsGoOn) {
  Run(R"(
    failures = 0
    Register(function(dt) failures = failures + 1; error("beat broke " .. failures) end, OnLate, OnFixed)
  )");
  framework::test::LogCapture log;
  Step(0.02);
  Step(0.02);
  // The function counts before it raises, so 2 shows that an error does not unregister it.
  EXPECT_EQ(*Global<int>("failures"), 2);
  // Update stays 0 because the failing function took the place of OnUpdate, the one that counts.
  // Late and fixed still run in the same steps.
  EXPECT_EQ(Counts(), "0/2/2");
  EXPECT_TRUE(log.Contains({"beat broke 1", "stack traceback"}));
  EXPECT_TRUE(log.Contains({"beat broke 2"}));
}

TEST_F(LuaLooperHelperTest, BeatsRunOnlyWhileTheHelperObjectIsActive) {
  Run("Register(OnUpdate, OnLate, OnFixed)");
  engine::SceneObject* helperObject = m_Host->GetLuaLooperHelper()->GetSceneObject();
  helperObject->SetActive(false);
  Step(0.02);
  EXPECT_EQ(Counts(), "0/0/0");
  helperObject->SetActive(true);
  Step(0.02);
  // The registration survives the inactive time without a new Register call, and the 0.02 s spent
  // inactive is not made up: one fixed beat, not two.
  EXPECT_EQ(Counts(), "1/1/1");
}

}  // namespace
}  // namespace Brackenly::test
