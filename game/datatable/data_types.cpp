// Decimal and date-time text forms, and the UTF-8 character helpers.
#include "game/datatable/data_types.h"

#include <cstdio>

#include "framework/core/exception.h"
#include "game/datatable/data_table_extension.h"

namespace Brackenly {
namespace {

using framework::FrameworkException;
using U128 = unsigned __int128;

// The largest value that fits the three 32-bit words Lo, Mid and Hi.
constexpr U128 kMaxMantissa = (static_cast<U128>(1) << 96) - 1;
constexpr std::int64_t kTicksPerSecond = 10'000'000;
constexpr std::int64_t kTicksPerDay = 86'400 * kTicksPerSecond;

// Callers pass the whole cell text, so the message shows the cell as it was given. Being noreturn,
// it lets them carry on as if the check had passed.
[[noreturn]] void Invalid(std::string_view type, std::string_view text, std::string_view expected) {
  throw FrameworkException("Invalid " + std::string(type) + " '" + std::string(text) + "'; expected " +
                           std::string(expected) + ".");
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
// Needs m in 1..12, since it indexes the month table with m - 1.
int DaysInMonth(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}
// Days from 0001-01-01 to y-m-d (proleptic Gregorian).
std::int64_t DaysFromCivil(int y, int m, int d) {
  std::int64_t yy = y - 1;
  // Counts the leap days of the full years before y. For y = 2001, yy is 2000 and the sum is
  // 730000 + 500 - 20 + 5 = 730485.
  std::int64_t days = yy * 365 + yy / 4 - yy / 100 + yy / 400;
  for (int i = 1; i < m; ++i) days += DaysInMonth(y, i);
  return days + d - 1;
}

}  // namespace

std::string Decimal::ToString() const {
  U128 mantissa = (static_cast<U128>(Hi) << 64) | (static_cast<U128>(Mid) << 32) | Lo;
  std::string digits;
  // Runs at least once so that a zero mantissa still gives the digit "0".
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(mantissa % 10)));
    mantissa /= 10;
  } while (mantissa != 0);
  int scale = Scale();
  if (scale > 0) {
    // Pads with zeros so that a digit stands before the point. Mantissa 5 with scale 3 becomes
    // "0005", then "0.005".
    if (static_cast<int>(digits.size()) <= scale) digits.insert(0, static_cast<std::size_t>(scale) - digits.size() + 1, '0');
    digits.insert(digits.size() - static_cast<std::size_t>(scale), 1, '.');
  }
  return Negative() ? "-" + digits : digits;
}

// Turns the day count back into a date by taking off years, then months. Expects Ticks in the
// range 0 to MaxTicks.
std::string DateTime::ToString() const {
  std::int64_t days = Ticks / kTicksPerDay;
  std::int64_t rest = Ticks % kTicksPerDay;
  int y = 1;
  while (true) {
    int len = IsLeap(y) ? 366 : 365;
    // Skip whole 400-year cycles first so the loop stays short.
    if (days >= 146097 && y % 400 == 1) {
      // 146097 is 400 * 365 plus 97 leap days. The jump is taken only at the first year of a
      // cycle, such as 1 or 401, and lands on another such year.
      days -= 146097;
      y += 400;
      continue;
    }
    if (days < len) break;
    days -= len;
    ++y;
  }
  // Here days is the zero-based day within year y. In a common year 59 loses 31 and then 28,
  // leaving month 3 and 0, which prints as the 1st of March.
  int m = 1;
  while (days >= DaysInMonth(y, m)) days -= DaysInMonth(y, m++);
  auto seconds = rest / kTicksPerSecond;
  auto fraction = rest % kTicksPerSecond;
  char buffer[48];
  int n = std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", y, m, static_cast<int>(days) + 1,
                        static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                        static_cast<int>(seconds % 60));
  std::string out(buffer, static_cast<std::size_t>(n));
  if (fraction != 0) {
    // The width of seven keeps leading zeros: 5 ticks print as ".0000005".
    std::snprintf(buffer, sizeof buffer, ".%07lld", static_cast<long long>(fraction));
    out += buffer;
  }
  return out;
}

// Gathers the digits in one integer and counts those after the point: "12.50" gives mantissa 1250
// and scale 2, so the trailing zero is kept.
Decimal DataTableExtension::ParseDecimal(std::string_view text) {
  constexpr std::string_view kExpected = "a decimal number without exponent";
  std::string_view t = text;
  while (!t.empty() && (t.front() == ' ' || (t.front() >= '\t' && t.front() <= '\r'))) t.remove_prefix(1);
  while (!t.empty() && (t.back() == ' ' || (t.back() >= '\t' && t.back() <= '\r'))) t.remove_suffix(1);
  bool negative = false;
  if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
    negative = t[0] == '-';
    t.remove_prefix(1);
  }
  U128 mantissa = 0;
  int scale = 0;
  bool point = false, anyDigit = false, full = false, roundUp = false;
  for (char c : t) {
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (c < '0' || c > '9') Invalid("decimal", text, kExpected);
    anyDigit = true;
    int digit = c - '0';
    if (full) {
      if (!point) Invalid("decimal", text, "a decimal number within the 96-bit range");
      continue;  // further fractional digits beyond the precision are dropped
    }
    // Can't overflow: the mantissa is below 2^96, so ten times it plus a digit still fits in 128
    // bits.
    U128 next = mantissa * 10 + static_cast<U128>(digit);
    // Digits that no longer fit are an error before the point but only lost precision after it.
    // Once full is set, later characters are still checked to be digits.
    if (next > kMaxMantissa || (point && scale == 28)) {
      if (!point) Invalid("decimal", text, "a decimal number within the 96-bit range");
      full = true;
      // The first dropped digit alone decides the rounding, and a half rounds away from zero
      // because the sign is kept apart.
      roundUp = digit >= 5;
      continue;
    }
    mantissa = next;
    if (point) ++scale;
  }
  // Rejects an empty cell, a lone sign and a lone point, while "5." and ".5" pass.
  if (!anyDigit) Invalid("decimal", text, kExpected);
  if (roundUp) {
    if (mantissa == kMaxMantissa) Invalid("decimal", text, "a decimal number within the 96-bit range");
    ++mantissa;
  }
  Decimal d;
  d.Lo = static_cast<std::uint32_t>(mantissa);
  d.Mid = static_cast<std::uint32_t>(mantissa >> 32);
  d.Hi = static_cast<std::uint32_t>(mantissa >> 64);
  // Zero never carries the sign bit, so "-0.0" and "0.0" compare equal word for word.
  d.Flags = (static_cast<std::uint32_t>(scale) << 16) | (negative && mantissa != 0 ? 0x80000000u : 0u);
  return d;
}

// Reads from left to right through the shared position pos, which number and expect advance. White
// space around the text is not trimmed and makes the parse fail.
DateTime DataTableExtension::ParseDateTime(std::string_view text) {
  constexpr std::string_view kExpected = "a date-time as yyyy-MM-dd[ HH:mm[:ss[.fffffff]]]";
  std::size_t pos = 0;
  // Takes exactly width digits, so a month written "1" instead of "01" is rejected.
  auto number = [&](std::size_t width) {
    if (pos + width > text.size()) Invalid("date-time", text, kExpected);
    int value = 0;
    for (std::size_t i = 0; i < width; ++i) {
      char c = text[pos + i];
      if (c < '0' || c > '9') Invalid("date-time", text, kExpected);
      value = value * 10 + (c - '0');
    }
    pos += width;
    return value;
  };
  auto expect = [&](char c) {
    if (pos >= text.size() || text[pos] != c) Invalid("date-time", text, kExpected);
    ++pos;
  };
  int y = number(4);
  expect('-');
  int m = number(2);
  expect('-');
  int d = number(2);
  int hh = 0, mm = 0, ss = 0;
  std::int64_t fraction = 0;
  if (pos < text.size()) {
    if (text[pos] != ' ' && text[pos] != 'T') Invalid("date-time", text, kExpected);
    ++pos;
    hh = number(2);
    expect(':');
    mm = number(2);
    if (pos < text.size()) {
      expect(':');
      ss = number(2);
      if (pos < text.size()) {
        expect('.');
        // The fraction takes all the remaining text, so anything trailing after it fails as a
        // non-digit or as too long.
        std::size_t digits = text.size() - pos;
        if (digits < 1 || digits > 7) Invalid("date-time", text, kExpected);
        fraction = number(digits);
        // Scales the fraction to 100-nanosecond ticks: ".5" reads as 5 and is multiplied six times
        // to 5000000.
        for (std::size_t i = digits; i < 7; ++i) fraction *= 10;
      }
    }
  }
  // The month range must be tested before DaysInMonth is called, which the short-circuit order
  // ensures.
  if (y < 1 || m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m) || hh > 23 || mm > 59 || ss > 59)
    Invalid("date-time", text, "a valid calendar date and time");
  DateTime out;
  out.Ticks = DaysFromCivil(y, m, d) * kTicksPerDay + (hh * 3600 + mm * 60 + ss) * kTicksPerSecond + fraction;
  return out;
}

// The lead byte gives the length and the top bits, and each following byte adds six more. C3 A9
// gives 3 shifted by six, plus 0x29, which is 0xE9. Both pos and out are written only on success.
bool DecodeUtf8(std::string_view text, std::size_t& pos, char32_t& out) {
  if (pos >= text.size()) return false;
  auto b0 = static_cast<unsigned char>(text[pos]);
  std::size_t length;
  char32_t c;
  if (b0 < 0x80) {
    length = 1;
    c = b0;
  } else if ((b0 & 0xE0) == 0xC0) {
    length = 2;
    c = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    length = 3;
    c = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    length = 4;
    c = b0 & 0x07;
  } else {
    return false;
  }
  if (pos + length > text.size()) return false;
  for (std::size_t i = 1; i < length; ++i) {
    auto b = static_cast<unsigned char>(text[pos + i]);
    if ((b & 0xC0) != 0x80) return false;
    c = (c << 6) | (b & 0x3F);
  }
  // Smallest code point that needs each length, indexed by length. C0 80 decodes to 0, below the
  // 0x80 minimum for two bytes, and is rejected as overlong.
  static constexpr char32_t kMinForLength[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kMinForLength[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
  pos += length;
  out = c;
  return true;
}

// Doesn't check c: a surrogate would be written as three bytes that DecodeUtf8 refuses. For
// example, 0x20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace Brackenly
