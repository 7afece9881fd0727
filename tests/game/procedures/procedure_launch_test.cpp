// The launch procedure: language, variant, quality and sound settings, and
// the one-frame hand-over to the splash.
#include <gmock/gmock.h>

#include <optional>

#include "engine/core/quality_settings.h"
#include "framework/core/app_environment.h"
#include "framework/setting/setting_store.h"
#include "game/entry/constant.h"
#include "game/procedures/procedure_launch.h"
#include "game/procedures/procedure_preload.h"
#include "game/procedures/procedure_check_version.h"
#include "game/procedures/procedure_splash.h"
#include "game/sound/sound_extension.h"
#include "tests/game/procedures/procedures_fixture.h"

namespace Brackenly::test {
namespace {

using framework::Language;

// Each test boots the game with a chosen device language, editor language, resource mode and
// stored settings, then steps frames and checks what the launch procedure made of them. `Settings`
// wraps JSON members into a complete settings document; an empty body gives one with no entries.
// Effects are checked twice where it matters: in the running components, and in a second store
// loaded from the persistent folder, so that a value changed only in memory does not count as
// saved. One `Step` is enough for the launch itself, and the last tests step further to see which
// procedure follows.
std::string Settings(const std::string& body) {
  return R"({"Format": "BrackenlySettings", "Version": 1, "Settings": {)" + body + "}}";
}

// The store as the next run reads it from disk.
framework::SettingStore Reload(const std::filesystem::path& persistent) {
  // Built apart from the running game's store, so only what has reached the disk is visible here.
  framework::SettingStore store(persistent);
  store.Load();
  return store;
}

float SoundExtensionVolume(const char* group) { return SoundExtension::GetVolume(*GameEntry::Sound(), group); }
bool SoundExtensionMuted(const char* group) { return SoundExtension::IsMuted(*GameEntry::Sound(), group); }

using ProcedureLaunchTest = ProceduresTest;

TEST_F(ProcedureLaunchTest, LanguageTable) {
  // A stored value that names a language wins over the device, and one that does not is passed
  // over: "99" on a German device gives German and stays stored. If the chosen language is
  // unsupported, English is used and written to the store. That holds for a stored choice too:
  // PortuguesePortugal on a Japanese device gives English, not Japanese.
  struct Case {
    const char* name;
    std::string stored;                     // settings body
    const char* device;
    Language expected;
    std::optional<std::string> storedAfter;  // "Setting.Language" afterwards, nullopt = absent
  } cases[] = {
      {"unsupported stored language", R"("Setting.Language": "PortuguesePortugal")", "Japanese", Language::English,
       "English"},
      {"wrong case, supported device", R"("Setting.Language": "english")", "Japanese", Language::Japanese, "english"},
      {"wrong case, unsupported device", R"("Setting.Language": "english")", "PortuguesePortugal", Language::English,
       "English"},
      {"stored number", R"("Setting.Language": "39")", "English", Language::Russian, "39"},
      {"stored number out of range", R"("Setting.Language": "99")", "German", Language::German, "99"},
      {"device language only", "", "Japanese", Language::Japanese, std::nullopt},
      {"unsupported device, nothing stored", "", "Arabic", Language::English, "English"},
      {"stored name beats the device", R"("Setting.Language": "ChineseTraditional")", "English",
       Language::ChineseTraditional, "ChineseTraditional"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case needs its own world and settings. The first pass undoes the framework's `SetUp`,
    // and the last world is left to its `TearDown`.
    TearDown();
    SetUp();
    Boot({.EditorResourceMode = true, .DeviceLanguage = c.device, .StoredSettings = Settings(c.stored)});
    Step();
    EXPECT_EQ(GameEntry::Localization()->GetLanguage(), c.expected);
    framework::SettingStore after = Reload(PersistentPath());
    // An absent key and a stored text are different results: a supported device language is used
    // without being saved.
    if (c.storedAfter) {
      EXPECT_EQ(after.GetString(Constant::Setting::Language), *c.storedAfter);
    } else {
      EXPECT_FALSE(after.HasSetting(Constant::Setting::Language));
    }
  }
}

TEST_F(ProcedureLaunchTest, VariantFollowsTheLanguageOutsideEditorMode) {
  // Japanese has no variant of its own in this table and shares "zh-cn" with ChineseSimplified.
  struct Case {
    const char* device;
    const char* variant;
  } cases[] = {{"Japanese", "zh-cn"}, {"ChineseTraditional", "zh-tw"}, {"English", "en-us"}, {"ChineseSimplified", "zh-cn"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    TearDown();
    SetUp();
    Boot({.EditorResourceMode = false, .DeviceLanguage = c.device, .StoredSettings = ""});
    Step();
    EXPECT_EQ(GameEntry::Resource()->CurrentVariant(), c.variant);
    // Choosing a variant from the device language must not save that language as if the player had
    // picked it.
    EXPECT_FALSE(Reload(PersistentPath()).HasSetting(Constant::Setting::Language));
  }
}

TEST_F(ProcedureLaunchTest, EditorLanguageLeavesStoreAndVariantAlone) {
  // The stored language is an unsupported one on purpose: without the editor language the launch
  // would replace it with English, as the table test shows, so an unchanged value proves that the
  // store was not touched.
  Boot({.EditorResourceMode = true,
        .EditorLanguage = static_cast<int>(Language::French),
        .DeviceLanguage = "Japanese",
        .StoredSettings = Settings(R"("Setting.Language": "PortuguesePortugal")")});
  Step();
  EXPECT_EQ(GameEntry::Localization()->GetLanguage(), Language::French);
  EXPECT_EQ(Reload(PersistentPath()).GetString(Constant::Setting::Language), "PortuguesePortugal");
  EXPECT_EQ(GameEntry::Resource()->CurrentVariant(), "");
}

TEST_F(ProcedureLaunchTest, SoundDefaultsAreAppliedAndWrittenBack) {
  Boot();
  Step();
  framework::SettingStore after = Reload(PersistentPath());
  // Presence is checked first, since the launch has to write the defaults out even though no sound
  // setting was given to it.
  for (const char* key : {Constant::Setting::MusicMuted, Constant::Setting::SoundMuted, Constant::Setting::UISoundMuted,
                          Constant::Setting::MusicVolume, Constant::Setting::SoundVolume,
                          Constant::Setting::UISoundVolume}) {
    EXPECT_TRUE(after.HasSetting(key)) << key;
  }
  // The fallbacks here and below are the opposite of what is expected (-1 for a volume, true for
  // muted), so a missing key fails instead of passing by accident.
  EXPECT_FLOAT_EQ(after.GetFloat(Constant::Setting::MusicVolume, -1), 0.8F);
  EXPECT_FLOAT_EQ(after.GetFloat(Constant::Setting::SoundVolume, -1), 1.0F);
  EXPECT_FLOAT_EQ(after.GetFloat(Constant::Setting::UISoundVolume, -1), 1.0F);
  EXPECT_FALSE(after.GetBool(Constant::Setting::MusicMuted, true));
  EXPECT_FALSE(after.GetBool(Constant::Setting::UISoundMuted, true));
  EXPECT_FLOAT_EQ(SoundExtensionVolume("Music"), 0.8F);
}

TEST_F(ProcedureLaunchTest, StoredSoundAndQualitySettingsAreApplied) {
  Boot({.StoredSettings = Settings(
            R"("Setting.MusicMuted": true, "Setting.SoundVolume": 0.25, "Setting.QualityLevel": 2)")});
  Step();
  EXPECT_TRUE(SoundExtensionMuted("Music"));
  // Only music was stored as muted; the Sound group keeps its default, which shows that the
  // settings are applied group by group.
  EXPECT_FALSE(SoundExtensionMuted("Sound"));
  EXPECT_FLOAT_EQ(SoundExtensionVolume("Sound"), 0.25F);
  EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), 2);
  EXPECT_TRUE(Reload(PersistentPath()).GetBool(Constant::Setting::MusicMuted, false));
}

TEST_F(ProcedureLaunchTest, QualityDefaultsToFantastic) {
  // The quality level is reached through static functions and does not belong to the world, so it
  // is set to another value first. Otherwise a level left by an earlier test could satisfy the
  // check.
  engine::QualitySettings::SetQualityLevel(0);
  Boot();
  Step();
  EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), static_cast<int>(QualityLevelType::Fantastic));
}

TEST_F(ProcedureLaunchTest, LastsOneFrameThenSplashGoesToPreloadInEditorMode) {
  Boot();
  Step();
  // The launch has already handed over by the end of the first frame, and the splash takes the
  // second.
  EXPECT_TRUE(In<ProcedureSplash>());
  EXPECT_TRUE(GameEntry::Localization()->HasRawString("Dialog.ConfirmButton"));  // built-in dictionary
  Step();
  EXPECT_TRUE(In<ProcedurePreload>());
}

TEST_F(ProcedureLaunchTest, PackageModeOnALooseAssetRootStopsTheGameNamingTheMissingList) {
  Boot({.EditorResourceMode = false, .StoredSettings = "", .ResourceMode = 1});
  // Three frames leave room to move on, yet the game must still be in the splash: the missing list
  // stops it there.
  Step(3);
  EXPECT_TRUE(In<ProcedureSplash>());
  // Has to be an assertion that ends the test, because the next line dereferences the optional.
  ASSERT_TRUE(framework::AppEnvironment::FatalError());
  EXPECT_THAT(*framework::AppEnvironment::FatalError(), ::testing::HasSubstr("version.list"));
}

TEST_F(ProcedureLaunchTest, UpdatableModeGoesToTheVersionCheckWhichNeedsTheBuildInformation) {
  Boot({.EditorResourceMode = false, .StoredSettings = "", .ResourceMode = 2});
  Step(3);
  // Unlike package mode, the next procedure is entered before the error is raised, so both the
  // state and the message are checked.
  EXPECT_TRUE(In<ProcedureCheckVersion>());
  ASSERT_TRUE(framework::AppEnvironment::FatalError());
  EXPECT_THAT(*framework::AppEnvironment::FatalError(), ::testing::HasSubstr("m_BuildInfoTextAsset"));
}

}  // namespace
}  // namespace Brackenly::test
