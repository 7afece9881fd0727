// Splits a byte stream into frames whatever the chunks it arrives in: a
// frame split across reads waits for its rest, several frames in one read
// come out one by one. A header with a negative or oversized length breaks
// the stream (its frame boundary is lost) and is reported, never allocated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "game/network/frame_format.h"

namespace Brackenly::Network {

class FrameReader {
 public:
  struct Frame {
    FrameHeader Header;
    std::string Body;
  };

  // Bodies longer than `maxPacketLength` bytes break the stream.
  explicit FrameReader(std::int32_t maxPacketLength) : m_MaxPacketLength(maxPacketLength) {}

  // Appends received bytes (ignored once the stream is broken).
  void Feed(std::string_view bytes);
  // The next complete frame, or nothing when more bytes are needed or the
  // stream is broken. Frames with an id of 0 or less come out too: whether
  // to drop them is the caller's rule.
  std::optional<Frame> Next();

  bool Failed() const { return !m_Error.empty(); }
  // Why the stream broke, empty while it is fine.
  const std::string& Error() const { return m_Error; }
  // Bytes received and not yet taken as frames.
  std::size_t Buffered() const { return m_Buffer.size() - m_Offset; }

 private:
  const std::int32_t m_MaxPacketLength;
  std::string m_Buffer;
  std::size_t m_Offset = 0;
  std::string m_Error;
};

}  // namespace Brackenly::Network
