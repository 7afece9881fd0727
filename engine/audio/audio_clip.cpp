// Decoding through SDL_mixer, which finds the format from the bytes.
#include "engine/audio/audio_clip.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstring>
#include <limits>

#include "engine/audio/audio_backend.h"

namespace engine {

AudioClip::AudioClip(std::string name, std::vector<float> samples)
    : Asset(std::move(name)), m_Samples(std::move(samples)) {
  if (m_Samples.size() % kAudioChannels != 0) m_Samples.pop_back();
}

std::shared_ptr<AudioClip> AudioClip::Decode(const std::string& name, std::string_view bytes) {
  auto fail = [&name](const std::string& reason) {
    return AudioError("Failed to decode audio '" + name + "': " + reason + ".");
  };
  if (bytes.empty()) throw fail("the data is empty");
  if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) throw fail("the data is too large");
  try {
    audio_backend::EnsureDecoder();
  } catch (const AudioError& error) {
    throw fail(error.what());
  }
  SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (stream == nullptr) throw fail(SDL_GetError());
  Mix_Chunk* chunk = Mix_LoadWAV_RW(stream, 1);
  if (chunk == nullptr) {
    std::string reason = Mix_GetError();
    if (reason.empty()) reason = "unrecognised audio data";
    throw fail(reason);
  }
  // The mixer is open at float stereo with no changes allowed (see the
  // backend), so the chunk is already in the engine's format.
  std::vector<float> samples(chunk->alen / sizeof(float));
  if (!samples.empty()) std::memcpy(samples.data(), chunk->abuf, samples.size() * sizeof(float));
  Mix_FreeChunk(chunk);
  return std::make_shared<AudioClip>(name, std::move(samples));
}

}  // namespace engine
