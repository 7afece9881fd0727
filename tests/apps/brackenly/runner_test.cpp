/*
 * Runs whole headless games through runner::RunGame and judges them by exit status, log lines,
 * printed output and values that probe components leave in static fields. Most tests write a
 * Boot.scene into a temporary asset root and start it through the fixture's Run, which also
 * registers the probes; the demo tests use the assets made by the build. Persistence is tested by
 * running twice on one data folder, so the order of the two runs matters. The demo tests need
 * BRK_BINARY_DIR, and some also BRK_SOURCE_DIR, from the environment.
 */
#include "apps/brackenly/runner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/scene/component.h"
#include "engine/scene/component_types.h"
#include "framework/core/app_environment.h"
#include "framework/resource/resource_manager.h"
#include "game/entry/game_entry.h"
#include "game/sound/sound_extension.h"
#include "tests/framework/support/test_support.h"

namespace {

using framework::test::LogCapture;
using framework::test::TempDir;
using framework::test::WriteFile;

// Counts the runs in the settings store, as a game would keep a value.
class RunCounter final : public engine::Component {
 public:
  const char* TypeName() const override { return "RunCounter"; }
  static engine::ComponentTypeInfo TypeInfo() { return engine::DescribeComponent<RunCounter>("RunCounter", {}); }
  // Static because the component lives inside RunGame, while the test reads the value after the
  // run has ended. It stays -1 if Start was never called.
  static inline int s_LastSeen = -1;

 protected:
  // Stores one more than it found: the first run sees the default 0 and stores 1, the second sees
  // 1 and stores 2.
  void Start() override {
    auto* settings = Brackenly::GameEntry::Setting();
    s_LastSeen = settings->GetInt("Test.Runs", 0);
    settings->SetInt("Test.Runs", s_LastSeen + 1);
    // Saves explicitly, so the count does not depend on what shutdown writes.
    settings->Save();
  }
};

// Sets the music volume through the sound settings and records what the
// store held before, as the options form of a game would.
class MusicVolumeProbe final : public engine::Component {
 public:
  const char* TypeName() const override { return "MusicVolumeProbe"; }
  static engine::ComponentTypeInfo TypeInfo() {
    return engine::DescribeComponent<MusicVolumeProbe>("MusicVolumeProbe", {});
  }
  // Neither run expects 0, so a Start that was never called fails the test.
  static inline float s_LastSeen = 0.0F;

 protected:
  void Start() override {
    // Has to read before SetVolume overwrites the value. The default -1 is no real volume and so
    // marks an empty store. Reading by key while writing through the sound settings also ties the
    // test to the key's name.
    s_LastSeen = Brackenly::GameEntry::Setting()->GetFloat("Setting.MusicVolume", -1.0F);
    // The sound component is dereferenced here, so a scene with this probe must also contain a
    // SoundComponent.
    Brackenly::SoundExtension::SetVolume(*Brackenly::GameEntry::Sound(), "Music", 0.5F);
  }
};

// A piece of a JSON array without brackets or a trailing comma. Each scene puts it after its
// opening bracket, and further components follow with a leading comma.
constexpr const char* kManagers = R"(
    { "type": "GameEntry" }, { "type": "BaseComponent" }, { "type": "EventComponent" },
    { "type": "ResourceComponent" }, { "type": "SettingComponent" }, { "type": "LocalizationComponent" },
    { "type": "ProcedureComponent" })";

// Each test gets its own pair of folders, while all runs within one test share them. That sharing
// lets a second run find what the first one stored.
class RunnerTest : public ::testing::Test {
 protected:
  int Run(const std::string& bootScene, long long frames = 3) {
    // An empty string leaves the asset root as it is, for tests that fill it themselves. Otherwise
    // the file is overwritten at each call.
    if (!bootScene.empty()) WriteFile(m_Assets.Path() / "Boot.scene", bootScene);
    runner::RunOptions options;
    options.AssetRoot = m_Assets.Path();
    options.PersistentDataPath = m_Persistent.Path() / "data";
    options.Frames = frames;
    options.FixedDelta = 0.02;
    // Scenes name components by their type string, so the probes must be registered before a boot
    // scene can use them.
    options.RegisterExtraTypes = [](engine::ComponentTypeRegistry& types) {
      types.Register(RunCounter::TypeInfo());
      types.Register(MusicVolumeProbe::TypeInfo());
    };
    return runner::RunGame(options);
  }
  // Both texts must be on one line, in either order; two lines holding one each do not count.
  bool Logged(const LogCapture& log, const std::string& a, const std::string& b) {
    for (const auto& line : log.Lines()) {
      if (line.find(a) != std::string::npos && line.find(b) != std::string::npos) return true;
    }
    return false;
  }

  TempDir m_Assets;
  TempDir m_Persistent;
};

// The built-in boot scene names the demo's built-in form templates; three
// frames are too few for the start-up, and the verdict says so.
TEST_F(RunnerTest, BuiltinBootSceneRuns) {
  const char* binary = std::getenv("BRK_BINARY_DIR");  // set by CTest
  ASSERT_NE(binary, nullptr);
  // Works on a copy, so the test has a root of its own and leaves the build's assets alone.
  std::filesystem::copy(std::filesystem::path(binary) / "demo/assets", m_Assets.Path(),
                        std::filesystem::copy_options::recursive);
  EXPECT_EQ(Run(""), runner::kExitStartupUnfinished);
  // Same root and data folder, but 2000 frames of 0.02 s give 40 s of game time, enough for the
  // start-up to finish.
  EXPECT_EQ(Run("", 2000), runner::kExitOk);
}

TEST_F(RunnerTest, SettingsPersistAcrossTwoRuns) {
  std::string scene = std::string(R"({"name": "Root", "components": [)") + kManagers +
                      R"(], "children": [ { "name": "Customs", "components": [ { "type": "RunCounter" } ] } ] })";
  ASSERT_EQ(Run(scene), 0);
  EXPECT_EQ(RunCounter::s_LastSeen, 0);
  ASSERT_EQ(Run(scene), 0);
  EXPECT_EQ(RunCounter::s_LastSeen, 1);
}

TEST_F(RunnerTest, MusicVolumeSetInOneRunIsReadInTheNext) {
  std::string scene = std::string(R"({"name": "Root", "components": [)") + kManagers +
                      R"(, { "type": "SoundComponent", "soundGroupNames": ["Music", "Sound", "UISound"] } ],
                      "children": [ { "name": "Customs", "components": [ { "type": "MusicVolumeProbe" } ] } ] })";
  ASSERT_EQ(Run(scene), 0);
  EXPECT_EQ(MusicVolumeProbe::s_LastSeen, -1.0F) << "nothing stored before the first run";
  ASSERT_EQ(Run(scene), 0);
  // Exact comparison works because 0.5 has an exact binary form.
  EXPECT_EQ(MusicVolumeProbe::s_LastSeen, 0.5F);
}

TEST_F(RunnerTest, MissingCustomsStopsWithFailure) {
  LogCapture log;
  // The root gets no children, so the Customs object is missing. The log line must name both it
  // and the object it was looked for under.
  std::string scene = std::string(R"({"name": "Root", "components": [)") + kManagers + R"(] })";
  EXPECT_EQ(Run(scene, 100), 1);
  EXPECT_TRUE(Logged(log, "Customs", "Root"));
}

// The cases cover an unknown type, a value of the wrong type, an unknown field, a path that leaves
// the asset root and JSON that breaks off. Where the JSON parses, the location is a path into the
// scene, such as /components/0/frameRate for that field of the first component, or just the
// field's name; a parse error gives a line instead.
TEST_F(RunnerTest, BadBootScenesFailWithFileAndLocation) {
  struct Case {
    const char* scene;
    const char* location;
  } cases[] = {
      {R"({"name": "Root", "components": [ { "type": "NoSuchComponent" } ] })", "/components/0"},
      {R"({"name": "Root", "components": [ { "type": "BaseComponent", "frameRate": "fast" } ] })", "/components/0/frameRate"},
      {R"({"name": "Root", "components": [ { "type": "BaseComponent", "noSuchField": 1 } ] })", "/components/0/noSuchField"},
      {R"({"name": "Root", "children": [ { "name": "Customs", "components": [ { "type": "BuiltinDataComponent",
          "m_BuildInfoTextAsset": "../outside.json" } ] } ] })", "m_BuildInfoTextAsset"},
      {R"({"name": )", "line 1"},
  };
  for (const auto& c : cases) {
    // A new capture for each case, so a line logged by an earlier case cannot satisfy this one.
    LogCapture log;
    EXPECT_EQ(Run(c.scene), 1) << c.scene;
    EXPECT_TRUE(Logged(log, "Boot.scene", c.location)) << c.scene;
  }
}

TEST_F(RunnerTest, UnknownProcedureIsFatal) {
  LogCapture log;
  // Customs is present here, so the run cannot fail for the reason tested in
  // MissingCustomsStopsWithFailure.
  std::string scene = R"({"name": "Root", "components": [ { "type": "GameEntry" },
      { "type": "ProcedureComponent", "availableProcedureTypeNames": ["ProcedureNowhere"],
        "entranceProcedureTypeName": "ProcedureNowhere" } ], "children": [ { "name": "Customs" } ] })";
  EXPECT_EQ(Run(scene), 1);
  EXPECT_TRUE(Logged(log, "ProcedureNowhere", "procedure"));
}

// The bundled demo as the build made it, played along its scripted path:
// start-up into Lua, the life form, and the end of the life well before the
// frame limit; the second start finds the saved record.
TEST_F(RunnerTest, DemoStartsIntoLuaAndEndsByItself) {
  const char* binary = std::getenv("BRK_BINARY_DIR");
  const char* source = std::getenv("BRK_SOURCE_DIR");
  ASSERT_TRUE(binary && source) << "run through ctest (BRK_BINARY_DIR and BRK_SOURCE_DIR name the trees)";
  runner::RunOptions options;
  options.AssetRoot = std::filesystem::path(binary) / "demo/assets";
  options.PersistentDataPath = m_Persistent.Path() / "demo";
  options.InputFile = std::filesystem::path(source) / "demo/scripted-path.input";
  // About 67 s of game time at this step, an upper limit that the demo should not need.
  options.Frames = 2000;
  options.FixedDelta = 0.0333333;
  std::string runs[2];
  // Both runs use the same options and data folder; only the saved record makes the second differ
  // from the first.
  for (std::string& out : runs) {
    LogCapture log;
    ::testing::internal::CaptureStdout();
    const int status = runner::RunGame(options);
    fflush(stdout);
    out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 0);
    // The message is built only when the check fails, and then there is a first line to show.
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
  }
  using ::testing::HasSubstr;
  EXPECT_THAT(runs[0], HasSubstr("[LuaLaunch] InitLuaFramework"));
  EXPECT_THAT(runs[0], HasSubstr("[LuaLaunch] run #1 on this device"));
  EXPECT_THAT(runs[0], HasSubstr("[LuaLaunch] title: Welcome to Brackenly!"));
  EXPECT_THAT(runs[0], HasSubstr("[LuaLaunch] data tables: 24 loaded, 0 failed"));
  EXPECT_THAT(runs[0], HasSubstr("[LuaLaunch] music 1 (main theme) started"));
  // the life's screens draw on a Lua-scripted form opened by form id
  EXPECT_THAT(runs[0], HasSubstr("[LifeForm] life form open (serial id 1, object 'LifeForm(Clone)')"));
  // Printed by the scripts, so the demo ended by its own decision and not at the frame limit.
  EXPECT_THAT(runs[0], HasSubstr("[LuaLaunch] quitting after frame"));
  EXPECT_THAT(runs[0], HasSubstr("[LuaLaunch] DestroyLuaFramework"));
  EXPECT_THAT(runs[1], HasSubstr("[LuaLaunch] run #2 on this device"));  // the record survived the restart
  EXPECT_THAT(runs[1], HasSubstr("the saved life of Mei has ended; a new one begins"));
}

// The build's demo root serves its scripts from the source tree: an edited
// script counts at the next run without a build.
TEST_F(RunnerTest, DemoRootReadsScriptsFromTheSourceTree) {
  const char* binary = std::getenv("BRK_BINARY_DIR");
  const char* source = std::getenv("BRK_SOURCE_DIR");
  ASSERT_NE(binary, nullptr);
  ASSERT_NE(source, nullptr);
  framework::ResourceManager demo(std::filesystem::path(binary) / "demo/assets");
  const std::string launch = "Assets/GameMain/Lua/Base/LuaLaunch.lua.bytes";
  // The expected path has its links resolved, so GetBinaryPath must return the real file in the
  // source tree.
  EXPECT_EQ(std::filesystem::path(demo.GetBinaryPath(launch)),
            std::filesystem::canonical(std::filesystem::path(source) / "demo/assets" / launch));
  // No Lua folder may exist in the build's root, as a copy there could go stale after an edit.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(binary) / "demo/assets/Assets/GameMain/Lua"));
}

TEST_F(RunnerTest, AssetRootMustBeAFolder) {
  runner::RunOptions options;
  // Nothing creates this folder, so RunGame has to report failure by its status.
  options.AssetRoot = m_Assets.Path() / "missing";
  options.PersistentDataPath = m_Persistent.Path();
  EXPECT_EQ(runner::RunGame(options), 1);
}

}  // namespace
