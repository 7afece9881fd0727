/*
 * Converts a FrameHeader to and from its 10 wire bytes, most significant byte first whatever the
 * host's byte order. The length starts at byte 0, compression at 4, encryption at 6 and the id at
 * 8, and writer and reader must agree on these offsets. Neither checks the values, so callers
 * apply IsValid or their own limits.
 */
#include "game/network/frame_format.h"

namespace Brackenly::Network {
namespace {

void Put32(std::uint8_t* out, std::int32_t value) {
  // Shifting an unsigned copy keeps negative values intact: -2 is written as FF FF FF FE.
  const auto v = static_cast<std::uint32_t>(value);
  out[0] = static_cast<std::uint8_t>(v >> 24);
  out[1] = static_cast<std::uint8_t>(v >> 16);
  out[2] = static_cast<std::uint8_t>(v >> 8);
  out[3] = static_cast<std::uint8_t>(v);
}

void Put16(std::uint8_t* out, std::int16_t value) {
  const auto v = static_cast<std::uint16_t>(value);
  out[0] = static_cast<std::uint8_t>(v >> 8);
  out[1] = static_cast<std::uint8_t>(v);
}

std::int32_t Get32(const std::uint8_t* in) {
  const std::uint32_t v = (static_cast<std::uint32_t>(in[0]) << 24) | (static_cast<std::uint32_t>(in[1]) << 16) |
                          (static_cast<std::uint32_t>(in[2]) << 8) | static_cast<std::uint32_t>(in[3]);
  return static_cast<std::int32_t>(v);
}

std::int16_t Get16(const std::uint8_t* in) {
  // Bytes FF FE form 0xFFFE, which the signed cast turns back into -2.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>((in[0] << 8) | in[1]));
}

}  // namespace

void WriteFrameHeader(const FrameHeader& header, std::span<std::uint8_t, kFrameHeaderLength> out) {
  Put32(out.data(), header.PacketLength);
  Put16(out.data() + 4, header.CompressionType);
  Put16(out.data() + 6, header.EncryptionType);
  Put16(out.data() + 8, header.Id);
}

FrameHeader ReadFrameHeader(std::span<const std::uint8_t, kFrameHeaderLength> in) {
  FrameHeader header;
  header.PacketLength = Get32(in.data());
  header.CompressionType = Get16(in.data() + 4);
  header.EncryptionType = Get16(in.data() + 6);
  header.Id = Get16(in.data() + 8);
  return header;
}

}  // namespace Brackenly::Network
