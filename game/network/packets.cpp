/*
 * Fills pooled packets with a copy of the body and empties them for reuse; both directions share
 * the length check and the capacity trim.
 */
#include "game/network/packets.h"

#include <limits>

#include "framework/core/exception.h"

namespace Brackenly::Network {
namespace {

// clear() keeps the capacity, so a 4 KB body leaves its buffer for the next use, while a buffer
// above 64 KB is asked to give its memory back.
void ReleaseBody(std::string& bytes) {
  bytes.clear();
  if (bytes.capacity() > kRetainedBodyCapacity) bytes.shrink_to_fit();
}

std::int32_t BodyLength(std::size_t size) {
  if (size > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    throw framework::FrameworkException("A packet body of " + std::to_string(size) +
                                        " bytes is too large; at most 2147483647 bytes fit in a frame.");
  }
  return static_cast<std::int32_t>(size);
}

}  // namespace

void CSPacketBase::Initialize(std::int32_t handleMessageID, std::string_view data) {
  // The length check runs first, so an oversized body throws before any field changes.
  mPacketLength = BodyLength(data.size());
  mHandleMessageID = handleMessageID;
  mBytes.assign(data);
}

void CSPacketBase::Clear() {
  mHandleMessageID = 0;
  mPacketLength = 0;
  ReleaseBody(mBytes);
}

void SCPacketBase::Initialize(std::int32_t handleMessageID, framework::MemoryStream& source) {
  mHandleMessageID = handleMessageID;
  mPacketLength = BodyLength(source.Length());
  mBytes.assign(source.View());
  source.SetPosition(0);
}

void SCPacketBase::Clear() {
  mHandleMessageID = 0;
  mPacketLength = 0;
  ReleaseBody(mBytes);
}

}  // namespace Brackenly::Network
