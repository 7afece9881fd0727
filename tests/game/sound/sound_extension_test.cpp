// SoundExtension over a real scene: rows from data tables read from files,
// WAV assets loaded through the resource manager, the mix rendered headless
// and captured.
#include "game/sound/sound_extension.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/audio/audio_clip.h"
#include "framework/setting/setting_store.h"
#include "game/entry/game_entry.h"
#include "tests/engine/audio/test_tones.h"
#include "tests/framework/sound/file_sound_loader.h"
#include "tests/game/sound/sound_fixture.h"

namespace Brackenly::test {
namespace {

using engine::test::Rms;

constexpr const char* kClick = "Assets/GameMain/Sounds/UISounds/Click.wav";

// Each test starts with the scene booted, the tables read and the play events subscribed, so
// m_Outcomes holds just the outcomes of the test's own plays, in the order they were reported.
class SoundExtensionTest : public SoundSceneTest {
 protected:
  void SetUp() override {
    SoundSceneTest::SetUp();
    // Boot uses ASSERT macros, which only leave Boot itself; GoogleTest then skips the test body
    // because a fatal failure was recorded during SetUp.
    Boot();
  }
  framework::SoundComponent& Sound() { return *GameEntry::Sound(); }
  // The settings file as the next run would read it.
  framework::SettingStore StoredSettings() {
    framework::SettingStore store(PersistentPath());
    store.Load();
    return store;
  }
};

TEST_F(SoundExtensionTest, UISoundIsHeardAndMuteAndVolumeChangeWhatIsHeard) {
  const std::optional<std::int32_t> serialId = SoundExtension::PlayUISound(Sound(), 1, std::string("click"));
  ASSERT_TRUE(serialId.has_value());
  const auto wav = m_Root.Path() / "heard.wav";
  // One second is 50 frames of 0.02 s. The load completes and its event arrives during these
  // frames, so the outcome is checked after them.
  Listen(1.0, wav);

  ASSERT_EQ(m_Outcomes.size(), 1u);
  EXPECT_TRUE(m_Outcomes[0].Success) << m_Outcomes[0].ErrorMessage;
  EXPECT_EQ(m_Outcomes[0].SerialId, *serialId);
  EXPECT_EQ(m_Outcomes[0].SoundAssetName, kClick);
  EXPECT_EQ(m_Outcomes[0].SoundGroupName, "UISound");
  EXPECT_EQ(std::any_cast<std::string>(m_Outcomes[0].UserData), "click");

  // What was written to the file is a 0.6 s tone at half scale in a 1 s window.
  auto heard = engine::AudioClip::Decode("heard.wav", framework::test::ReadFile(wav));
  const double full = Rms(heard->Samples(), 0.0, 1.0);
  // The capture covers 1 s but the tone fills 0.6 s of it, and RMS goes with the root of that
  // share: about 0.354 * 0.775 = 0.274. A start some frames late changes nothing as long as the
  // whole tone fits in the window.
  const double expected = engine::test::SineRms(0.5) * std::sqrt(0.6);
  EXPECT_NEAR(full, expected, expected * 0.1);

  SoundExtension::Mute(Sound(), "UISound", true);
  EXPECT_TRUE(SoundExtension::IsMuted(Sound(), "UISound"));
  // A muted group still accepts the play and hands out a serial id; just the mix stays silent.
  ASSERT_TRUE(SoundExtension::PlayUISound(Sound(), 1, {}).has_value());
  EXPECT_LT(Rms(Listen(1.0), 0.0, 1.0), 1e-4);

  SoundExtension::Mute(Sound(), "UISound", false);
  SoundExtension::SetVolume(Sound(), "UISound", 0.5F);
  EXPECT_FLOAT_EQ(SoundExtension::GetVolume(Sound(), "UISound"), 0.5F);
  ASSERT_TRUE(SoundExtension::PlayUISound(Sound(), 1, {}).has_value());
  EXPECT_NEAR(Rms(Listen(1.0), 0.0, 1.0), full * 0.5, full * 0.05);

  // The row's own volume multiplies the group's.
  ASSERT_TRUE(SoundExtension::PlayUISound(Sound(), 4, {}).has_value());
  // Row 4 plays the same clip at 0.5 while the group is still at 0.5, so 0.5 * 0.5 = 0.25 of the
  // first capture remains.
  EXPECT_NEAR(Rms(Listen(1.0), 0.0, 1.0), full * 0.25, full * 0.05);
}

TEST_F(SoundExtensionTest, MuteAndVolumeAreStoredAndSavedAtTheEndOfTheFrame) {
  SoundExtension::Mute(Sound(), "Music", true);
  SoundExtension::SetVolume(Sound(), "Music", 0.5F);
  SoundExtension::SetVolume(Sound(), "UISound", 0.25F);
  // The three changes of the frame are written together once it ends.
  EXPECT_FALSE(StoredSettings().HasSetting("Setting.MusicMuted"));
  Frames(1);
  framework::SettingStore stored = StoredSettings();
  EXPECT_TRUE(stored.GetBool("Setting.MusicMuted", false));
  // The fallback -1 lies outside the values set here, so a missing key fails the check; the
  // Boolean checks likewise pass the opposite of what they expect.
  EXPECT_FLOAT_EQ(stored.GetFloat("Setting.MusicVolume", -1.0F), 0.5F);
  EXPECT_FLOAT_EQ(stored.GetFloat("Setting.UISoundVolume", -1.0F), 0.25F);

  SoundExtension::Mute(Sound(), "Music", false);
  Frames(1);
  EXPECT_FALSE(StoredSettings().GetBool("Setting.MusicMuted", true));
  EXPECT_FALSE(SoundExtension::IsMuted(Sound(), "Music"));

  // The store holds finite numbers only: NaN stores what the group made of it.
  SoundExtension::SetVolume(Sound(), "Sound", std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(SoundExtension::GetVolume(Sound(), "Sound"), 0.0F);
  Frames(1);
  EXPECT_EQ(StoredSettings().GetFloat("Setting.SoundVolume", -1.0F), 0.0F);
}

// Group names are matched exactly, so "music" is as unknown as an empty name. Such a group reads
// as muted with volume 0, and writes to it leave no setting behind.
TEST_F(SoundExtensionTest, EmptyAndUnknownGroupsAreIgnoredAndStoreNothing) {
  for (const char* group : {"", "Nope", "music"}) {
    SCOPED_TRACE(group);
    EXPECT_TRUE(SoundExtension::IsMuted(Sound(), group));
    EXPECT_EQ(SoundExtension::GetVolume(Sound(), group), 0.0F);
    SoundExtension::Mute(Sound(), group, false);
    SoundExtension::SetVolume(Sound(), group, 0.3F);
  }
  EXPECT_EQ(GameEntry::Setting()->Count(), 0);
  EXPECT_FALSE(std::filesystem::exists(PersistentPath() / "Settings.json"));
  EXPECT_EQ(SoundExtension::GetVolume(Sound(), "Music"), 1.0F);
  EXPECT_FALSE(SoundExtension::IsMuted(Sound(), "Music"));
}

TEST_F(SoundExtensionTest, PlayMusicLoopsAndAnUnknownIdStopsTheCurrentMusic) {
  const auto first = SoundExtension::PlayMusic(Sound(), 1, {});
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(SoundExtension::MusicSerialId(), first);
  Frames(3);
  ASSERT_TRUE(Sound().IsPlayingSound(*first));
  EXPECT_EQ(m_Outcomes.back().SoundAssetName, "Assets/GameMain/Music/Theme.mp3");
  EXPECT_EQ(m_Outcomes.back().SoundGroupName, "Music");
  Frames(125);  // past the 2 s clip: it loops
  EXPECT_TRUE(Sound().IsPlayingSound(*first));

  // A second music replaces the first, which fades out.
  const auto second = SoundExtension::PlayMusic(Sound(), 2, {});
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(SoundExtension::MusicSerialId(), second);
  // Three frames are 0.06 s, well inside the fade, so both tracks play at once; the Music group
  // has two voices for this.
  Frames(3);
  EXPECT_TRUE(Sound().IsPlayingSound(*first)) << "fading out over a second";
  EXPECT_TRUE(Sound().IsPlayingSound(*second));

  // The current music is stopped even though row 99 does not exist, and the remembered serial id
  // is cleared with it.
  EXPECT_FALSE(SoundExtension::PlayMusic(Sound(), 99, {}).has_value());
  EXPECT_FALSE(SoundExtension::MusicSerialId().has_value());
  // 60 frames are 1.2 s, longer than the one-second fade.
  Frames(60);
  EXPECT_FALSE(Sound().IsPlayingSound(*first));
  EXPECT_FALSE(Sound().IsPlayingSound(*second));
  EXPECT_LT(Rms(Listen(0.2), 0.0, 0.2), 1e-4);
  SoundExtension::StopMusic(Sound());  // nothing plays: nothing to do
}

TEST_F(SoundExtensionTest, StopMusicSparesASoundOfTheSameSerialIdInALaterManager) {
  const auto music = SoundExtension::PlayMusic(Sound(), 1, {});
  ASSERT_TRUE(music.has_value());
  // A restarted game: a new manager counts serial ids from 1 again.
  framework::test::FileSoundLoader loader(m_AssetRoot);
  framework::SoundManager restarted;
  restarted.SetSoundAssetLoader(&loader);
  restarted.AddSoundGroup({"UISound", 4});
  // Plays until this manager hands out the very id the music had, so that the id alone could not
  // tell the two sounds apart.
  int other = 0;
  while (other != *music) other = restarted.PlaySound(kClick, "UISound");
  SoundExtension::StopMusic(restarted);
  // No frame has updated this manager, so the sound is still loading unless StopMusic stopped it.
  EXPECT_TRUE(restarted.IsLoadingSound(other));
  EXPECT_FALSE(SoundExtension::MusicSerialId().has_value());
}

TEST_F(SoundExtensionTest, StopSoundWithSerialIdZeroDoesNothing) {
  const auto serialId = SoundExtension::PlayUISound(Sound(), 1, {});
  ASSERT_TRUE(serialId.has_value());
  Frames(2);
  ASSERT_TRUE(Sound().IsPlayingSound(*serialId));
  SoundExtension::StopSound(Sound(), 0, 0.0F);
  Frames(1);
  EXPECT_TRUE(Sound().IsPlayingSound(*serialId));
  // Click lasts 0.6 s and the four frames of this test are only 0.08 s, so it is the stop that
  // silences it, not the end of the clip.
  SoundExtension::StopSound(Sound(), *serialId, 0.0F);
  Frames(1);
  EXPECT_FALSE(Sound().IsPlayingSound(*serialId));
}

TEST_F(SoundExtensionTest, GameAndSystemSoundsComeFromTheirTables) {
  struct Case {
    const char* what;
    std::optional<std::int32_t> serialId;
    bool plays;
  };
  // The braces evaluate their elements left to right, so the plays happen in this order and the
  // outcomes can be matched by position. Story1 holds only id 7, so asking it for id 1 plays
  // nothing instead of falling back to the unnamed table.
  const Case cases[] = {
      {"unnamed table", SoundExtension::PlaySound(Sound(), "", 1, {}), true},
      {"named table", SoundExtension::PlaySound(Sound(), "Story1", 7, {}), true},
      {"id of the other table", SoundExtension::PlaySound(Sound(), "Story1", 1, {}), false},
      {"unknown table", SoundExtension::PlaySound(Sound(), "Story2", 1, {}), false},
      {"system sound", SoundExtension::PlaySystemSound(Sound(), 1, {}), true},
      {"unknown system sound", SoundExtension::PlaySystemSound(Sound(), 2, {}), false},
      {"unknown UI sound", SoundExtension::PlayUISound(Sound(), 99, {}), false},
  };
  Frames(2);
  std::size_t played = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.serialId.has_value(), c.plays);
    // A lookup that finds no row returns no serial id and raises no event, so played advances only
    // for the cases that play.
    if (!c.plays) continue;
    ASSERT_LT(played, m_Outcomes.size());
    const PlayOutcome& outcome = m_Outcomes[played++];
    EXPECT_TRUE(outcome.Success) << outcome.ErrorMessage;
    EXPECT_EQ(outcome.SerialId, *c.serialId);
    EXPECT_EQ(outcome.SoundAssetName, "Assets/GameMain/Sounds/Common/Coin.wav");
    EXPECT_EQ(outcome.SoundGroupName, "Sound");
  }
  EXPECT_EQ(played, m_Outcomes.size());
}

TEST_F(SoundExtensionTest, MissingAndUndecodableAssetsReportPlayFailures) {
  // Both rows exist, so both calls return a serial id; the trouble with the files comes later, as
  // a failure event. Nowhere.wav is not on disk, while Broken.wav loads but does not decode.
  const auto missing = SoundExtension::PlayUISound(Sound(), 2, 5);
  const auto broken = SoundExtension::PlayUISound(Sound(), 3, 6);
  ASSERT_TRUE(missing && broken);
  Frames(2);
  ASSERT_EQ(m_Outcomes.size(), 2u);
  for (const PlayOutcome& outcome : m_Outcomes) EXPECT_FALSE(outcome.Success);
  EXPECT_EQ(m_Outcomes[0].SerialId, *missing);
  EXPECT_EQ(m_Outcomes[0].ErrorCode, framework::PlaySoundErrorCode::LoadAssetFailure);
  EXPECT_NE(m_Outcomes[0].ErrorMessage.find("Assets/GameMain/Sounds/UISounds/Nowhere.wav"), std::string::npos)
      << m_Outcomes[0].ErrorMessage;
  EXPECT_EQ(std::any_cast<int>(m_Outcomes[0].UserData), 5);
  EXPECT_EQ(m_Outcomes[1].SerialId, *broken);
  EXPECT_EQ(m_Outcomes[1].ErrorCode, framework::PlaySoundErrorCode::DecodeAssetFailure);
  EXPECT_NE(m_Outcomes[1].ErrorMessage.find("Assets/GameMain/Sounds/UISounds/Broken.wav"), std::string::npos)
      << m_Outcomes[1].ErrorMessage;
  EXPECT_EQ(std::any_cast<int>(m_Outcomes[1].UserData), 6);

  // The manager carries on.
  ASSERT_TRUE(SoundExtension::PlayUISound(Sound(), 1, {}).has_value());
  // 0.4 s lies within the 0.6 s tone, so the tone fills nearly the whole window and its RMS is far
  // above 0.1.
  EXPECT_GT(Rms(Listen(0.4), 0.0, 0.4), 0.1);
}

}  // namespace
}  // namespace Brackenly::test
