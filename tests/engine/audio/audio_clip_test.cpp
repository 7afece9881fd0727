// Decoding from bytes: formats by content, conversion to the engine format,
// and clear errors for bad data.
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_clip.h"
#include "tests/engine/audio/test_tones.h"

#if BRK_HAVE_SNDFILE
#include <sndfile.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#endif

namespace engine {
namespace {

using test::Rms;
using test::SineRms;
using test::SineWav;

// Feeds in-memory audio bytes to AudioClip::Decode and judges the resulting clip by its length and
// RMS level. The WAV inputs are synthesised by SineWav, so the expected level follows from the
// amplitude: 0.5 gives an RMS of about 0.354. The MP3 input goes through a temporary file written
// by libsndfile, and that part is built only when BRK_HAVE_SNDFILE is set.
struct WavCase {
  int Rate;
  int Channels;
  double Seconds;
};

TEST(AudioClipTest, DecodesWavToEngineFormat) {
  for (const WavCase& c : {WavCase{44100, 2, 0.5}, WavCase{22050, 1, 0.5}, WavCase{48000, 1, 0.25}}) {
    SCOPED_TRACE("rate " + std::to_string(c.Rate) + " channels " + std::to_string(c.Channels));
    auto clip = AudioClip::Decode("tone.wav", SineWav(440.0, c.Seconds, 0.5F, c.Rate, c.Channels));
    EXPECT_EQ(clip->GetName(), "tone.wav");
    EXPECT_NEAR(clip->LengthSeconds(), c.Seconds, 0.01);
    // Resampled or not, the tone keeps its level on both channels.
    EXPECT_NEAR(Rms(clip->Samples(), 0.05, c.Seconds - 0.05, 0), SineRms(0.5), 0.02);
    // Cutting 0.05 s from each end keeps edge effects out of the level; the 0.25 s case is
    // measured from 0.05 to 0.20 s.
    EXPECT_NEAR(Rms(clip->Samples(), 0.05, c.Seconds - 0.05, 1), SineRms(0.5), 0.02);
  }
}

TEST(AudioClipTest, FormatComesFromTheBytesNotTheName) {
  auto clip = AudioClip::Decode("Assets/GameMain/Music/Theme.mp3", SineWav(440.0, 0.3));
  EXPECT_NEAR(clip->LengthSeconds(), 0.3, 0.01);
}

TEST(AudioClipTest, BadDataFailsNamingTheAsset) {
  // Thirty bytes end inside the 44-byte header of a plain PCM WAV, so the RIFF tag is there but no
  // samples are.
  const std::string truncatedWav = SineWav(440.0, 0.1).substr(0, 30);
  for (const std::string& bytes : {std::string(), std::string("definitely not audio, just some text"), truncatedWav}) {
    try {
      AudioClip::Decode("Assets/Bad/Noise.wav", bytes);
      // Reached only if Decode returned; the failure is non-fatal, so the remaining inputs still
      // run.
      ADD_FAILURE() << "decoded " << bytes.size() << " bad bytes";
    } catch (const AudioError& error) {
      EXPECT_NE(std::string(error.what()).find("Failed to decode audio 'Assets/Bad/Noise.wav': "), std::string::npos)
          << error.what();
    }
  }
}

TEST(AudioClipTest, DecodingNeedsNoSoundHardware) {
  // Shutting down first means Decode cannot lean on a backend left running by an earlier test.
  audio_backend::Shutdown();
  AudioClip::Decode("a.wav", SineWav(440.0, 0.05));
  EXPECT_STREQ(audio_backend::CurrentDriver(), "dummy");
}

#if BRK_HAVE_SNDFILE
// MP3 bytes encoded here, so the test does not depend on the demo.
std::string EncodeMp3(const std::vector<float>& stereo) {
  const std::string path = (std::filesystem::temp_directory_path() / ("brk-audio-" + std::to_string(::getpid()) + ".mp3")).string();
  SF_INFO info{};
  info.samplerate = kAudioSampleRate;
  info.channels = 2;
  info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file == nullptr) return {};
  // libsndfile counts frames here, not floats, hence the halved size for stereo.
  sf_writef_float(file, stereo.data(), static_cast<sf_count_t>(stereo.size() / 2));
  sf_close(file);
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  std::filesystem::remove(path);
  return bytes.str();
}

TEST(AudioClipTest, DecodesMp3) {
  const std::string mp3 = EncodeMp3(test::SineSamples(440.0, 1.0, 0.5F, kAudioSampleRate, 2));
  if (mp3.empty()) GTEST_SKIP() << "this libsndfile cannot encode MP3";
  ASSERT_EQ(static_cast<unsigned char>(mp3[0]), 0xFF);  // an MPEG frame, not a WAV in disguise
  auto clip = AudioClip::Decode("Assets/GameMain/Music/Tone.wav", mp3);
  // MP3 is coded in whole frames with padding, so the length gets a wider tolerance than for WAV
  // and the level is taken from the middle.
  EXPECT_NEAR(clip->LengthSeconds(), 1.0, 0.06);
  EXPECT_NEAR(Rms(clip->Samples(), 0.2, 0.8), SineRms(0.5), 0.05);
}
#endif

}  // namespace
}  // namespace engine
