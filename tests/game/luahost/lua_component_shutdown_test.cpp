// Tearing the Lua host down: helpers first, then DestroyLuaFramework, then
// the environment, whichever way the host is destroyed.
#include <gmock/gmock.h>

#include "framework/core/exception.h"
#include "engine/platform/desktop_sdk.h"
#include "engine/platform/platform_services.h"
#include "game/sdk/sdk_bridge.h"
#include "tests/game/luahost/luahost_fixture.h"

namespace Brackenly::test {
namespace {

using ::testing::HasSubstr;

// DestroyLuaFramework writes to a file whether the looper still held its
// beat: the beat is referenced only by the helper and a weak table.
constexpr const char* kTracingLaunch = R"(
  probe = setmetatable({}, { __mode = "v" })
  function InitLuaFramework()
    local beat = function() end
    probe.beat = beat
    Brackenly.GameEntry.LuaMgr.GetLuaLooperHelper:LuaSetInit(beat, beat, beat)
  end
  function DestroyLuaFramework()
    collectgarbage("collect")
    collectgarbage("collect")
    local out = assert(io.open(tracePath, "w"))
    out:write(probe.beat == nil and "helpers shut down first" or "helpers still held their callbacks")
    out:close()
  end
)";

using LuaHostShutdownTest = LuaHostTest;

// The trace file gives away the order. DestroyLuaFramework collects garbage and looks at the weak
// probe: if the helper has let go of the beat by then, the entry is nil, otherwise the beat
// survives the collection. A file is used because a global would vanish with the environment
// before C++ could read it.
TEST_F(LuaHostShutdownTest, HelpersShutDownBeforeDestroyLuaFrameworkWhicheverWayTheHostGoes) {
  enum class Way { Object, ComponentOnly, World };
  for (Way way : {Way::Object, Way::ComponentOnly, Way::World}) {
    SCOPED_TRACE(static_cast<int>(way));
    // Each way gets a fresh fixture. The first TearDown closes the SetUp made by the test
    // framework, and the framework's final TearDown closes the last SetUp made here.
    TearDown();
    SetUp();
    Boot();
    WriteScript("Base/LuaLaunch", kTracingLaunch);
    // Scripts write files only in the persistent data folder.
    const std::filesystem::path trace = m_Root.Path() / "persistent/trace.txt";
    std::filesystem::create_directories(trace.parent_path());
    // A trace left from an earlier round would pass the check even if DestroyLuaFramework had not
    // run this time.
    std::filesystem::remove(trace);
    LuaComponent* host = StartHost();
    ASSERT_NE(host, nullptr);
    // Setting it after the start is soon enough, as the script reads tracePath only in
    // DestroyLuaFramework. It has to be set before the host goes, or io.open gets nil.
    GameEntry::LuaMgr()->GetLuaEnv()->Global().Set("tracePath", trace.string());
    Step();

    framework::test::LogCapture log;
    switch (way) {
      case Way::Object: World().DestroyImmediate(host->GetSceneObject()); break;
      // Only the component goes; its object and the helper child stay in the scene. The helper can
      // therefore let go of its beat only if the host shuts it down.
      case Way::ComponentOnly: World().DestroyImmediate(host); break;
      case Way::World: m_World.reset(); break;
    }
    EXPECT_EQ(framework::test::ReadFile(trace), "helpers shut down first");
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
    EXPECT_EQ(GameEntry::LuaMgr(), nullptr);
    // Way::World leaves m_World empty, so the fixture gets a new world for the TearDown that
    // follows.
    if (!m_World) m_World = std::make_unique<engine::World>();
  }
}

TEST_F(LuaHostShutdownTest, ShutdownLeavesNoEnvironmentAndCannotRestart) {
  Boot();
  WriteScript("Base/LuaLaunch", "launches = (launches or 0) + 1");
  LuaComponent* host = StartHost();
  ASSERT_NE(host, nullptr);
  LuaLooperHelper* looper = host->GetLuaLooperHelper();
  host->Shutdown();
  EXPECT_EQ(host->GetLuaEnv(), nullptr);
  // The loader table belongs to the environment and must be let go together with it.
  EXPECT_FALSE(host->GetLuaLoader().IsValid());
  host->Shutdown();  // again: nothing left to do
  // A failed start can be tried again, but a start after Shutdown stays without effect.
  host->StartUpLuaFramework();
  EXPECT_EQ(host->GetLuaEnv(), nullptr) << "the guard stays set";
  // DoString throws here instead of returning an empty table, so a caller notices that the
  // environment is gone.
  EXPECT_THAT([&] { host->DoString("Base/LuaLaunch"); },
              ::testing::ThrowsMessage<framework::FrameworkException>(HasSubstr("LuaComponent.DoString needs the Lua environment")));
  Step();  // maintenance and beats have nothing to run
  // Shutdown ends the Lua side only: the helper object is still in the scene and can still be
  // found.
  EXPECT_EQ(host->GetLuaLooperHelper(), looper);
}

TEST_F(LuaHostShutdownTest, LaunchModuleWithoutEntryFunctionsIsAccepted) {
  Boot();
  // Both entry functions are optional. A module that merely sets a global starts the host and lets
  // it go without a single log line.
  WriteScript("Base/LuaLaunch", "plain = true");
  framework::test::LogCapture log;
  LuaComponent* host = StartHost();
  ASSERT_NE(host, nullptr);
  EXPECT_TRUE(host->IsStartLuaFramework());
  World().DestroyImmediate(host->GetSceneObject());
  EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
}

TEST_F(LuaHostShutdownTest, BadDestroyLuaFrameworkIsLoggedAndTheEnvironmentStillGoes) {
  Boot();
  // A value that is not a function is not treated like an absent one: it is logged, and the
  // shutdown carries on to drop the environment.
  WriteScript("Base/LuaLaunch", "DestroyLuaFramework = 5");
  LuaComponent* host = StartHost();
  ASSERT_NE(host, nullptr);
  framework::test::LogCapture log;
  host->Shutdown();
  EXPECT_TRUE(log.Contains({"DestroyLuaFramework"}));
  EXPECT_EQ(host->GetLuaEnv(), nullptr);
}

TEST_F(LuaHostShutdownTest, FailingDestroyLuaFrameworkIsLoggedWithTraceback) {
  Boot();
  WriteScript("Base/LuaLaunch", "function DestroyLuaFramework() error('teardown broke') end");
  LuaComponent* host = StartHost();
  ASSERT_NE(host, nullptr);
  // Opened after the start, so the lines it holds come from the teardown alone.
  framework::test::LogCapture log;
  // The script error must not leave DestroyImmediate as an exception; it ends in the log, along
  // with the Lua stack.
  World().DestroyImmediate(host->GetSceneObject());
  EXPECT_TRUE(log.Contains({"teardown broke", "stack traceback"}));
}

}  // namespace
}  // namespace Brackenly::test

namespace Brackenly::test {
namespace {

// The result callback is a Lua function held by a component outside the host. It has to be let go
// before the environment it belongs to, or a later result would call into an environment that no
// longer exists.
TEST_F(LuaHostTest, ShutdownFirstClearsTheSdkBridgeCallback) {
  Boot();
  engine::DesktopSdkOptions options;
  options.persistentDataPath = m_Root.Path() / "sdk";
  auto sdk = std::make_shared<engine::DesktopSdk>(engine::Platform().Messages(), options);
  engine::Platform().SetActivity(sdk);
  // Added before InitCustomsComponents, after which GameEntry::SdkBridge finds it.
  GameEntry::CustomsObject()->AddComponent<SDKBridge>();
  GameEntry::InitCustomsComponents();
  ASSERT_NE(GameEntry::SdkBridge(), nullptr);

  WriteScript("Base/LuaLaunch", R"(
    function InitLuaFramework()
      Brackenly.GameEntry.SdkBridge:Init(function(text) lastResult = text end)
    end)");
  // InitLuaFramework runs during the start, so the callback is in place when this returns.
  LuaComponent* host = StartHost();
  ASSERT_NE(host, nullptr);
  EXPECT_TRUE(GameEntry::SdkBridge()->HasResultCallback());

  World().DestroyImmediate(host->GetSceneObject());
  EXPECT_FALSE(GameEntry::SdkBridge()->HasResultCallback());
  // A late result finds no callback and is dropped without touching the
  // disposed environment.
  engine::Platform().Messages().Post("Customs", "OnSDKCallback", "late");
  engine::Platform().Messages().DeliverPending();
  // Takes back the activity set above, which is held by the platform and not by the test's world.
  engine::Platform().SetActivity(nullptr);
}

}  // namespace
}  // namespace Brackenly::test
