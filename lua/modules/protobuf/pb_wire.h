// Protobuf wire-format primitives shared by the codec, pack and the slice.
#pragma once

#include <cstdint>
#include <string>

namespace lua::pb {

inline void PutVarint(std::string& out, uint64_t v) {
  if (v < 0x80) {  // tags and small values: one byte
    out.push_back(static_cast<char>(v));
    return;
  }
  char buf[10];
  int n = 0;
  while (v >= 0x80) {
    buf[n++] = static_cast<char>((v & 0x7f) | 0x80);
    v >>= 7;
  }
  buf[n++] = static_cast<char>(v);
  out.append(buf, static_cast<size_t>(n));
}

inline void PutTag(std::string& out, int number, unsigned wire) {
  PutVarint(out, (static_cast<uint64_t>(static_cast<uint32_t>(number)) << 3) | wire);
}

inline void PutFixed(std::string& out, uint64_t v, int bytes) {
  char buf[8];
  for (int i = 0; i < bytes; ++i) buf[i] = static_cast<char>((v >> (8 * i)) & 0xff);
  out.append(buf, static_cast<size_t>(bytes));
}

// Inserts the varint length of what follows `start` before it.
inline void PrefixLength(std::string& out, size_t start) {
  char buf[10];
  uint64_t v = out.size() - start;
  int n = 0;
  while (v >= 0x80) {
    buf[n++] = static_cast<char>((v & 0x7f) | 0x80);
    v >>= 7;
  }
  buf[n++] = static_cast<char>(v);
  out.insert(start, buf, static_cast<size_t>(n));
}

// A length prefix written after its value: OpenLength keeps one byte (enough
// below 128 bytes, the usual case), CloseLength fills it in, inserting more
// bytes only for longer values.
inline size_t OpenLength(std::string& out) {
  out.push_back('\0');
  return out.size();
}
inline void CloseLength(std::string& out, size_t body) {
  uint64_t v = out.size() - body;
  if (v < 0x80) {
    out[body - 1] = static_cast<char>(v);
    return;
  }
  char buf[10];
  int n = 0;
  while (v >= 0x80) {
    buf[n++] = static_cast<char>((v & 0x7f) | 0x80);
    v >>= 7;
  }
  buf[n++] = static_cast<char>(v);
  out[body - 1] = buf[0];
  out.insert(body, buf + 1, static_cast<size_t>(n - 1));
}

inline uint64_t ZigZag(int64_t v) { return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63); }
inline int64_t UnZigZag(uint64_t v) { return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1); }

// Reads a varint; false (p unchanged) when truncated or longer than 10 bytes.
inline bool GetVarint(const unsigned char*& p, const unsigned char* end, uint64_t& out) {
  uint64_t v = 0;
  const unsigned char* q = p;
  for (int shift = 0; shift < 70 && q < end; shift += 7) {
    const unsigned char b = *q++;
    v |= static_cast<uint64_t>(b & 0x7f) << shift;
    if (!(b & 0x80)) {
      p = q;
      out = v;
      return true;
    }
  }
  return false;
}

inline bool GetFixed(const unsigned char*& p, const unsigned char* end, int bytes, uint64_t& out) {
  if (end - p < bytes) return false;
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(p[i]) << (8 * i);
  p += bytes;
  out = v;
  return true;
}

}  // namespace lua::pb
