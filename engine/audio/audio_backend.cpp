// SDL audio and SDL_mixer, opened only when needed and at one fixed format.
#include "engine/audio/audio_backend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_format.h"

namespace engine::audio_backend {
namespace {

enum class State { Closed, Decoder, Output };

// Main-thread state; the device thread never reads it.
State g_State = State::Closed;
void* g_OutputUser = nullptr;

constexpr int kDeviceChunkFrames = 1024;

// Opens SDL audio and SDL_mixer; `forceDummy` opens the dummy driver whatever
// SDL_AUDIODRIVER says, so decoding never needs sound hardware.
void Open(bool forceDummy) {
  if (forceDummy) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
  const int initResult = SDL_InitSubSystem(SDL_INIT_AUDIO);
  if (forceDummy) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  if (initResult != 0) {
    throw AudioError(std::string("Failed to initialise SDL audio: ") + SDL_GetError() + ".");
  }
  Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG | MIX_INIT_FLAC);  // a missing codec only fails its own files
  // No allowed changes: SDL converts to the device, and every decoded chunk
  // arrives in exactly the engine's format.
  if (Mix_OpenAudioDevice(kAudioSampleRate, AUDIO_F32SYS, kAudioChannels, kDeviceChunkFrames, nullptr, 0) != 0) {
    const std::string reason = Mix_GetError();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    throw AudioError("Failed to open the audio device: " + reason + ".");
  }
  g_State = forceDummy ? State::Decoder : State::Output;
}

void Close() {
  if (g_State == State::Closed) return;
  Mix_HookMusic(nullptr, nullptr);
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  g_State = State::Closed;
  g_OutputUser = nullptr;
}

}  // namespace

void EnsureDecoder() {
  if (g_State == State::Closed) Open(true);
}

void OpenOutput(OutputCallback callback, void* user) {
  if (g_State == State::Output) {
    if (g_OutputUser == user) return;
    throw AudioError("Failed to open the audio device: another mixer already owns it.");
  }
  Close();  // the dummy decoder gives way; decoded clips are our own copies
  Open(false);
  g_OutputUser = user;
  // Mix_HookMusic takes the device lock, so the callback starts cleanly.
  Mix_HookMusic(callback, user);
}

void CloseOutput(void* user) {
  if (g_State != State::Output || g_OutputUser != user) return;
  Close();
}

const char* CurrentDriver() {
  if (g_State == State::Closed) return "";
  const char* name = SDL_GetCurrentAudioDriver();
  return name != nullptr ? name : "";
}

void Shutdown() { Close(); }

}  // namespace engine::audio_backend
