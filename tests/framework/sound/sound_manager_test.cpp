// The sound manager heard through a headless mixer: loading, groups, volume,
// fades, loops, stopping, and the failures a game can run into.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "framework/core/exception.h"
#include "framework/sound/sound_manager.h"
#include "tests/engine/audio/test_tones.h"
#include "tests/framework/sound/file_sound_loader.h"

namespace framework {
namespace {

using engine::test::Rms;
using engine::test::SineRms;
using engine::test::SineWav;

// Length of one simulated frame, passed as both times to `sounds.Update`. `Step` turns seconds
// into a count of these, so Step(0.5) runs 15 frames.
constexpr double kFrame = 1.0 / 30.0;
// Compared with `Level`, which is relative to the tone, so silence means under 0.01 % of the full
// tone's RMS rather than an exact zero.
constexpr double kSilence = 1e-4;
// The generated tones and the divisor in `Level` must share this value; otherwise full volume
// would no longer read as 1.0.
constexpr float kAmplitude = 0.5F;
const char* const kTone = "Assets/GameMain/Sounds/Common/Tone.wav";     // 0.5 s
const char* const kLong = "Assets/GameMain/Music/Long.mp3";             // 3 s, WAV data under an MP3 name
const char* const kBad = "Assets/GameMain/Sounds/Common/Broken.wav";    // not audio

// Plays real files through the manager and measures what the mixer produced. Time in these tests
// is audio time since `StartCapture`, so it advances only when `Step` runs frames and never
// depends on the clock. `dir` is declared before `loader` because the loader's root is taken from
// it during construction.
class SoundManagerTest : public ::testing::Test {
 protected:
  SoundManagerTest() : loader(dir.Path()) {
    test::WriteFile(dir.Path() / kTone, SineWav(440.0, 0.5, kAmplitude));
    test::WriteFile(dir.Path() / kLong, SineWav(330.0, 3.0, kAmplitude, 22050, 1));
    // The file exists, so the loader delivers its bytes as a success and the failure first appears
    // when the manager decodes them.
    test::WriteFile(dir.Path() / kBad, "RIFF....WAVEthis is not a real wave file");
    sounds.SetSoundAssetLoader(&loader);
    // One voice that an equal priority can not take from a playing sound; the fade-out test
    // depends on both settings.
    sounds.AddSoundGroup({.Name = "Music", .VoiceLimit = 1, .AvoidBeingReplacedBySamePriority = true});
    sounds.AddSoundGroup({.Name = "Sound", .VoiceLimit = 4});
    sounds.AddSoundGroup({.Name = "UISound", .VoiceLimit = 2});
    sounds.OnPlaySoundSuccess = [this](const PlaySoundSuccessArgs& args) { successes.push_back(args); };
    sounds.OnPlaySoundFailure = [this](const PlaySoundFailureArgs& args) { failures.push_back(args); };
    sounds.GetMixer().StartCapture();
  }

  // Runs frames of the loop: the loader delivers, then the manager updates.
  void Step(double seconds) {
    // Adding 0.5 rounds to the nearest frame, since a quotient just under a whole number would
    // otherwise lose one: 0.2 s gives about 6.5, cut to 6.
    const int frames = static_cast<int>(seconds / kFrame + 0.5);
    for (int i = 0; i < frames; ++i) {
      // The loader goes first, so a sound requested before `Step` is delivered and started within
      // the same frame. Swapped, each start and load failure would come a frame later and the
      // one-frame tests would break.
      loader.Update();
      sounds.Update(static_cast<float>(kFrame), static_cast<float>(kFrame));
    }
  }
  // Seconds of audio mixed so far.
  double Now() const { return static_cast<double>(heard.size()) / 2.0 / engine::kAudioSampleRate; }
  // Appends the new samples to `heard`. `Now` looks at `heard` alone, so call this or `Level`
  // first or it returns an old time.
  void Collect() {
    auto more = sounds.GetMixer().TakeCapture();
    heard.insert(heard.end(), more.begin(), more.end());
  }
  // RMS of what was heard in [from, to) seconds, relative to the tone's RMS.
  double Level(double from, double to) {
    // Collecting here lets a test ask for a range right after `Step`, and brings `Now` up to date
    // as well.
    Collect();
    // 1.0 is the tone at full volume, and a gain of 0.4 reads as 0.4.
    return Rms(heard, from, to) / SineRms(kAmplitude);
  }

  test::TempDir dir;
  test::FileSoundLoader loader;
  SoundManager sounds;
  std::vector<PlaySoundSuccessArgs> successes;
  std::vector<PlaySoundFailureArgs> failures;
  std::vector<float> heard;
};

TEST_F(SoundManagerTest, PlayedSoundIsHeardAfterItLoads) {
  // Mixes 0.2 s before the request, so the test can also show that nothing is heard ahead of it.
  Step(0.2);
  Collect();
  const double start = Now();
  const int serialId = sounds.PlaySound(kTone, "Sound", 30, {}, std::any(7), std::any(std::string("who")));
  EXPECT_EQ(serialId, 1);
  EXPECT_TRUE(sounds.IsLoadingSound(serialId));
  EXPECT_EQ(loader.LastLoadPriority, 30);
  EXPECT_TRUE(successes.empty());  // never from inside PlaySound
  Step(1.0);
  EXPECT_LT(Level(0.0, start), kSilence);
  // The clip lasts 0.5 s from `start`. The windows stay 0.05 s away from both ends, so small
  // shifts in start and end do not matter.
  EXPECT_NEAR(Level(start + 0.05, start + 0.45), 1.0, 0.02);
  EXPECT_LT(Level(start + 0.55, start + 1.0), kSilence);
  ASSERT_EQ(successes.size(), 1U);
  EXPECT_EQ(successes[0].SerialId, serialId);
  EXPECT_EQ(successes[0].SoundAssetName, kTone);
  EXPECT_EQ(successes[0].SoundGroupName, "Sound");
  EXPECT_EQ(std::any_cast<int>(successes[0].BindingEntity), 7);
  EXPECT_EQ(std::any_cast<std::string>(successes[0].UserData), "who");
  // The request waited through a single update before it started, so its duration is one frame,
  // about 0.033 s.
  EXPECT_NEAR(successes[0].Duration, kFrame, 1e-4);
  EXPECT_FALSE(sounds.IsPlayingSound(serialId));
  EXPECT_TRUE(failures.empty());
}

TEST_F(SoundManagerTest, SerialIdsIncreaseFromOneEvenForFailures) {
  EXPECT_EQ(sounds.PlaySound(kTone, "Sound"), 1);
  EXPECT_EQ(sounds.PlaySound(kTone, "NoSuchGroup"), 2);
  EXPECT_EQ(sounds.PlaySound(kTone, "UISound"), 3);
  // Id 2 was used up by the missing group but never began loading, so the list jumps from 1 to 3.
  EXPECT_EQ(sounds.GetAllLoadingSoundSerialIds(), (std::vector<int>{1, 3}));
}

TEST_F(SoundManagerTest, GroupVolumeAndMuteReachPlayingSoundsAtOnce) {
  sounds.GetSoundGroup("Music")->SetVolume(0.8F);
  sounds.PlaySound(kLong, "Music", 20, {.Loop = true, .VolumeInSoundGroup = 0.5F});
  Step(0.5);
  EXPECT_NEAR(Level(0.1, 0.5), 0.4, 0.01);  // 0.8 × 0.5
  sounds.GetSoundGroup("Music")->SetVolume(0.25F);
  Step(0.5);
  // 0.25 × 0.5 = 0.125: the new group volume multiplies the sound's own volume, which is
  // unchanged. The window opens 0.05 s after the change.
  EXPECT_NEAR(Level(0.55, 1.0), 0.125, 0.005);
  sounds.GetSoundGroup("Music")->SetMute(true);
  EXPECT_TRUE(sounds.GetSoundGroup("Music")->GetMute());
  Step(0.5);
  EXPECT_LT(Level(1.05, 1.5), kSilence);
  // Muting leaves the stored volume alone, so the level returns to 0.125 without another
  // `SetVolume`.
  sounds.GetSoundGroup("Music")->SetMute(false);
  Step(0.5);
  EXPECT_NEAR(Level(1.55, 2.0), 0.125, 0.005);
}

TEST_F(SoundManagerTest, VolumeIsClampedAndSoundMuteSilences) {
  SoundGroup* group = sounds.GetSoundGroup("Sound");
  group->SetVolume(3.0F);
  EXPECT_FLOAT_EQ(group->GetVolume(), 1.0F);
  group->SetVolume(-1.0F);
  EXPECT_FLOAT_EQ(group->GetVolume(), 0.0F);
  // The group goes back to full volume, so the silence below can come only from the sound's own
  // mute.
  group->SetVolume(1.0F);
  sounds.PlaySound(kLong, "Sound", 30, {.MuteInSoundGroup = true});
  Step(0.5);
  EXPECT_LT(Level(0.0, 0.5), kSilence);
  EXPECT_EQ(successes.size(), 1U);  // a muted sound still plays
}

TEST_F(SoundManagerTest, FadeInLoopAndStopWithFadeOut) {
  const int serialId = sounds.PlaySound(kTone, "Sound", 30, {.Loop = true, .FadeInSeconds = 1.0F});
  Step(2.0);
  Collect();
  const double start = 0.0;  // loaded and started in the first frame
  // The gain climbs from 0 to about 0.1 in this window, which gives an RMS near 0.06.
  EXPECT_LT(Level(start, start + 0.1), 0.1);
  // Halfway through the one-second fade the gain runs from 0.45 to 0.55, so it averages 0.5.
  EXPECT_NEAR(Level(start + 0.45, start + 0.55), 0.5, 0.03);
  EXPECT_NEAR(Level(start + 1.5, start + 1.9), 1.0, 0.02);  // looped well past the 0.5 s clip
  EXPECT_TRUE(sounds.IsPlayingSound(serialId));
  // The `Level` calls above have collected everything, so this is the full 2 s and marks where the
  // fade-out begins.
  const double stopAt = Now();
  EXPECT_TRUE(sounds.StopSound(serialId, 0.5F));
  EXPECT_FALSE(sounds.StopSound(serialId, 0.5F));  // already fading out
  Step(1.0);
  // After 0.2 to 0.3 s of a 0.5 s fade-out the gain falls from 0.6 to 0.4, again about 0.5 on
  // average.
  EXPECT_NEAR(Level(stopAt + 0.2, stopAt + 0.3), 0.5, 0.05);
  EXPECT_LT(Level(stopAt + 0.52, stopAt + 1.0), kSilence);
  EXPECT_FALSE(sounds.IsPlayingSound(serialId));
  EXPECT_FALSE(sounds.StopSound(serialId));
}

TEST_F(SoundManagerTest, StoppingALoadingSoundCancelsIt) {
  const int first = sounds.PlaySound(kTone, "Sound");
  // The same asset asked for twice gives two independent requests, so stopping the first must
  // leave the second loading.
  const int second = sounds.PlaySound(kTone, "Sound");
  EXPECT_TRUE(sounds.StopSound(first));
  EXPECT_FALSE(sounds.IsLoadingSound(first));
  EXPECT_EQ(sounds.GetAllLoadingSoundSerialIds(), (std::vector<int>{second}));
  sounds.StopAllLoadingSounds();
  EXPECT_TRUE(sounds.GetAllLoadingSoundSerialIds().empty());
  // Cancelling does not remove the deliveries queued in the loader. They still arrive here, and
  // the manager has to drop them with neither a success nor a failure.
  Step(0.5);  // both loads complete now
  EXPECT_LT(Level(0.0, 0.5), kSilence);
  EXPECT_TRUE(successes.empty());
  EXPECT_TRUE(failures.empty());
  EXPECT_FALSE(sounds.StopSound(first));
  // Ids start at 1, so 0 matches no sound.
  EXPECT_FALSE(sounds.StopSound(0));
}

TEST_F(SoundManagerTest, FailuresNameTheAssetAndArriveInUpdate) {
  loader.ReportDependency = false;
  // One way to fail: what to request, whether the loader hands over the wrong asset type, and the
  // code and message pieces expected back.
  struct Case {
    const char* Asset;
    const char* Group;
    bool WrongType;
    PlaySoundErrorCode Code;
    std::vector<std::string> Fragments;
  };
  const std::vector<Case> cases = {
      {kTone, "NoSuchGroup", false, PlaySoundErrorCode::SoundGroupNotExist, {kTone, "'NoSuchGroup' does not exist"}},
      {"Assets/GameMain/Sounds/Common/Missing.wav", "Sound", false, PlaySoundErrorCode::LoadAssetFailure,
       {"Failed to load sound asset 'Assets/GameMain/Sounds/Common/Missing.wav'"}},
      {kBad, "Sound", false, PlaySoundErrorCode::DecodeAssetFailure, {"Failed to decode audio '", kBad}},
      {kTone, "Sound", true, PlaySoundErrorCode::LoadAssetFailure, {kTone, "is Asset, not audio"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Asset);
    failures.clear();
    // The loader reads this flag inside `Load`, so it has to be set before `PlaySound`; changing
    // it afterwards would not affect the queued delivery.
    loader.DeliverWrongType = c.WrongType;
    const int serialId = sounds.PlaySound(c.Asset, c.Group, 30, {}, {}, std::any(42));
    // Even a missing group, known at once, is not reported from inside `PlaySound`; callers get
    // the serial id before any callback mentions it.
    EXPECT_TRUE(failures.empty());
    Step(kFrame);
    ASSERT_EQ(failures.size(), 1U);
    EXPECT_EQ(failures[0].SerialId, serialId);
    EXPECT_EQ(failures[0].ErrorCode, c.Code) << PlaySoundErrorCodeName(failures[0].ErrorCode);
    EXPECT_EQ(failures[0].SoundAssetName, c.Asset);
    EXPECT_EQ(failures[0].SoundGroupName, c.Group);
    EXPECT_EQ(std::any_cast<int>(failures[0].UserData), 42);
    for (const std::string& fragment : c.Fragments) {
      EXPECT_NE(failures[0].ErrorMessage.find(fragment), std::string::npos) << failures[0].ErrorMessage;
    }
    EXPECT_FALSE(sounds.IsLoadingSound(serialId));
  }
  EXPECT_TRUE(successes.empty());
}

TEST_F(SoundManagerTest, FailureWithoutHandlerIsLogged) {
  sounds.OnPlaySoundFailure = nullptr;
  // Must exist before the failure is raised. It keeps lines of warning level and above, so the
  // test also requires at least that level.
  test::LogCapture log;
  sounds.PlaySound("Assets/Nope.wav", "Sound");
  Step(kFrame);
  EXPECT_TRUE(log.Contains({"Assets/Nope.wav", "LoadAssetFailure"}));
}

TEST_F(SoundManagerTest, DependencyNotificationsCarryTheSound) {
  std::vector<PlaySoundDependencyAssetArgs> dependencies;
  sounds.OnPlaySoundDependencyAsset = [&](const PlaySoundDependencyAssetArgs& a) { dependencies.push_back(a); };
  // The loader queues the dependency notice ahead of the asset itself, so the single frame below
  // delivers both and the sound still starts.
  loader.ReportDependency = true;
  const int serialId = sounds.PlaySound(kTone, "Sound", 30, {}, {}, std::any(5));
  Step(kFrame);
  ASSERT_EQ(dependencies.size(), 1U);
  EXPECT_EQ(dependencies[0].SerialId, serialId);
  EXPECT_EQ(dependencies[0].SoundAssetName, kTone);
  EXPECT_EQ(dependencies[0].DependencyAssetName, "Assets/Shared/Dependency.bytes");
  EXPECT_EQ(std::any_cast<int>(dependencies[0].UserData), 5);
  EXPECT_EQ(successes.size(), 1U);
}

// Four voices of the "Sound" group busy at priority 5; who gets a voice?
TEST_F(SoundManagerTest, VoiceLimitAndPriorityDecideReplacement) {
  // `Avoid` is the group's same-priority setting, `Priority` that of the fifth sound, and `Plays`
  // whether it gets a voice.
  struct Case {
    const char* Name;
    bool Avoid;
    int Priority;
    bool Plays;
  };
  // Avoidance is on in the first case to show that it does not protect against a higher priority,
  // and off in the second to show that a lower one loses anyway. It decides only the two ties at
  // 5.
  for (const Case& c : {Case{"higher replaces", true, 6, true}, Case{"lower is ignored", false, 4, false},
                        Case{"equal replaces", false, 5, true}, Case{"equal avoided", true, 5, false}}) {
    SCOPED_TRACE(c.Name);
    // Frees the voices held by the previous case, so that the four sounds below can fill the group
    // again.
    sounds.StopAllLoadedSounds();
    successes.clear();
    failures.clear();
    SoundGroup* group = sounds.GetSoundGroup("Sound");
    group->SetAvoidBeingReplacedBySamePriority(c.Avoid);
    std::vector<int> busy;
    // Four sounds use up the group's voice limit, so the fifth can play only by taking a voice.
    for (int i = 0; i < 4; ++i) busy.push_back(sounds.PlaySound(kLong, "Sound", 30, {.Priority = 5}));
    Step(kFrame);
    ASSERT_EQ(group->GetPlayingCount(), 4);
    const int extra = sounds.PlaySound(kLong, "Sound", 30, {.Priority = c.Priority});
    Step(kFrame);
    EXPECT_EQ(sounds.IsPlayingSound(extra), c.Plays);
    EXPECT_EQ(group->GetPlayingCount(), 4);
    if (c.Plays) {
      EXPECT_FALSE(sounds.IsPlayingSound(busy[0]));  // the oldest gave way
      EXPECT_TRUE(sounds.IsPlayingSound(busy[1]));
    } else {
      ASSERT_EQ(failures.size(), 1U);
      EXPECT_EQ(failures[0].ErrorCode, PlaySoundErrorCode::IgnoredDueToLowPriority);
      EXPECT_NE(failures[0].ErrorMessage.find("'Sound'"), std::string::npos);
    }
  }
}

TEST_F(SoundManagerTest, FadingOutSoundGivesUpItsVoiceFirst) {
  const int music = sounds.PlaySound(kLong, "Music", 20, {.Loop = true, .Priority = 64});
  Step(kFrame);
  EXPECT_TRUE(sounds.StopSound(music, 1.0F));
  // Same priority in a one-voice group that protects equals: a normally playing sound would keep
  // its voice. This one succeeds because the holder is already fading out.
  const int next = sounds.PlaySound(kLong, "Music", 20, {.Loop = true, .Priority = 64});
  Step(kFrame);
  EXPECT_TRUE(sounds.IsPlayingSound(next));
  // The old sound is gone after a frame, long before its one-second fade would have ended.
  EXPECT_FALSE(sounds.IsPlayingSound(music));
}

TEST_F(SoundManagerTest, GroupsByName) {
  EXPECT_TRUE(sounds.HasSoundGroup("UISound"));
  EXPECT_FALSE(sounds.HasSoundGroup("Voice"));
  EXPECT_EQ(sounds.GetSoundGroup("Voice"), nullptr);
  EXPECT_EQ(sounds.GetSoundGroup("UISound")->GetVoiceLimit(), 2);
  EXPECT_FALSE(sounds.AddSoundGroup({.Name = "UISound"}));
  EXPECT_FALSE(sounds.AddSoundGroup({.Name = ""}));
  EXPECT_TRUE(sounds.AddSoundGroup({.Name = "Silent", .VoiceLimit = 0}));
  // Three groups from the fixture plus "Silent"; the rejected ones are not counted.
  EXPECT_EQ(sounds.SoundGroupCount(), 4);
  sounds.PlaySound(kTone, "Silent");
  Step(kFrame);
  ASSERT_EQ(failures.size(), 1U);
  EXPECT_EQ(failures[0].ErrorCode, PlaySoundErrorCode::SoundGroupHasNoVoice);
  EXPECT_EQ(loader.LoadCount, 0);  // nothing was loaded for it
}

TEST_F(SoundManagerTest, PauseResumeAndStopAll) {
  const int a = sounds.PlaySound(kLong, "Sound");
  const int b = sounds.PlaySound(kLong, "UISound");
  Step(0.2);
  EXPECT_TRUE(sounds.PauseSound(a));
  EXPECT_TRUE(sounds.PauseSound(b));
  Step(0.3);
  EXPECT_LT(Level(0.25, 0.5), kSilence);
  // Only `a` resumes. The level of 1.0 below therefore comes from one tone, and also shows that
  // `b` stayed paused.
  EXPECT_TRUE(sounds.ResumeSound(a));
  Step(0.3);
  EXPECT_NEAR(Level(0.55, 0.8), 1.0, 0.02);
  // Has to reach both the playing `a` and the still paused `b`, which are in different groups.
  sounds.StopAllLoadedSounds(0.0F);
  Step(0.2);
  EXPECT_LT(Level(0.85, 1.0), kSilence);
  EXPECT_FALSE(sounds.IsPlayingSound(a));
  EXPECT_FALSE(sounds.IsPlayingSound(b));
  EXPECT_FALSE(sounds.PauseSound(a));
}

TEST_F(SoundManagerTest, MisuseThrows) {
  EXPECT_THROW(sounds.PlaySound("", "Sound"), FrameworkException);
  // A manager without a loader. Such caller mistakes throw at once, unlike a missing group or
  // file, which is reported through `OnPlaySoundFailure`.
  SoundManager bare;
  EXPECT_THROW(bare.PlaySound(kTone, "Sound"), FrameworkException);
}

TEST(SoundManagerLifetimeTest, LoadCompletingAfterTheManagerIsGoneIsDropped) {
  test::TempDir dir;
  test::WriteFile(dir.Path() / "a.wav", SineWav(440.0, 0.1));
  test::FileSoundLoader loader(dir.Path());
  // Shared with the manager so that the test can still count voices after the manager is
  // destroyed.
  auto mixer = std::make_shared<engine::AudioMixer>();
  {
    SoundManager sounds(mixer);
    sounds.SetSoundAssetLoader(&loader);
    sounds.AddSoundGroup({.Name = "Sound", .VoiceLimit = 1});
    sounds.PlaySound("a.wav", "Sound");
    // Leaves a failure callback queued beside the success one, so both kinds run after the manager
    // is gone.
    sounds.PlaySound("missing.wav", "Sound");
  }
  loader.Update();
  EXPECT_EQ(mixer->PlayingCount(), 0U);
}

TEST(SoundManagerLifetimeTest, DestroyingTheManagerSilencesItsSounds) {
  test::TempDir dir;
  test::WriteFile(dir.Path() / "a.wav", SineWav(440.0, 1.0));
  test::FileSoundLoader loader(dir.Path());
  auto mixer = std::make_shared<engine::AudioMixer>();
  {
    SoundManager sounds(mixer);
    sounds.SetSoundAssetLoader(&loader);
    sounds.AddSoundGroup({.Name = "Sound", .VoiceLimit = 1});
    sounds.PlaySound("a.wav", "Sound");
    loader.Update();
    sounds.Update(0.1F, 0.1F);
    // Proves that a voice was in use; without it the final count of zero would show nothing. The
    // tone lasts 1 s and only 0.1 s has passed, so it can not have ended by itself.
    ASSERT_EQ(mixer->PlayingCount(), 1U);
  }
  EXPECT_EQ(mixer->PlayingCount(), 0U);
}

}  // namespace
}  // namespace framework
