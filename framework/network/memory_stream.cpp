/*
 * Implements a byte buffer in which reads and writes share one position, so a caller that writes
 * and then reads back must move the position first. The position stays at or below the length,
 * which is why the reads can subtract without wrapping.
 */
#include "framework/network/memory_stream.h"

#include <algorithm>
#include <cstring>

#include "framework/core/exception.h"

namespace framework {

void MemoryStream::SetPosition(std::size_t position) {
  if (position > m_Bytes.size()) {
    throw FrameworkException("Invalid stream position " + std::to_string(position) + "; expected at most " +
                             std::to_string(m_Bytes.size()) + ".");
  }
  m_Position = position;
}

void MemoryStream::SetLength(std::size_t length) {
  m_Bytes.resize(length);
  m_Position = std::min(m_Position, length);
}

void MemoryStream::Write(const void* data, std::size_t count) {
  if (count == 0) return;
  // At position 4 of 6 bytes, writing 5 grows the length to 9 and overwrites the last 2.
  if (m_Position + count > m_Bytes.size()) m_Bytes.resize(m_Position + count);
  std::memcpy(m_Bytes.data() + m_Position, data, count);
  m_Position += count;
}

std::size_t MemoryStream::Read(void* destination, std::size_t count) {
  // With 3 bytes left, a request for 8 copies 3.
  const std::size_t n = std::min(count, m_Bytes.size() - m_Position);
  if (n > 0) std::memcpy(destination, m_Bytes.data() + m_Position, n);
  m_Position += n;
  return n;
}

std::string MemoryStream::ReadBytes(std::size_t count) {
  const std::size_t n = std::min(count, m_Bytes.size() - m_Position);
  std::string out = m_Bytes.substr(m_Position, n);
  m_Position += n;
  return out;
}

}  // namespace framework
