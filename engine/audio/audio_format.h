// The one sample format the engine's audio works in: every clip is decoded
// to it and the mixer renders it, so no conversion happens while mixing.
#pragma once

namespace engine {

// Frames per second of every clip and of the mixer's output.
inline constexpr int kAudioSampleRate = 44100;
// Interleaved stereo: left, right.
inline constexpr int kAudioChannels = 2;

}  // namespace engine
