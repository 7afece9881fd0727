// Protobuf wire-format primitives shared by the decoder and encoder.
#pragma once

#include <cstdint>
#include <string>

#include <google/protobuf/descriptor.h>

namespace lua::pb {

enum Wire : unsigned { kVarint = 0, kFixed64 = 1, kLen = 2, kStartGroup = 3, kEndGroup = 4, kFixed32 = 5 };

// The wire type a field of this type is written with (unpacked).
inline unsigned WireOf(const google::protobuf::FieldDescriptor* f) {
  using FD = google::protobuf::FieldDescriptor;
  switch (f->type()) {
    case FD::TYPE_FIXED64: case FD::TYPE_SFIXED64: case FD::TYPE_DOUBLE: return kFixed64;
    case FD::TYPE_FIXED32: case FD::TYPE_SFIXED32: case FD::TYPE_FLOAT: return kFixed32;
    case FD::TYPE_STRING: case FD::TYPE_BYTES: case FD::TYPE_MESSAGE: return kLen;
    case FD::TYPE_GROUP: return kStartGroup;
    default: return kVarint;
  }
}

// True for the scalar types that may be packed.
inline bool IsPackable(const google::protobuf::FieldDescriptor* f) {
  const unsigned w = WireOf(f);
  return w == kVarint || w == kFixed32 || w == kFixed64;
}

inline void PutVarint(std::string& out, uint64_t v) {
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
  PutVarint(out, (static_cast<uint64_t>(number) << 3) | wire);
}

inline void PutFixed(std::string& out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

inline uint64_t ZigZag(int64_t v) { return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63); }
inline int64_t UnZigZag(uint64_t v) { return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1); }

}  // namespace lua::pb
