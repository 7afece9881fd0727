// UTF-8 text measured in UTF-16 code units, the unit the game's scripts
// count text lengths in. Invalid bytes count as one U+FFFD each.
#pragma once

#include <cstddef>
#include <string_view>

namespace Brackenly::Utf16Units {

struct Decoded {
  char32_t value = 0;     // U+FFFD for an invalid byte
  std::size_t bytes = 1;  // bytes consumed (1 for an invalid byte)
};

// Decodes the code point starting at `offset` (< text.size()). Overlong
// forms, surrogate code points and values above U+10FFFF are invalid.
Decoded DecodeAt(std::string_view text, std::size_t offset);

// Code points beyond the Basic Multilingual Plane take a surrogate pair.
constexpr std::size_t UnitsOf(char32_t codePoint) { return codePoint >= 0x10000 ? 2 : 1; }

// Length of `text` in UTF-16 code units.
std::size_t Count(std::string_view text);

// Bytes of the longest prefix of `text` that fits in `units` UTF-16 code
// units. A code point is never split: a surrogate pair that would be cut in
// half is left out whole.
std::size_t PrefixBytes(std::string_view text, std::size_t units);

}  // namespace Brackenly::Utf16Units
