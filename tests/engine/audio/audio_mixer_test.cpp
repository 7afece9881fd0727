// Headless mixing: what is heard when, at what level, and for how long.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/audio/audio_mixer.h"
#include "tests/engine/audio/test_tones.h"

namespace engine {
namespace {

using test::Rms;
using test::SineClip;
using test::SineRms;

constexpr double kSilence = 1e-4;

TEST(AudioMixerTest, PlayedSoundIsHeardOnlyWhileItPlays) {
  AudioMixer mixer;
  mixer.StartCapture();
  mixer.Render(0.2);  // silence before
  const VoiceId id = mixer.Play(SineClip(0.5));
  ASSERT_NE(id, 0U);
  mixer.Render(1.0);
  const auto heard = mixer.TakeCapture();
  EXPECT_LT(Rms(heard, 0.0, 0.2), kSilence);
  EXPECT_NEAR(Rms(heard, 0.2, 0.7), SineRms(0.5), 0.01);
  EXPECT_LT(Rms(heard, 0.71, 1.2), kSilence);
  EXPECT_TRUE(mixer.IsFinished(id));
  EXPECT_FALSE(mixer.IsPlaying(id));
  EXPECT_EQ(mixer.PlayingCount(), 0U);
}

TEST(AudioMixerTest, VolumeScalesAndAppliesToPlayingVoices) {
  for (float volume : {1.0F, 0.5F, 0.25F, 0.0F}) {
    AudioMixer mixer;
    const VoiceId id = mixer.Play(SineClip(2.0), {.Volume = 1.0F});
    const auto before = mixer.Render(0.5);
    ASSERT_TRUE(mixer.SetVolume(id, volume));
    const auto after = mixer.Render(0.5);
    EXPECT_NEAR(Rms(after, 0, 0.5) / Rms(before, 0, 0.5), volume, 0.01) << "volume " << volume;
  }
}

TEST(AudioMixerTest, FadeInRampsUpLinearly) {
  AudioMixer mixer;
  mixer.Play(SineClip(2.0), {.FadeInSeconds = 1.0F});
  const auto heard = mixer.Render(1.5);
  // Mean gain of a linear ramp over [a, b] is (a + b) / 2.
  EXPECT_NEAR(Rms(heard, 0.0, 0.1) / SineRms(0.5), 0.05, 0.02);
  EXPECT_NEAR(Rms(heard, 0.45, 0.55) / SineRms(0.5), 0.5, 0.02);
  EXPECT_NEAR(Rms(heard, 1.1, 1.5) / SineRms(0.5), 1.0, 0.01);
}

TEST(AudioMixerTest, StopWithFadeOutEndsTheVoice) {
  AudioMixer mixer;
  const VoiceId id = mixer.Play(SineClip(5.0));
  mixer.Render(0.5);
  ASSERT_TRUE(mixer.Stop(id, 0.5F));
  EXPECT_TRUE(mixer.GetVoiceState(id)->Stopping);
  const auto heard = mixer.Render(1.0);
  EXPECT_NEAR(Rms(heard, 0.0, 0.1) / SineRms(0.5), 0.9, 0.03);
  EXPECT_NEAR(Rms(heard, 0.2, 0.3) / SineRms(0.5), 0.5, 0.03);
  EXPECT_LT(Rms(heard, 0.51, 1.0), kSilence);
  EXPECT_TRUE(mixer.IsFinished(id));
  EXPECT_FALSE(mixer.Stop(id));
}

TEST(AudioMixerTest, StopWithoutFadeIsImmediate) {
  AudioMixer mixer;
  const VoiceId id = mixer.Play(SineClip(5.0));
  mixer.Render(0.1);
  ASSERT_TRUE(mixer.Stop(id));
  EXPECT_LT(Rms(mixer.Render(0.2), 0, 0.2), kSilence);
}

TEST(AudioMixerTest, LoopKeepsPlayingPastTheClipLength) {
  AudioMixer mixer;
  const VoiceId id = mixer.Play(SineClip(0.3), {.Loop = true});
  const auto heard = mixer.Render(1.0);
  EXPECT_NEAR(Rms(heard, 0.35, 0.65), SineRms(0.5), 0.01);
  EXPECT_NEAR(Rms(heard, 0.9, 1.0), SineRms(0.5), 0.01);
  EXPECT_TRUE(mixer.IsPlaying(id));
  EXPECT_NEAR(mixer.GetVoiceState(id)->PositionSeconds, 0.1, 0.001);
  // Turning the loop off lets it end at the clip's end.
  mixer.SetLoop(id, false);
  mixer.Render(0.3);
  EXPECT_TRUE(mixer.IsFinished(id));
}

TEST(AudioMixerTest, StartOffsetAndPause) {
  AudioMixer mixer;
  const VoiceId id = mixer.Play(SineClip(1.0), {.StartSeconds = 0.6F});
  EXPECT_NEAR(mixer.GetVoiceState(id)->PositionSeconds, 0.6, 0.001);
  mixer.SetPaused(id, true);
  EXPECT_LT(Rms(mixer.Render(0.5), 0, 0.5), kSilence);
  EXPECT_NEAR(mixer.GetVoiceState(id)->PositionSeconds, 0.6, 0.001);
  mixer.SetPaused(id, false);
  const auto heard = mixer.Render(0.6);
  EXPECT_NEAR(Rms(heard, 0.0, 0.4), SineRms(0.5), 0.01);
  EXPECT_LT(Rms(heard, 0.41, 0.6), kSilence);
  // An offset past the end of a one-shot plays nothing.
  EXPECT_TRUE(mixer.IsFinished(mixer.Play(SineClip(0.2), {.StartSeconds = 0.5F})));
}

TEST(AudioMixerTest, PanAttenuatesTheFarSide) {
  AudioMixer mixer;
  mixer.Play(SineClip(1.0), {.PanStereo = 1.0F});
  mixer.Play(SineClip(1.0), {.Volume = 0.5F, .PanStereo = -0.5F});
  const auto heard = mixer.Render(0.5);
  // Left: only the second voice; right: the first plus half of the second.
  EXPECT_NEAR(Rms(heard, 0, 0.5, 0), SineRms(0.25), 0.01);
  EXPECT_NEAR(Rms(heard, 0, 0.5, 1), SineRms(0.5 + 0.125), 0.01);
}

TEST(AudioMixerTest, VoiceLimitYieldsTheLeastImportant) {
  AudioMixer mixer(2);
  const VoiceId low = mixer.Play(SineClip(5.0), {.Priority = 1});
  const VoiceId high = mixer.Play(SineClip(5.0), {.Priority = 9});
  EXPECT_EQ(mixer.Play(SineClip(5.0), {.Priority = 0}), 0U);  // less important than all: refused
  // A voice with nothing left to hear takes no voice from anyone.
  EXPECT_TRUE(mixer.IsFinished(mixer.Play(SineClip(0.1), {.Priority = 99, .StartSeconds = 1.0F})));
  EXPECT_TRUE(mixer.IsPlaying(low));
  const VoiceId equal = mixer.Play(SineClip(5.0), {.Priority = 1});
  ASSERT_NE(equal, 0U);
  EXPECT_TRUE(mixer.IsFinished(low));  // the equal-priority older voice yielded
  const VoiceId top = mixer.Play(SineClip(5.0), {.Priority = 10});
  EXPECT_TRUE(mixer.IsFinished(equal));
  EXPECT_TRUE(mixer.IsPlaying(high));
  EXPECT_TRUE(mixer.IsPlaying(top));
  EXPECT_EQ(mixer.PlayingCount(), 2U);
}

TEST(AudioMixerTest, SpatialBlendAndPitchAreKept) {
  AudioMixer mixer;
  const VoiceId id = mixer.Play(SineClip(1.0), {.SpatialBlend = 1.0F, .Pitch = 1.5F});
  EXPECT_FLOAT_EQ(mixer.GetVoiceState(id)->SpatialBlend, 1.0F);
  EXPECT_FLOAT_EQ(mixer.GetVoiceState(id)->Pitch, 1.5F);
  // No listener yet: a 3D voice is heard as 2D at the clip's own rate.
  EXPECT_NEAR(Rms(mixer.Render(0.5), 0, 0.5), SineRms(0.5), 0.01);
}

TEST(AudioMixerTest, AdvanceMixesExactlyTheElapsedGameTime) {
  AudioMixer mixer;
  for (int i = 0; i < 60; ++i) mixer.Advance(1.0 / 60.0);
  EXPECT_EQ(mixer.RenderedFrames(), static_cast<std::uint64_t>(kAudioSampleRate));
  for (int i = 0; i < 30; ++i) mixer.Advance(1.0 / 30.0);
  EXPECT_EQ(mixer.RenderedFrames(), 2U * kAudioSampleRate);
  mixer.Advance(-1.0);
  mixer.Advance(0.0);
  EXPECT_EQ(mixer.RenderedFrames(), 2U * kAudioSampleRate);
}

// Headless and idle (no voice playing, nothing captured), Advance only
// counts frames; a voice started between two frames is mixed from the next
// one on exactly as by a mixer that mixed silence all along.
TEST(AudioMixerTest, IdleAdvanceMixesNothingAndAVoiceStartedLaterIsExact) {
  const auto clip = SineClip(0.05, 0.5, 440.0);
  AudioMixer idle;
  AudioMixer busy;  // captures throughout, so it mixes every frame
  busy.StartCapture();
  for (int i = 0; i < 7; ++i) {
    idle.Advance(1.0 / 60.0);
    busy.Advance(1.0 / 60.0);
  }
  EXPECT_EQ(idle.MixedFrames(), 0U);
  EXPECT_EQ(idle.RenderedFrames(), busy.RenderedFrames());
  // Paused voices are silent too: still nothing to mix.
  const VoiceId paused = idle.Play(clip, {.Paused = true});
  idle.Advance(1.0 / 60.0);
  busy.Advance(1.0 / 60.0);
  EXPECT_EQ(idle.MixedFrames(), 0U);
  idle.Stop(paused);

  const std::size_t before = busy.TakeCapture().size();
  EXPECT_EQ(before, 2 * busy.RenderedFrames());
  idle.StartCapture();
  idle.Play(clip);
  busy.Play(clip);
  for (int i = 0; i < 6; ++i) {
    idle.Advance(1.0 / 60.0);
    busy.Advance(1.0 / 60.0);
  }
  const auto heardIdle = idle.TakeCapture();
  const auto heardBusy = busy.TakeCapture();
  ASSERT_EQ(heardIdle.size(), heardBusy.size());
  EXPECT_EQ(heardIdle, heardBusy);
  // The clip from its first sample on, then silence once it ended.
  ASSERT_GT(heardIdle.size(), clip->Samples().size());
  EXPECT_TRUE(std::equal(clip->Samples().begin(), clip->Samples().end(), heardIdle.begin()));
  EXPECT_EQ(idle.RenderedFrames(), busy.RenderedFrames());
  EXPECT_EQ(idle.RenderedFrames(), static_cast<std::uint64_t>(std::floor(14.0 / 60.0 * kAudioSampleRate + 1e-6)));

  // Idle again once the clip ended and capture stopped.
  idle.StopCapture();
  const std::uint64_t mixed = idle.MixedFrames();
  EXPECT_GT(mixed, 0U);
  idle.Advance(1.0 / 60.0);
  EXPECT_EQ(idle.PlayingCount(), 0U);
  EXPECT_EQ(idle.MixedFrames(), mixed);
}

TEST(AudioMixerTest, ClippedSumAndSixteenBitOutput) {
  AudioMixer mixer;
  for (int i = 0; i < 4; ++i) mixer.Play(std::make_shared<AudioClip>("dc", std::vector<float>(2000, 0.5F)));
  std::vector<std::int16_t> out(200);
  mixer.MixS16(out.data(), 100);
  for (std::int16_t sample : out) EXPECT_EQ(sample, 32767);
}

TEST(AudioMixerTest, CaptureWritesAWavThatDecodesBack) {
  const auto path = std::filesystem::temp_directory_path() / ("brk-capture-" + std::to_string(::getpid()) + ".wav");
  AudioMixer mixer;
  mixer.StartCapture();
  mixer.Play(SineClip(0.5));
  for (int i = 0; i < 30; ++i) mixer.Advance(1.0 / 30.0);
  mixer.WriteCaptureWav(path);
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  std::filesystem::remove(path);
  auto clip = AudioClip::Decode(path.string(), bytes.str());
  EXPECT_NEAR(clip->LengthSeconds(), 1.0, 1e-6);
  EXPECT_NEAR(Rms(clip->Samples(), 0.0, 0.5), SineRms(0.5), 0.01);
  EXPECT_LT(Rms(clip->Samples(), 0.51, 1.0), kSilence);
}

TEST(AudioMixerTest, CaptureToAnUnwritablePathFailsNamingIt) {
  AudioMixer mixer;
  mixer.StartCapture();
  mixer.Render(0.01);
  try {
    mixer.WriteCaptureWav("/proc/brk-no-such-dir/out.wav");
    FAIL() << "wrote into /proc";
  } catch (const AudioError& error) {
    EXPECT_NE(std::string(error.what()).find("Failed to write WAV file '/proc/brk-no-such-dir/out.wav'"),
              std::string::npos)
        << error.what();
  }
}

}  // namespace
}  // namespace engine
