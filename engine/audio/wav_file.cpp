// RIFF/WAVE writer, little-endian whatever the host order.
#include "engine/audio/wav_file.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <system_error>

#include "engine/audio/audio_clip.h"

namespace engine {
namespace {

// Writes the low byte first by shifting, so the result does not depend on the host's byte order.
void PutU16(std::string& out, std::uint16_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>(value >> 8));
}
void PutU32(std::string& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

}  // namespace

std::string EncodeWav16(std::span<const float> samples, int sampleRate, int channels) {
  // Two bytes per sample; the sizes in the header are 32-bit fields.
  const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  std::string out;
  out.reserve(44 + dataBytes);
  out += "RIFF";
  // The RIFF size leaves out its own 8 bytes, hence 36 of the 44 header bytes. One stereo frame
  // has 4 data bytes, a size of 40 and 48 bytes in total.
  PutU32(out, 36 + dataBytes);
  out += "WAVEfmt ";
  PutU32(out, 16);
  PutU16(out, 1);  // PCM
  PutU16(out, static_cast<std::uint16_t>(channels));
  PutU32(out, static_cast<std::uint32_t>(sampleRate));
  // Bytes per second, then bytes per frame: 44100 Hz stereo gives 176400 and 4.
  PutU32(out, static_cast<std::uint32_t>(sampleRate * channels * 2));
  PutU16(out, static_cast<std::uint16_t>(channels * 2));
  PutU16(out, 16);
  out += "data";
  PutU32(out, dataBytes);
  for (float sample : samples) {
    const float clamped = std::clamp(sample, -1.0F, 1.0F);
    const auto value = static_cast<std::int16_t>(std::lround(clamped * 32767.0F));
    // The cast keeps the two's complement bits, so -1 is stored as FF FF.
    PutU16(out, static_cast<std::uint16_t>(value));
  }
  return out;
}

void WriteWavFile(const std::filesystem::path& path, std::span<const float> samples, int sampleRate, int channels) {
  auto fail = [&path](const std::string& reason) {
    return AudioError("Failed to write WAV file '" + path.string() + "': " + reason + ".");
  };
  std::error_code ec;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  if (ec) throw fail(ec.message());
  // Encoded before the file is opened, so running out of memory here does not truncate an existing
  // file.
  const std::string bytes = EncodeWav16(samples, sampleRate, channels);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw fail("cannot open the file");
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffered bytes, so a failed flush shows up in the check that follows.
  out.close();
  if (!out) throw fail("write error");
}

}  // namespace engine
