// The player-prefs store driven from Lua: records with zero bytes, later
// runs over the same persistent folder, errors the scripts see, damaged and
// busy containers, and the schema reads in both resource modes.
#include "game/playerprefs/lua_player_prefs_helper.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "framework/core/exception.h"
#include "framework/filesystem/file_system_manager.h"
#include "tests/game/playerprefs/prefs_fixture.h"

namespace Brackenly::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Scripts run through `Run` work on the global `prefs`, and the C++ side then compares what they
// left behind with the helper, the log and the container on disk. Errors come back as text: `Eval`
// wraps a call in `errorOf`, so a test can match the full message a script would catch. A test
// that needs a second run of the game calls `Restart`, which drops the Lua state but leaves the
// persistent folder, so whatever is read afterwards came from disk. The schema, scratch-buffer and
// sound tests use the same helper without opening the container.
constexpr const char* kFileSystem = R"({ "type": "FileSystemComponent" })";

class LuaPlayerPrefsHelperTest : public ScriptServicesTest {
 protected:
  fs::path StorePath() const { return m_Root.Path() / "persistent" / "PlayerPrefs_PB_2048.dat"; }
  // Fetched anew on every call, because `Restart` replaces the world and a pointer kept from
  // before it would refer to the old helper.
  LuaPlayerPrefsHelper* Helper() { return GameEntry::LuaMgr()->GetLuaPlayerPrefsHelper(); }
  // A later run of the game: a new world over the same persistent folder.
  void Restart(const std::string& managers = kFileSystem, bool editorResourceMode = true) {
    // Tears down and sets up by hand inside one test; the framework's own `SetUp` before and
    // `TearDown` after the test keep the calls paired.
    TearDown();
    SetUp();
    BootServices(managers, editorResourceMode);
  }
};

// The raw literal hands the backslashes to Lua, which turns them into bytes; a plain C++ literal
// would end at its first zero. The value has 8 + 3000 * 2 + 1 = 6009 bytes, more than one
// 4096-byte block, with zeros at the start, in the middle and at the end.
constexpr const char* kSaved = R"(saved = "\0pb\0\1\2\0\0" .. string.rep("\255\0", 3000) .. "\0")";

TEST_F(LuaPlayerPrefsHelperTest, RecordsKeepEveryByteAndOutliveTheRun) {
  BootServices(kFileSystem);
  Run(kSaved);
  Run(R"(
    prefs:Initialize(4, 16)
    assert(prefs:LoadData("role") == nil, "a record never saved")
    prefs:SaveData("role", saved)
    local loaded = prefs:LoadData("role")
    assert(#loaded == #saved and loaded == saved, "exactly the saved bytes")
    prefs:SaveData("role", "\0short")            -- a replace, shorter than before
    assert(prefs:LoadData("role") == "\0short")
    prefs:DestroySaveData("role")
    assert(prefs:LoadData("role") == nil, "destroyed")
    prefs:DestroySaveData("role")                -- nothing left: no error
    prefs:SaveData("family", saved)
    prefs:SaveData("empty", "")
  )");
  EXPECT_EQ(Helper()->FilePath(), StorePath().generic_string());
  EXPECT_EQ(Helper()->FileName(), "PlayerPrefs_PB_2048.dat");
  ASSERT_TRUE(fs::is_regular_file(StorePath()));

  // Capacities given later do not change the container: 4 files as created.
  Restart();
  // The new world has a new Lua state, so the expected value has to be defined again before the
  // stored record can be compared with it.
  Run(kSaved);
  Run(R"(
    prefs:Initialize(1, 1)
    assert(prefs:LoadData("family") == saved and prefs:LoadData("empty") == "" and prefs:LoadData("role") == nil)
    prefs:SaveData("third", "3")
    prefs:SaveData("fourth", "4")
  )");
  // The container keeps the limit of 4 from its creation, although this run asked for 1. The four
  // files are family, empty, third and fourth: the destroyed role gave its place back, and the
  // empty record still counts as one.
  EXPECT_EQ(Helper()->OpenFileSystem()->MaxFileCount(), 4);
  EXPECT_EQ(Helper()->OpenFileSystem()->FileCount(), 4);
  Run("prefs:Initialize(4, 16) assert(prefs:LoadData('third') == '3')");  // again in the same run: same container
  // Repeated `Initialize` calls in one run must not open further containers.
  EXPECT_EQ(GameEntry::FileSystem()->Count(), 1);
}

// Walks the store through its states in order: never initialized, closed by a failed `Initialize`,
// open and full, shut down, open again. Each closed state must give its own reason in the message.
TEST_F(LuaPlayerPrefsHelperTest, RecordOperationsFailClearlyWhenClosedOrFull) {
  BootServices(kFileSystem);
  struct Case {
    const char* call;
    const char* message;
  };
  // Each `call` is an argument list for `errorOf`, which passes it on to `pcall`. The method is
  // therefore named with a dot and `prefs` follows as the explicit self.
  const Case beforeInitialize[] = {
      {R"(prefs.SaveData, prefs, "slot", "x")",
       "LuaPlayerPrefsHelper.SaveData of record 'slot' failed: Initialize has not run."},
      {R"(prefs.LoadData, prefs, "slot")", "LuaPlayerPrefsHelper.LoadData of record 'slot' failed: Initialize has not run."},
      {R"(prefs.DestroySaveData, prefs, "slot")",
       "LuaPlayerPrefsHelper.DestroySaveData of record 'slot' failed: Initialize has not run."},
  };
  for (const Case& c : beforeInitialize) EXPECT_EQ(Eval(std::string("errorOf(") + c.call + ")"), c.message) << c.call;

  const std::string path = StorePath().generic_string();
  const std::string badCapacity =
      "Invalid capacity 0 files, 5 blocks for file system '" + path + "'; expected positive counts.";
  EXPECT_EQ(Eval("errorOf(prefs.Initialize, prefs, 0, 5)"), badCapacity);
  // A failed `Initialize` is remembered, and later record calls repeat its reason. The sentence
  // ends in a single period: the cut and the added one give the text of `badCapacity` again.
  EXPECT_EQ(Eval(R"(errorOf(prefs.LoadData, prefs, "slot"))"),
            "LuaPlayerPrefsHelper.LoadData of record 'slot' failed: the store '" + path + "' is closed: " +
                badCapacity.substr(0, badCapacity.size() - 1) + ".");

  // Fills both limits at once: "first" takes one block, and 4096 bytes fill exactly the other.
  Run(R"(
    prefs:Initialize(2, 2)
    prefs:SaveData("a", "first")
    prefs:SaveData("b", string.rep("b", 4096))
  )");
  EXPECT_EQ(Eval(R"(errorOf(prefs.SaveData, prefs, "c", "x"))"),
            "Failed to write file 'c' of file system '" + path + "': it would hold 3 files, more than its limit of 2.");
  // 4097 bytes need two blocks, which with the one held by b makes 3 against the limit of 2. The
  // file count would still fit, so this refusal comes from the blocks.
  EXPECT_THAT(Eval(R"(errorOf(prefs.SaveData, prefs, "a", string.rep("a", 4097)))"),
              AllOf(StartsWith("Failed to write file 'a' of file system '" + path + "'"), HasSubstr("limit of 2")));
  EXPECT_THAT(Eval(R"(errorOf(prefs.SaveData, prefs, "", "x"))"), HasSubstr(path));
  Run(R"(assert(prefs:LoadData("a") == "first", "a refused replace keeps the old record"))");

  Run("prefs:Shutdown()");
  // After a deliberate shutdown there is no failure to quote, so the message gives the general
  // reason instead.
  EXPECT_EQ(Eval(R"(errorOf(prefs.LoadData, prefs, "a"))"),
            "LuaPlayerPrefsHelper.LoadData of record 'a' failed: the store '" + path +
                "' is closed (shut down, or its file-system manager is gone).");
  Run(R"(prefs:Initialize(2, 2) assert(prefs:LoadData("a") == "first"))");  // open again after a shutdown
}

TEST_F(LuaPlayerPrefsHelperTest, WithoutAFileSystemManagerTheStoreStaysClosed) {
  BootServices("");
  framework::test::LogCapture log;
  // A missing manager is reported in the log here; the script gets an error at its first record
  // call, checked below.
  Run("prefs:Initialize(4, 16)");
  EXPECT_TRUE(log.Contains({"no file-system component is registered", "PlayerPrefs_PB_2048.dat"}));
  EXPECT_EQ(Eval(R"(errorOf(prefs.SaveData, prefs, "slot", "x"))"),
            "LuaPlayerPrefsHelper.SaveData of record 'slot' failed: the store '" + StorePath().generic_string() +
                "' is closed: no file-system component is registered.");
  EXPECT_FALSE(fs::exists(StorePath()));
}

TEST_F(LuaPlayerPrefsHelperTest, DamagedContainerIsKeptAsideAndTheGameGoesOnWithAnEmptyStore) {
  // The explicit length keeps the zero bytes: 15 characters of text, the three escaped bytes and
  // the literal's closing zero make 19. With the 5000 bytes of filling the file has 5019.
  const std::string garbage = std::string("not a container\0\1\2", 19) + std::string(5000, 'x');
  // The file has to be there before `Initialize`, which would otherwise create a new container.
  framework::test::WriteFile(StorePath(), garbage);
  BootServices(kFileSystem);
  framework::test::LogCapture log;
  Run(R"(
    prefs:Initialize(4, 16)
    assert(prefs:LoadData("role") == nil)
    prefs:SaveData("role", "\0new")
  )");
  EXPECT_TRUE(log.Contains({"player-prefs store '" + StorePath().generic_string() + "' is damaged", ".corrupt-"}))
      << (log.Lines().empty() ? "" : log.Lines().front());
  int keptAside = 0;
  for (const auto& entry : fs::directory_iterator(StorePath().parent_path())) {
    // `rfind` with position 0 can match only at the start of the name, so this skips everything
    // but the files set aside. The new container lies in the same folder and is skipped too, as
    // its name lacks the suffix.
    if (entry.path().filename().string().rfind("PlayerPrefs_PB_2048.dat.corrupt-", 0) != 0) continue;
    ++keptAside;
    EXPECT_EQ(framework::test::ReadFile(entry.path()), garbage) << "kept exactly as it was";
  }
  EXPECT_EQ(keptAside, 1);

  // Shows that the replacement is a proper container on disk and not just a store that works for
  // the rest of the run.
  Restart();
  Run(R"(prefs:Initialize(4, 16) assert(prefs:LoadData("role") == "\0new"))");
}

TEST_F(LuaPlayerPrefsHelperTest, BusyContainerIsLeftAloneAndTheReasonReachesTheScript) {
  BootServices(kFileSystem);
  Run(R"(prefs:Initialize(4, 16) prefs:SaveData("role", "kept"))");
  // The second manager must get the file first, so the game's own container is closed by a restart
  // and `Initialize` is not called until the other one holds it.
  Restart();
  framework::FileSystemManager other;  // another opener holds the file
  other.LoadFileSystem(StorePath(), framework::FileSystemAccess::ReadWrite);
  framework::test::LogCapture log;
  Run("prefs:Initialize(4, 16)");
  EXPECT_TRUE(log.Contains({"stays closed", StorePath().generic_string()}));
  EXPECT_THAT(Eval(R"(errorOf(prefs.LoadData, prefs, "role"))"),
              AllOf(StartsWith("LuaPlayerPrefsHelper.LoadData of record 'role' failed: the store '" +
                               StorePath().generic_string() + "' is closed: "),
                    HasSubstr("use")));
  // Once the file is free, a new `Initialize` in the same run is enough. Finding "kept" shows that
  // a busy file was not mistaken for a damaged one and replaced.
  other.Shutdown();
  Run(R"(prefs:Initialize(4, 16) assert(prefs:LoadData("role") == "kept"))");
}

TEST_F(LuaPlayerPrefsHelperTest, SchemasAreReadInEditorAndPackedMode) {
  // 8 + 1500 + 3 = 1511 bytes with zeros inside; the "end" after the long run of zeros exposes a
  // read that stops early.
  const std::string schema = std::string("\x0a\x04Role\0\x12", 8) + std::string(1500, '\0') + "end";
  const fs::path assets = AssetRoot() / "Assets/GameMain/Lua/PlayerPrefs/Protocol";
  framework::test::WriteFile(assets / "Role.pb.bytes", schema);
  framework::test::WriteFile(assets / "Tiny.pb.bytes", "0123456789");
  framework::test::WriteFile(assets / "Empty.pb.bytes", "");
  BootServices(kFileSystem, /*editorResourceMode=*/true);
  Run(R"(role = prefs:LoadBinaryFromFileSystemToLua("Role"))");
  EXPECT_EQ(Global<std::string>("role"), schema);
  Run(R"(assert(prefs:LoadBinaryFromFileSystemToLua("Missing") == nil))");
  EXPECT_EQ(Helper()->CachedBytesSize(), 0U) << "editor mode reads the file, not the buffer";

  Restart(kFileSystem, /*editorResourceMode=*/false);
  struct Step {
    const char* name;
    std::size_t length;  // 0: nil
    std::size_t buffer;  // capacity afterwards
  };
  // The order matters, since the buffer only grows: 10 bytes need 1024, 1511 need 2048, and the
  // second Tiny keeps 2048. That second Tiny must still give 10 bytes, without the rest of Role
  // that was read before it. An empty file gives nil just as a missing one does.
  const Step steps[] = {{"Tiny", 10, 1024}, {"Role", schema.size(), 2048}, {"Tiny", 10, 2048},
                        {"Empty", 0, 2048},  {"Missing", 0, 2048}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    Run(std::string("loaded = prefs:LoadBinaryFromFileSystemToLua('") + step.name + "')");
    if (step.length == 0) {
      EXPECT_FALSE(Global<std::string>("loaded").has_value());
    } else {
      const std::optional<std::string> loaded = Global<std::string>("loaded");
      ASSERT_TRUE(loaded.has_value());
      EXPECT_EQ(loaded->size(), step.length);
      EXPECT_EQ(*loaded, step.length == 10 ? std::string("0123456789") : schema);
    }
    EXPECT_EQ(Helper()->CachedBytesSize(), step.buffer);
  }
}

TEST_F(LuaPlayerPrefsHelperTest, ScratchBufferGrowsInKilobyteSteps) {
  BootServices(kFileSystem);
  LuaPlayerPrefsHelper& helper = *Helper();
  // The refused call must leave the buffer unallocated, which the first step below confirms with a
  // capacity of 0.
  EXPECT_THAT([&] { helper.EnsureCachedBytesSize(-1); },
              ::testing::ThrowsMessage<framework::FrameworkException>("PlayerPrefs Ensure size is invalid."));
  // Capacities are rounded up to multiples of 1024: 1024 still fits the first step, 1025 moves on
  // to 2048, and a later request for 10 does not shrink it.
  const std::pair<int, std::size_t> steps[] = {{0, 0}, {1, 1024}, {1024, 1024}, {1025, 2048}, {10, 2048}};
  for (const auto& [ensure, capacity] : steps) {
    helper.EnsureCachedBytesSize(ensure);
    EXPECT_EQ(helper.CachedBytesSize(), capacity) << ensure;
  }
}

TEST_F(LuaPlayerPrefsHelperTest, SoundVolumesAreReadAppliedAndStored) {
  BootServices(R"({ "type": "SoundComponent", "soundGroupNames": ["Music", "Sound", "UISound"],
                    "soundGroupVolumes": [0.8, 1.0, 0.5] })");
  // Volumes are compared with a tolerance because 0.8 as a float differs slightly from Lua's
  // double 0.8.
  Run(R"(
    assert(math.abs(prefs:GetSystemSoundVolume("Music") - 0.8) < 1e-6)
    prefs:SetSystemSoundVolume("UISound", 0.25)
    assert(math.abs(prefs:GetSystemSoundVolume("UISound") - 0.25) < 1e-6)
    prefs:SetSystemSoundVolume("Voices", 0.5)   -- no such group: nothing applied or stored
    assert(prefs:GetSystemSoundVolume("Voices") == 0 and prefs:GetSystemSoundVolume("") == 0)
  )");
  framework::SettingComponent* settings = GameEntry::Setting();
  // The fallback of -1 is no valid volume, so a key that was never stored cannot pass. The same
  // change is checked in the sound group below.
  EXPECT_FLOAT_EQ(settings->GetFloat("Setting.UISoundVolume", -1.0F), 0.25F);
  EXPECT_FALSE(settings->HasSetting("Setting.VoicesVolume"));
  EXPECT_FLOAT_EQ(GameEntry::Sound()->GetSoundGroup("UISound")->GetVolume(), 0.25F);

  // Boots without a sound component: setting a volume then raises an error, unlike an unknown
  // group, which is ignored.
  Restart("");
  EXPECT_EQ(Eval(R"(errorOf(prefs.SetSystemSoundVolume, prefs, "Music", 0.5))"),
            "LuaPlayerPrefsHelper.SetSystemSoundVolume of sound group 'Music' failed: no sound component is registered.");
}

}  // namespace
}  // namespace Brackenly::test
