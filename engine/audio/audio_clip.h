// Decoded audio: PCM ready for the mixer.
#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_format.h"
#include "engine/core/asset.h"

namespace engine {

// Failure of the audio layer (decoding, device, file output); the message
// names the asset, device or file.
class AudioError : public std::runtime_error {
 public:
  explicit AudioError(const std::string& message) : std::runtime_error(message) {}
};

// A sound decoded to interleaved stereo float samples at kAudioSampleRate.
// Immutable once made, so the mixer thread may read it without a lock.
class AudioClip : public Asset {
 public:
  // `samples` are interleaved stereo (an odd trailing sample is dropped).
  AudioClip(std::string name, std::vector<float> samples);
  const char* TypeName() const override { return "AudioClip"; }

  // Decodes WAV, MP3, OGG or FLAC bytes; the format is found from the bytes,
  // never from the name, so a ".mp3" asset may hold WAV data. Throws
  // AudioError "Failed to decode audio '<name>': <reason>." on bad data.
  static std::shared_ptr<AudioClip> Decode(const std::string& name, std::string_view bytes);

  const std::vector<float>& Samples() const { return m_Samples; }
  std::size_t FrameCount() const { return m_Samples.size() / kAudioChannels; }
  double LengthSeconds() const { return static_cast<double>(FrameCount()) / kAudioSampleRate; }

 private:
  std::vector<float> m_Samples;
};

}  // namespace engine
