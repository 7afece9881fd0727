// Device output through SDL (run with SDL_AUDIODRIVER=dummy): the callback
// pulls from the mixer, and one mixer owns the device at a time.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_mixer.h"
#include "tests/engine/audio/test_tones.h"

namespace engine {
namespace {

// Waits (bounded) until `done` holds; the device runs on its own thread.
template <class Done>
bool WaitFor(Done done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

TEST(AudioDeviceTest, DeviceCallbackPullsTheMix) {
  AudioMixer mixer;
  mixer.OpenDevice();
  ASSERT_TRUE(mixer.IsDeviceOpen());
  EXPECT_STREQ(audio_backend::CurrentDriver(), "dummy");
  mixer.StartCapture();
  const VoiceId id = mixer.Play(test::SineClip(0.1));
  ASSERT_TRUE(WaitFor([&] { return mixer.IsFinished(id); }));
  mixer.Advance(1.0);  // ignored: the device drives mixing
  mixer.CloseDevice();
  const auto heard = mixer.TakeCapture();
  EXPECT_GT(test::Rms(heard, 0.0, heard.size() / 2.0 / kAudioSampleRate), 0.05);
  EXPECT_FALSE(mixer.IsDeviceOpen());
}

TEST(AudioDeviceTest, OneMixerOwnsTheDevice) {
  AudioMixer first;
  AudioMixer second;
  first.OpenDevice();
  EXPECT_THROW(second.OpenDevice(), AudioError);
  first.CloseDevice();
  second.OpenDevice();
  EXPECT_TRUE(second.IsDeviceOpen());
  // Decoding still works while the real device is open.
  EXPECT_NO_THROW(AudioClip::Decode("x.wav", test::SineWav(440.0, 0.05)));
}

}  // namespace
}  // namespace engine
