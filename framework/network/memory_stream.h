// A growable byte buffer with a read/write position: the stream the channel
// helper serializes frames into and deserializes headers and bodies from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace framework {

class MemoryStream {
 public:
  // Bytes held; the position may lie anywhere in [0, Length()].
  std::size_t Length() const { return m_Bytes.size(); }
  std::size_t Position() const { return m_Position; }
  // Throws FrameworkException for a position past the end.
  void SetPosition(std::size_t position);
  // Grows with zero bytes or cuts; the position is clamped to the new length.
  void SetLength(std::size_t length);

  // Writes at the position (overwriting, growing as needed) and advances it.
  void Write(const void* data, std::size_t count);
  void Write(std::string_view bytes) { Write(bytes.data(), bytes.size()); }
  // Copies up to `count` bytes from the position, advances it; returns the count copied.
  std::size_t Read(void* destination, std::size_t count);
  // Reads up to `count` bytes from the position as a string.
  std::string ReadBytes(std::size_t count);

  // The whole content, independent of the position.
  std::string_view View() const { return m_Bytes; }
  char* Data() { return m_Bytes.data(); }
  // Empties the stream; the capacity is kept so reuse does not allocate.
  void Clear() {
    m_Bytes.clear();
    m_Position = 0;
  }

 private:
  std::string m_Bytes;
  std::size_t m_Position = 0;
};

}  // namespace framework
