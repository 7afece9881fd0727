// Tones and measurements shared by the audio tests.
#pragma once

#include <cmath>
#include <cstddef>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/wav_file.h"

namespace engine::test {

// Interleaved samples of a sine tone.
inline std::vector<float> SineSamples(double frequency, double seconds, float amplitude, int rate, int channels) {
  const auto frames = static_cast<std::size_t>(std::llround(seconds * rate));
  std::vector<float> samples;
  samples.reserve(frames * channels);
  for (std::size_t i = 0; i < frames; ++i) {
    const float value =
        amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * frequency * static_cast<double>(i) / rate));
    for (int c = 0; c < channels; ++c) samples.push_back(value);
  }
  return samples;
}

// A sine WAV file's bytes.
inline std::string SineWav(double frequency, double seconds, float amplitude = 0.5F, int rate = kAudioSampleRate,
                           int channels = 1) {
  return EncodeWav16(SineSamples(frequency, seconds, amplitude, rate, channels), rate, channels);
}

// A clip of a sine tone made directly at the engine format.
inline std::shared_ptr<AudioClip> SineClip(double seconds, float amplitude = 0.5F, double frequency = 440.0) {
  return std::make_shared<AudioClip>("sine", SineSamples(frequency, seconds, amplitude, kAudioSampleRate, 2));
}

// Root mean square of interleaved stereo samples between two times (seconds).
inline double Rms(const std::vector<float>& samples, double from, double to, int channel = -1) {
  const auto first = static_cast<std::size_t>(from * kAudioSampleRate);
  const auto last = std::min(static_cast<std::size_t>(to * kAudioSampleRate), samples.size() / kAudioChannels);
  double sum = 0.0;
  std::size_t count = 0;
  for (std::size_t frame = first; frame < last; ++frame) {
    for (int c = 0; c < kAudioChannels; ++c) {
      if (channel >= 0 && c != channel) continue;
      const double value = samples[frame * kAudioChannels + c];
      sum += value * value;
      ++count;
    }
  }
  return count == 0 ? 0.0 : std::sqrt(sum / static_cast<double>(count));
}

// RMS of a full-scale sine of amplitude `a`.
inline double SineRms(double amplitude) { return amplitude / std::numbers::sqrt2; }

}  // namespace engine::test
