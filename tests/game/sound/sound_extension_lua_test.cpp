// The scripts' side: strings by id through Brackenly.LocalizationExtension
// from a dictionary read asynchronously, and sounds through
// Brackenly.SoundExtension with the sound component first.
#include <gtest/gtest.h>

#include "framework/localization/localization_events.h"
#include "game/entry/game_entry.h"
#include "game/luahost/host_lua_registry.h"
#include "game/sound/sound_extension.h"
#include "lua/binding/binding.h"
#include "tests/game/sound/sound_fixture.h"

namespace Brackenly::test {
namespace {

// Runs Lua scripts in a booted sound scene and checks what they leave in globals, settings and
// recorded play outcomes. The dictionary is written to disk before booting and read over some
// frames, and only then does the script ask for strings. Sounds are started from Lua but finish
// loading in later frames, so the script keeps their serial ids and C++ matches them with
// m_Outcomes afterwards.
constexpr const char* kDictionary = R"(<?xml version="1.0" encoding="UTF-8"?>
<Dictionaries>
  <Dictionary Language="English">
    <String Key="1001" Value="Hello\nΩworldΩ" />
    <String Key="1002" Value="Hi {PlayerName}!" />
  </Dictionary>
  <Dictionary Language="ChineseSimplified"><String Key="1001" Value="你好" /></Dictionary>
</Dictionaries>)";

class SoundExtensionLuaTest : public SoundSceneTest {
 protected:
  void SetUp() override {
    SoundSceneTest::SetUp();
    WriteAsset("Assets/GameMain/Localization/English/Dictionaries/Default.xml", kDictionary);
    Boot();
    RegisterHostLuaClasses(m_Env.State());
  }
  // The Lua state goes before the base teardown, so scripts and their references end while the
  // scene they point to is still there.
  void TearDown() override {
    m_Env.Dispose();
    SoundSceneTest::TearDown();
  }
  void Run(const std::string& code) { m_Env.DoString(code, "test"); }
  // Reads a global the script has set. A value that cannot be read fails under its name and yields
  // T{}, so the test goes on without dereferencing an empty optional.
  template <class T>
  T Global(const std::string& name) {
    std::optional<T> value = m_Env.Global().Get<T>(name);
    EXPECT_TRUE(value.has_value()) << name;
    return value.value_or(T{});
  }

  lua::LuaEnv m_Env;
};

TEST_F(SoundExtensionLuaTest, ScriptsFetchStringsByIdAndPlaySounds) {
  auto* localization = GameEntry::Localization();
  localization->ReadData("Assets/GameMain/Localization/English/Dictionaries/Default.xml");
  Frames(2);
  // Two strings, as in the English block: the Chinese entry for key 1001 does not add to the
  // count.
  ASSERT_EQ(localization->Count(), 2u);

  // GE, L and S are locals and end with the chunk; the values to check are globals. Sound id 99
  // does not exist and must give nil instead of an error.
  Run(R"(
    local GE = Brackenly.GameEntry
    local L = Brackenly.LocalizationExtension
    hello = L.GetStringForint(GE.Localization, 1001)
    missing = L.GetStringForint(GE.Localization, 5)
    L.SetPlayerNameKey(GE.Localization, "{PlayerName}")
    L.SetPlayerName(GE.Localization, "Ada")
    greeting = L.GetStringForintPlayerName(GE.Localization, 1002)
    both = L.GetStringForintTextFormat(GE.Localization, 1002, 1001)

    local S = Brackenly.SoundExtension
    music = S.PlayMusic(GE.Sound, 1, nil)
    musicKept = S.MusicSerialId == music
    unknown = S.PlayUISound(GE.Sound, 99, nil) == nil
    click = S.PlayUISound(GE.Sound, 1, { tag = "click" })
    S.SetVolume(GE.Sound, "Music", 0.5)
    S.Mute(GE.Sound, "Sound", true)
    volume = S.GetVolume(GE.Sound, "Music")
    soundMuted = S.IsMuted(GE.Sound, "Sound")
    emptyMuted = S.IsMuted(GE.Sound, "")
    S.StopSound(GE.Sound, 0, 0)
    fade = S.FadeVolumeDuration
  )");
  // The dictionary is a raw string, so it holds a backslash and an n. These come back as a line
  // break, and each Ω as a double quote.
  EXPECT_EQ(Global<std::string>("hello"), "Hello\n\"world\"");
  EXPECT_EQ(Global<std::string>("missing"), "<NoKey>5");
  EXPECT_EQ(Global<std::string>("greeting"), "Hi Ada!");
  // Joins the texts of 1002 and 1001 and leaves {PlayerName} as it stands, although a player name
  // is set by then; only the PlayerName variant fills it in.
  EXPECT_EQ(Global<std::string>("both"), "Hi {PlayerName}!Hello\n\"world\"");
  EXPECT_TRUE(Global<bool>("musicKept"));
  EXPECT_TRUE(Global<bool>("unknown"));
  EXPECT_FLOAT_EQ(static_cast<float>(Global<double>("volume")), 0.5F);
  EXPECT_TRUE(Global<bool>("soundMuted"));
  EXPECT_TRUE(Global<bool>("emptyMuted"));
  EXPECT_DOUBLE_EQ(Global<double>("fade"), 1.0);
  // SetVolume on the "Music" group also writes the value to the settings, beyond changing what
  // GetVolume returns.
  EXPECT_FLOAT_EQ(GameEntry::Setting()->GetFloat("Setting.MusicVolume"), 0.5F);

  const auto music = Global<std::int64_t>("music");
  const auto click = Global<std::int64_t>("click");
  // Loading needs frames, so neither playback nor outcomes can be checked right after the script.
  Frames(2);
  EXPECT_TRUE(GameEntry::Sound()->IsPlayingSound(static_cast<int>(music)));
  // UI sounds load before music (load priority 30 over 20).
  ASSERT_EQ(m_Outcomes.size(), 2u);
  const PlayOutcome& clicked = m_Outcomes[0];
  ASSERT_EQ(clicked.SerialId, click);
  EXPECT_TRUE(clicked.Success) << clicked.ErrorMessage;
  EXPECT_EQ(m_Outcomes[1].SerialId, music);
  // The script's table came back as it was given.
  const auto* userData = std::any_cast<lua::LuaRef>(&clicked.UserData);
  ASSERT_NE(userData, nullptr);
  // The comma expression first pushes the referenced table and then passes -1, the top of the
  // stack, as its index. The pop that follows restores the stack, and the table is still read
  // after it.
  lua::LuaTable table(m_Env.State(), (userData->Push(m_Env.State()), -1));
  lua_pop(m_Env.State(), 1);
  EXPECT_EQ(table.Get<std::string>("tag"), "click");
  EXPECT_FALSE(m_Outcomes[1].UserData.has_value()) << "nil stays no user data";
}

// Covers an object of the wrong class for each extension and a sound id that is not a whole
// number; the Lua error leaves DoString as a C++ exception.
TEST_F(SoundExtensionLuaTest, WrongArgumentsRaiseLuaErrors) {
  EXPECT_THROW(Run("Brackenly.SoundExtension.PlayUISound(Brackenly.GameEntry.Localization, 1)"), lua::LuaError);
  EXPECT_THROW(Run("Brackenly.LocalizationExtension.GetStringForint(Brackenly.GameEntry.Sound, 1)"), lua::LuaError);
  EXPECT_THROW(Run("Brackenly.SoundExtension.PlayMusic(Brackenly.GameEntry.Sound, 1.5)"), lua::LuaError);
}

}  // namespace
}  // namespace Brackenly::test
