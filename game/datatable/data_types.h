// Value types of data-table cells beyond the built-in numbers and strings:
// the list shapes of the row columns and the extra types the parsers support.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Brackenly {

// An int list column: nullopt is "absent", distinct from an empty list.
using IntList = std::optional<std::vector<std::int32_t>>;
// An int-list-of-lists column; each inner list may itself be absent.
using IntListList = std::optional<std::vector<IntList>>;

struct Vector2 {
  float x = 0, y = 0;
  bool operator==(const Vector2&) const = default;
};
struct Vector3 {
  float x = 0, y = 0, z = 0;
  bool operator==(const Vector3&) const = default;
};
struct Vector4 {
  float x = 0, y = 0, z = 0, w = 0;
  bool operator==(const Vector4&) const = default;
};
struct Quaternion {
  float x = 0, y = 0, z = 0, w = 0;
  bool operator==(const Quaternion&) const = default;
};
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Rect&) const = default;
};
struct Color {
  float r = 0, g = 0, b = 0, a = 0;
  bool operator==(const Color&) const = default;
};
struct Color32 {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
  bool operator==(const Color32&) const = default;
};

// A 128-bit decimal number: a 96-bit unsigned mantissa, a power-of-ten scale
// 0..28 and a sign, stored as the four little-endian 32-bit words lo, mid,
// hi, flags (scale in bits 16..23, sign in bit 31).
struct Decimal {
  std::uint32_t Lo = 0, Mid = 0, Hi = 0, Flags = 0;

  int Scale() const { return static_cast<int>((Flags >> 16) & 0xFFu); }
  bool Negative() const { return (Flags & 0x80000000u) != 0; }
  // Scale at most 28 and no bits outside scale and sign.
  bool IsValid() const { return (Flags & 0x7F00FFFFu) == 0 && Scale() <= 28; }
  // Plain decimal text, e.g. "-12.50" (trailing zeros of the scale kept).
  std::string ToString() const;
  bool operator==(const Decimal&) const = default;
};

// A date and time as a count of 100-nanosecond ticks since 0001-01-01 00:00,
// time zone unspecified.
struct DateTime {
  static constexpr std::int64_t MaxTicks = 3155378975999999999;  // 9999-12-31 23:59:59.9999999
  std::int64_t Ticks = 0;

  // "yyyy-MM-dd HH:mm:ss" plus ".fffffff" when there are sub-second ticks.
  std::string ToString() const;
  auto operator<=>(const DateTime&) const = default;
};

// Decodes one UTF-8 character at `pos` and advances past it; false (pos
// unchanged) for a truncated, overlong or otherwise invalid sequence.
bool DecodeUtf8(std::string_view text, std::size_t& pos, char32_t& out);
// Appends the UTF-8 encoding of a valid code point.
void AppendUtf8(std::string& out, char32_t c);

}  // namespace Brackenly
