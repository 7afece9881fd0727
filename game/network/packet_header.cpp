/*
 * Moves a packet's fixed-size header between its record and a byte buffer; both directions share
 * one bounds check and return the offset just past the header.
 */
#include "game/network/packet_header.h"

namespace Brackenly::Network {
namespace {

// The sign test must come before the cast: -1 cast and added to the 10 header bytes would wrap to
// 9 and pass. A 16-byte buffer takes start 6 but not 7.
bool Fits(std::size_t bufferLength, const void* data, int startLength) {
  return data != nullptr && startLength >= 0 &&
         static_cast<std::size_t>(startLength) + static_cast<std::size_t>(kFrameHeaderLength) <= bufferLength;
}

}  // namespace

int PacketHeaderBase::Encode(std::span<std::uint8_t> buffer, int startLength) const {
  if (!Fits(buffer.size(), buffer.data(), startLength)) return -1;
  WriteFrameHeader(m_Header, std::span<std::uint8_t, kFrameHeaderLength>(buffer.data() + startLength,
                                                                          kFrameHeaderLength));
  return startLength + kFrameHeaderLength;
}

int PacketHeaderBase::Decode(std::span<const std::uint8_t> buffer, int startLength) {
  if (!Fits(buffer.size(), buffer.data(), startLength)) return -1;
  m_Header = ReadFrameHeader(
      std::span<const std::uint8_t, kFrameHeaderLength>(buffer.data() + startLength, kFrameHeaderLength));
  return startLength + kFrameHeaderLength;
}

}  // namespace Brackenly::Network
