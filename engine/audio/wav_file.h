// 16-bit PCM WAV output: captured mixes, test fixtures and demo sounds.
#pragma once

#include <filesystem>
#include <span>
#include <string>

namespace engine {

// A complete WAV file holding `samples` (interleaved, `channels` per frame,
// clamped to [-1, 1]) as 16-bit PCM.
std::string EncodeWav16(std::span<const float> samples, int sampleRate, int channels);

// Writes EncodeWav16(...) to `path`, creating its folder. Throws AudioError
// "Failed to write WAV file '<path>': <reason>." on failure.
void WriteWavFile(const std::filesystem::path& path, std::span<const float> samples, int sampleRate, int channels);

}  // namespace engine
