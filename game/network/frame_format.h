// The frame format of the game's TCP channels: a 10-byte big-endian header
// (body length, compression, encryption, message id) followed by the body.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace Brackenly::Network {

// Bytes of every frame header.
inline constexpr int kFrameHeaderLength = 10;

struct FrameHeader {
  std::int32_t PacketLength = 0;  // body bytes, the header not included
  std::int16_t CompressionType = 0;
  std::int16_t EncryptionType = 0;
  std::int16_t Id = 0;

  // What a receiver accepts: a body length of 0 or more and an id above 0.
  bool IsValid() const { return PacketLength >= 0 && Id > 0; }
  bool operator==(const FrameHeader&) const = default;
};

// Writes the 10 header bytes at out[0..9]; `out` must hold 10 bytes.
void WriteFrameHeader(const FrameHeader& header, std::span<std::uint8_t, kFrameHeaderLength> out);
// Reads the 10 header bytes at in[0..9].
FrameHeader ReadFrameHeader(std::span<const std::uint8_t, kFrameHeaderLength> in);

// The message id a 32-bit id travels as: its low 16 bits, read as signed.
inline std::int16_t WireMessageId(std::int32_t id) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(id) & 0xFFFFU));
}

}  // namespace Brackenly::Network
