// Little-endian binary reader and writer over a byte range, with the 7-bit
// encoded integers and length-prefixed UTF-8 strings that data tables and
// dictionaries share.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "framework/core/exception.h"

namespace framework {

// Reads from a borrowed byte range; every read past the end throws
// FrameworkException, so a truncated record can never be read as garbage.
class BinaryReader {
 public:
  BinaryReader(const void* data, std::size_t size)
      : m_Begin(static_cast<const std::uint8_t*>(data)), m_Pos(m_Begin), m_End(m_Begin + size) {}
  explicit BinaryReader(std::string_view bytes) : BinaryReader(bytes.data(), bytes.size()) {}

  std::size_t Position() const { return static_cast<std::size_t>(m_Pos - m_Begin); }
  std::size_t Remaining() const { return static_cast<std::size_t>(m_End - m_Pos); }
  bool AtEnd() const { return m_Pos == m_End; }
  // Moves the read position; a position past the end throws.
  void Seek(std::size_t position) {
    if (position > static_cast<std::size_t>(m_End - m_Begin)) ThrowEnd();
    m_Pos = m_Begin + position;
  }

  std::uint8_t ReadByte() {
    Need(1);
    return *m_Pos++;
  }
  std::int8_t ReadSByte() { return static_cast<std::int8_t>(ReadByte()); }
  bool ReadBoolean() { return ReadByte() != 0; }
  std::int16_t ReadInt16() { return static_cast<std::int16_t>(ReadLittle<std::uint16_t>()); }
  std::uint16_t ReadUInt16() { return ReadLittle<std::uint16_t>(); }
  std::int32_t ReadInt32() { return static_cast<std::int32_t>(ReadLittle<std::uint32_t>()); }
  std::uint32_t ReadUInt32() { return ReadLittle<std::uint32_t>(); }
  std::int64_t ReadInt64() { return static_cast<std::int64_t>(ReadLittle<std::uint64_t>()); }
  std::uint64_t ReadUInt64() { return ReadLittle<std::uint64_t>(); }
  float ReadSingle() {
    std::uint32_t bits = ReadLittle<std::uint32_t>();
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  double ReadDouble() {
    std::uint64_t bits = ReadLittle<std::uint64_t>();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }

  // 1 to 5 bytes, least significant 7-bit group first; bits beyond 31 are lost.
  std::int32_t Read7BitEncodedInt() {
    std::uint32_t value = 0;
    for (int shift = 0;; shift += 7) {
      if (shift == 35) throw FrameworkException("7 bit encoded int is invalid.");
      std::uint8_t b = ReadByte();
      value |= static_cast<std::uint32_t>(b & 0x7Fu) << shift;
      if ((b & 0x80u) == 0) break;
    }
    return static_cast<std::int32_t>(value);
  }
  // 1 to 10 bytes, as above with 64 bits.
  std::int64_t Read7BitEncodedInt64() {
    std::uint64_t value = 0;
    for (int shift = 0;; shift += 7) {
      if (shift == 70) throw FrameworkException("7 bit encoded int is invalid.");
      std::uint8_t b = ReadByte();
      value |= static_cast<std::uint64_t>(b & 0x7Fu) << shift;
      if ((b & 0x80u) == 0) break;
    }
    return static_cast<std::int64_t>(value);
  }

  // 7-bit encoded byte count, then that many bytes of UTF-8.
  std::string ReadString() {
    std::int32_t length = Read7BitEncodedInt();
    if (length < 0) throw FrameworkException("Invalid string length " + std::to_string(length) + "; expected 0 or more.");
    return std::string(ReadBytes(static_cast<std::size_t>(length)));
  }
  // A view of the next `count` bytes, valid as long as the underlying range.
  std::string_view ReadBytes(std::size_t count) {
    Need(count);
    std::string_view view(reinterpret_cast<const char*>(m_Pos), count);
    m_Pos += count;
    return view;
  }

 private:
  template <class U>
  U ReadLittle() {
    Need(sizeof(U));
    U value = 0;
    for (std::size_t i = 0; i < sizeof(U); ++i) value |= static_cast<U>(static_cast<U>(m_Pos[i]) << (8 * i));
    m_Pos += sizeof(U);
    return value;
  }
  void Need(std::size_t count) const {
    if (count > Remaining()) ThrowEnd();
  }
  [[noreturn]] static void ThrowEnd() { throw FrameworkException("Unable to read beyond the end of the stream."); }

  const std::uint8_t* m_Begin;
  const std::uint8_t* m_Pos;
  const std::uint8_t* m_End;
};

// Appends the same encodings to a byte string (used by the data tools).
class BinaryWriter {
 public:
  std::string& Buffer() { return m_Buffer; }
  const std::string& Buffer() const { return m_Buffer; }

  void WriteByte(std::uint8_t value) { m_Buffer.push_back(static_cast<char>(value)); }
  void WriteBoolean(bool value) { WriteByte(value ? 1 : 0); }
  void WriteInt16(std::int16_t value) { WriteLittle(static_cast<std::uint16_t>(value)); }
  void WriteUInt16(std::uint16_t value) { WriteLittle(value); }
  void WriteInt32(std::int32_t value) { WriteLittle(static_cast<std::uint32_t>(value)); }
  void WriteInt64(std::int64_t value) { WriteLittle(static_cast<std::uint64_t>(value)); }
  void WriteSingle(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    WriteLittle(bits);
  }
  void WriteDouble(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    WriteLittle(bits);
  }
  void Write7BitEncodedInt(std::int32_t value) { Write7Bit(static_cast<std::uint32_t>(value)); }
  void Write7BitEncodedInt64(std::int64_t value) { Write7Bit(static_cast<std::uint64_t>(value)); }
  void WriteString(std::string_view text) {
    Write7BitEncodedInt(static_cast<std::int32_t>(text.size()));
    m_Buffer.append(text);
  }
  void WriteBytes(std::string_view bytes) { m_Buffer.append(bytes); }

 private:
  template <class U>
  void Write7Bit(U value) {
    while (value >= 0x80u) {
      WriteByte(static_cast<std::uint8_t>(value | 0x80u));
      value >>= 7;
    }
    WriteByte(static_cast<std::uint8_t>(value));
  }
  template <class U>
  void WriteLittle(U value) {
    for (std::size_t i = 0; i < sizeof(U); ++i) WriteByte(static_cast<std::uint8_t>(value >> (8 * i)));
  }
  std::string m_Buffer;
};

}  // namespace framework
