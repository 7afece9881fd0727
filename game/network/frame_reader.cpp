/*
 * Collects received bytes in one string and cuts complete frames from it, with m_Offset marking
 * how far Next has read. Callers Feed a chunk, then call Next until it returns nothing. A bad
 * length sets m_Error, and from then on both methods do nothing.
 */
#include "game/network/frame_reader.h"

#include <fmt/format.h>

namespace Brackenly::Network {

void FrameReader::Feed(std::string_view bytes) {
  if (Failed()) return;
  // Drop what was taken before growing, so the buffer holds at most one frame plus one read.
  if (m_Offset > 0 && (m_Offset == m_Buffer.size() || m_Offset >= m_Buffer.size() / 2)) {
    // Waiting until at least half is consumed avoids shifting the remainder on every read.
    m_Buffer.erase(0, m_Offset);
    m_Offset = 0;
  }
  m_Buffer.append(bytes);
}

std::optional<FrameReader::Frame> FrameReader::Next() {
  if (Failed() || Buffered() < static_cast<std::size_t>(kFrameHeaderLength)) return std::nullopt;
  const auto* at = reinterpret_cast<const std::uint8_t*>(m_Buffer.data() + m_Offset);
  const FrameHeader header = ReadFrameHeader(std::span<const std::uint8_t, kFrameHeaderLength>(at, kFrameHeaderLength));
  if (header.PacketLength < 0 || header.PacketLength > m_MaxPacketLength) {
    m_Error = fmt::format("Invalid packet length {} in a frame header (message id {}); expected 0 to {}.",
                          header.PacketLength, header.Id, m_MaxPacketLength);
    return std::nullopt;
  }
  // A body length of 5 needs 15 buffered bytes; with fewer, m_Offset stays put and the header is
  // parsed again next time.
  const std::size_t total = static_cast<std::size_t>(kFrameHeaderLength) + static_cast<std::size_t>(header.PacketLength);
  if (Buffered() < total) return std::nullopt;
  Frame frame{header, m_Buffer.substr(m_Offset + kFrameHeaderLength, static_cast<std::size_t>(header.PacketLength))};
  m_Offset += total;
  return frame;
}

}  // namespace Brackenly::Network
