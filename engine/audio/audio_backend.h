// The process-wide SDL audio state behind decoding and device output.
// Internal to engine/audio: SDL_mixer is opened at the engine's format
// (float stereo, kAudioSampleRate, no format changes allowed) either on the
// dummy driver (decoding only) or on the real driver (device output).
#pragma once

#include <cstdint>

namespace engine::audio_backend {

using OutputCallback = void (*)(void* user, std::uint8_t* stream, int length);

// Makes sure SDL_mixer is open so clips can be decoded; opens it on the dummy
// driver when nothing is open. Throws AudioError when SDL refuses.
void EnsureDecoder();

// Opens the output device on the driver SDL picks (SDL_AUDIODRIVER, else its
// default) and routes its callback to `callback`. One output at a time:
// throws AudioError when another is open or the device cannot be opened.
void OpenOutput(OutputCallback callback, void* user);

// Detaches the output callback (it no longer runs once this returns) and
// closes the device. Does nothing when `user` is not the open output.
void CloseOutput(void* user);

// Name of the driver in use, or "" when audio is closed.
const char* CurrentDriver();

// Closes SDL_mixer and SDL audio (at the end of a run or of a test).
void Shutdown();

}  // namespace engine::audio_backend
