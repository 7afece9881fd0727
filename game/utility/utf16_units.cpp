/*
 * Walks UTF-8 text one code point at a time and adds up the UTF-16 units it needs. Count and
 * PrefixBytes run the same loop over DecodeAt, which consumes at least one byte per call, so both
 * loops end even on malformed input.
 */
#include "game/utility/utf16_units.h"

namespace Brackenly::Utf16Units {
namespace {

constexpr bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

Decoded DecodeAt(std::string_view text, std::size_t offset) {
  const auto lead = static_cast<unsigned char>(text[offset]);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = 0;
  char32_t value = 0;
  char32_t minimum = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, value = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, value = lead & 0x07, minimum = 0x10000;
  } else {
    return {0xFFFD, 1};
  }
  if (text.size() - offset < length) return {0xFFFD, 1};
  for (std::size_t i = 1; i < length; ++i) {
    const auto c = static_cast<unsigned char>(text[offset + i]);
    if (!IsContinuation(c)) return {0xFFFD, 1};
    value = (value << 6) | (c & 0x3F);
  }
  // The bytes E0 80 80 give value 0, below the minimum 0x800. One byte is consumed, and the two
  // stray continuation bytes are then rejected in turn, so Count returns 3.
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return {0xFFFD, 1};
  return {value, length};
}

std::size_t Count(std::string_view text) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < text.size();) {
    const Decoded d = DecodeAt(text, i);
    units += UnitsOf(d.value);
    i += d.bytes;
  }
  return units;
}

std::size_t PrefixBytes(std::string_view text, std::size_t units) {
  std::size_t used = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const Decoded d = DecodeAt(text, i);
    // With units = 1, a leading emoji needs 2, so the result is 0 bytes.
    if (used + UnitsOf(d.value) > units) break;
    used += UnitsOf(d.value);
    i += d.bytes;
  }
  return i;
}

}  // namespace Brackenly::Utf16Units
