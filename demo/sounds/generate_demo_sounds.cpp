// Writes the demo game's sounds into an asset root: short synthesised tones
// described by the table below, so the demo needs no recorded audio.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#if BRK_HAVE_SNDFILE
#include <sndfile.h>
#endif

#include "engine/audio/audio_format.h"
#include "engine/audio/wav_file.h"

namespace {

enum class Wave { Sine, Square, Triangle };

struct Note {
  float Frequency;  // Hz; 0 is a rest
  float Seconds;
};

struct Recipe {
  const char* AssetName;  // relative to the asset root
  Wave Shape;
  float Amplitude;
  float DecayPerSecond;  // exponential decay within each note; 0 holds
  std::vector<Note> Notes;
};

// Names follow the asset paths the game builds: Music/{0}.mp3,
// Sounds/{dir}/{name}.wav, Sounds/UISounds/{name}.wav.
const std::vector<Recipe>& Recipes() {
  // Built on the first call and kept until exit, so the returned reference stays valid.
  static const std::vector<Recipe> recipes = {
      {"Assets/GameMain/Music/Theme.mp3", Wave::Triangle, 0.30F, 0.8F,
       {{262, 0.5F}, {330, 0.5F}, {392, 0.5F}, {523, 0.5F}, {392, 0.5F}, {330, 0.5F}, {294, 0.5F}, {247, 0.5F}}},
      {"Assets/GameMain/Music/Calm.mp3", Wave::Sine, 0.25F, 0.4F,
       {{220, 1.0F}, {277, 1.0F}, {330, 1.0F}, {277, 1.0F}}},
      {"Assets/GameMain/Sounds/Common/Coin.wav", Wave::Square, 0.20F, 6.0F, {{988, 0.08F}, {1319, 0.25F}}},
      {"Assets/GameMain/Sounds/Common/Alert.wav", Wave::Square, 0.20F, 2.0F, {{660, 0.15F}, {0, 0.05F}, {660, 0.15F}}},
      {"Assets/GameMain/Sounds/Common/Build.wav", Wave::Triangle, 0.35F, 8.0F, {{110, 0.12F}, {0, 0.06F}, {98, 0.2F}}},
      {"Assets/GameMain/Sounds/UISounds/Click.wav", Wave::Sine, 0.40F, 30.0F, {{1200, 0.06F}}},
      {"Assets/GameMain/Sounds/UISounds/Open.wav", Wave::Sine, 0.35F, 6.0F, {{523, 0.08F}, {784, 0.14F}}},
      {"Assets/GameMain/Sounds/UISounds/Close.wav", Wave::Sine, 0.35F, 6.0F, {{784, 0.08F}, {523, 0.14F}}},
  };
  return recipes;
}

float Oscillator(Wave shape, double phase) {
  // Phase is counted in cycles, not radians; only its fraction matters, so 2.25 gives 0.25.
  const double cycle = phase - std::floor(phase);
  switch (shape) {
    case Wave::Sine: return static_cast<float>(std::sin(2.0 * std::numbers::pi * cycle));
    case Wave::Square: return cycle < 0.5 ? 1.0F : -1.0F;
    // Rises from -1 at 0 to 1 at 0.5, then falls back: 0.25 and 0.75 both give 0.
    case Wave::Triangle: return static_cast<float>(cycle < 0.5 ? 4.0 * cycle - 1.0 : 3.0 - 4.0 * cycle);
  }
  return 0.0F;
}

// Interleaved stereo at the engine rate; each note has a 5 ms attack and
// release so joins do not click.
std::vector<float> Synthesise(const Recipe& recipe) {
  constexpr int rate = engine::kAudioSampleRate;
  std::vector<float> samples;
  for (const Note& note : recipe.Notes) {
    const int frames = static_cast<int>(note.Seconds * rate);
    const int edge = rate / 200;
    for (int i = 0; i < frames; ++i) {
      const double t = static_cast<double>(i) / rate;
      float value = 0.0F;
      // A rest still adds its frames as zeros, which keeps the gap between notes.
      if (note.Frequency > 0.0F) {
        // The smallest of full level, rise and fall wins. It is 0 at the first frame, 0.5 halfway
        // through the attack, and 1 / edge at the last frame.
        const float envelope = std::min({1.0F, static_cast<float>(i) / edge, static_cast<float>(frames - i) / edge});
        // Time restarts at 0 with each note, and so do phase and decay. For the click, with
        // amplitude 0.4 and decay 30, the level 0.05 s in is 0.4 * exp(-1.5), about 0.09.
        value = recipe.Amplitude * envelope * static_cast<float>(std::exp(-recipe.DecayPerSecond * t)) *
                Oscillator(recipe.Shape, note.Frequency * t);
      }
      // The same value goes to left and right, so this pair of pushes must agree with the channel
      // count given to the writers.
      samples.push_back(value);
      samples.push_back(value);
    }
  }
  return samples;
}

bool EndsWith(const std::string& text, const char* suffix) {
  const std::string end(suffix);
  // The length check comes first, because the subtraction would wrap around on a text shorter than
  // the suffix.
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// True when the file was written as MP3.
bool TryWriteMp3(const std::filesystem::path& path, const std::vector<float>& samples) {
#if BRK_HAVE_SNDFILE
  SF_INFO info{};
  info.samplerate = engine::kAudioSampleRate;
  info.channels = engine::kAudioChannels;
  info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
  SNDFILE* file = sf_open(path.string().c_str(), SFM_WRITE, &info);
  // Opening fails when the library cannot encode MP3, and the caller then falls back to WAV.
  if (file == nullptr) return false;
  // The library counts frames, not floats, so the sample count is divided by the channels.
  const sf_count_t frames = static_cast<sf_count_t>(samples.size() / engine::kAudioChannels);
  const bool ok = sf_writef_float(file, samples.data(), frames) == frames;
  // The close stands first in the condition so that the file is closed even after a short write.
  return sf_close(file) == 0 && ok;
#else
  (void)path;
  (void)samples;
  return false;
#endif
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: brk-demo-sounds ASSET_ROOT\n");
    return 2;
  }
  const std::filesystem::path root = argv[1];
  try {
    for (const Recipe& recipe : Recipes()) {
      const std::filesystem::path path = root / recipe.AssetName;
      const std::vector<float> samples = Synthesise(recipe);
      std::filesystem::create_directories(path.parent_path());
      // After a failed try the WAV data goes to the same .mp3 path. Decoding still works because
      // the clip loader finds the format from the bytes, not from the name.
      if (EndsWith(recipe.AssetName, ".mp3") && TryWriteMp3(path, samples)) continue;
      engine::WriteWavFile(path, samples, engine::kAudioSampleRate, engine::kAudioChannels);
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "brk-demo-sounds: %s\n", error.what());
    // Failure while writing returns 1, and wrong usage returns 2. Files finished before the error
    // stay on disk.
    return 1;
  }
  return 0;
}
