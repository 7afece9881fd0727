/*
 * Expands a format in one pass, appending straight to `out`. For each placeholder
 * AppendCompositeFormat reads the index, width and format part, ArgText picks the formatter by the
 * argument's kind, and the result is padded and appended. Formatted numbers live in one scratch
 * string that the next number overwrites, so their view has to be used before then. An error
 * returns at once and leaves what was already appended.
 */
#include "game/utility/composite_format.h"

#include <cmath>
#include <cstdlib>

#include <fmt/format.h>

#include "game/utility/utf16_units.h"

namespace Brackenly {
namespace {

// Placeholder indices and widths stay below this, so a hostile text cannot
// ask for a huge padding.
constexpr int kMaxNumber = 1000000;

// Compares directly, because std::isdigit is undefined for the negative values a plain char can
// hold in UTF-8 text.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads decimal digits at pos; false when there are none or too many.
bool ReadNumber(std::string_view text, std::size_t& pos, int& value) {
  if (pos >= text.size() || !IsDigit(text[pos])) return false;
  value = 0;
  while (pos < text.size() && IsDigit(text[pos])) {
    value = value * 10 + (text[pos] - '0');
    // Testing after each digit keeps the value small enough that the next multiplication cannot
    // overflow an int.
    if (value >= kMaxNumber) return false;
    ++pos;
  }
  return true;
}

void SkipSpaces(std::string_view text, std::size_t& pos) {
  while (pos < text.size() && text[pos] == ' ') ++pos;
}

// "1234567.891" -> "1,234,567.891" (groups of three before the point).
std::string Grouped(const std::string& plain) {
  std::size_t start = plain[0] == '-' ? 1 : 0;
  std::size_t point = plain.find('.');
  if (point == std::string::npos) point = plain.size();
  std::string out(plain, 0, start);
  for (std::size_t i = start; i < point; ++i) {
    // point - i is the number of digits left before the point: in "1234567" commas go in at 6 and
    // 3 left. The first test keeps "123" from becoming ",123".
    if (i > start && (point - i) % 3 == 0) out += ',';
    out += plain[i];
  }
  out.append(plain, point, std::string::npos);
  return out;
}

// Shortest text that reads back as the same double.
std::string RoundTrip(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  std::string text = fmt::format("{}", value);
  for (char& c : text) {
    if (c == 'e') c = 'E';
  }
  return text;
}

// Parses the precision digits of a standard format ("D2" -> 2); -1 when absent.
bool Precision(std::string_view spec, int& precision) {
  // Needs a non-empty spec; both callers deal with an empty one first. The -1 keeps "F", which
  // means two decimals, apart from "F0", which means none. Anything after the digits, or a value
  // above 99, is an error.
  precision = -1;
  if (spec.size() == 1) return true;
  std::size_t pos = 1;
  int value = 0;
  if (!ReadNumber(spec, pos, value) || pos != spec.size() || value > 99) return false;
  precision = value;
  return true;
}

bool FormatInteger(std::int64_t value, std::string_view spec, std::string& text) {
  if (spec.empty()) {
    text = fmt::format("{}", value);
    return true;
  }
  int precision = 0;
  if (!Precision(spec, precision)) return false;
  const int digits = precision < 0 ? 0 : precision;
  switch (spec[0]) {
    case 'D': case 'd': {
      // Negated as unsigned, because the lowest 64-bit value has no positive counterpart in the
      // signed type.
      const std::string magnitude = fmt::format("{}", value < 0 ? -static_cast<std::uint64_t>(value)
                                                                 : static_cast<std::uint64_t>(value));
      text = value < 0 ? "-" : "";
      // The sign is not counted in the digits: -5 with "D3" gives "-005".
      if (static_cast<int>(magnitude.size()) < digits) text.append(static_cast<std::size_t>(digits) - magnitude.size(), '0');
      text += magnitude;
      return true;
    }
    case 'X': case 'x': {
      // A negative value is written as its 64-bit two's complement, so -1 gives sixteen F digits.
      const std::string hex = spec[0] == 'X' ? fmt::format("{:X}", static_cast<std::uint64_t>(value))
                                             : fmt::format("{:x}", static_cast<std::uint64_t>(value));
      text.assign(hex.size() < static_cast<std::size_t>(digits) ? static_cast<std::size_t>(digits) - hex.size() : 0, '0');
      text += hex;
      return true;
    }
    case 'F': case 'f':
      text = fmt::format("{}.{}", value, std::string(static_cast<std::size_t>(precision < 0 ? 2 : precision), '0'));
      // "F0" adds no zeros and would leave the bare point, as in "5.".
      if (text.back() == '.') text.pop_back();
      return true;
    case 'N': case 'n':
      text = fmt::format("{}", value);
      text = Grouped(text);
      if (const int decimals = precision < 0 ? 2 : precision; decimals > 0) text += "." + std::string(static_cast<std::size_t>(decimals), '0');
      return true;
    case 'G': case 'g':
      text = fmt::format("{}", value);
      return true;
    default:
      return false;
  }
}

bool FormatNumber(double value, std::string_view spec, std::string& text) {
  if (spec.empty()) {
    text = RoundTrip(value);
    return true;
  }
  int precision = 0;
  if (!Precision(spec, precision)) return false;
  const char kind = spec[0];
  // Infinities and NaN are kept out of here, since Grouped expects digits; they fall through to
  // the next branch and are written as words.
  if ((kind == 'F' || kind == 'f' || kind == 'N' || kind == 'n') && std::isfinite(value)) {
    text = fmt::format("{:.{}f}", value, precision < 0 ? 2 : precision);
    if (text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);  // no "-0.00"
    if (kind == 'N' || kind == 'n') text = Grouped(text);
    return true;
  }
  if (kind == 'F' || kind == 'f' || kind == 'N' || kind == 'n' || kind == 'G' || kind == 'g' || kind == 'R' ||
      kind == 'r') {
    // "G3" turns 1234.5 into "1.23E+03"; "G" and "G0" use the round-trip form.
    text = (kind == 'G' || kind == 'g') && precision > 0 ? fmt::format("{:.{}G}", value, precision) : RoundTrip(value);
    if (!std::isfinite(value)) text = RoundTrip(value);
    return true;
  }
  return false;
}

// The resulting view points into the argument, a literal or `scratch`, so it must not outlive
// them.
bool ArgText(const FormatArg& arg, std::string_view spec, std::string& scratch, std::string_view& text) {
  switch (arg.kind) {
    case FormatArg::Kind::Text:
      text = arg.text;
      return true;
    case FormatArg::Kind::Boolean:
      text = arg.boolean ? "True" : "False";
      return true;
    case FormatArg::Kind::Integer:
      if (!FormatInteger(arg.integer, spec, scratch)) return false;
      text = scratch;
      return true;
    case FormatArg::Kind::Number:
      if (!FormatNumber(arg.number, spec, scratch)) return false;
      text = scratch;
      return true;
  }
  return false;
}

}  // namespace

bool AppendCompositeFormat(std::string& out, std::string_view format, std::span<const FormatArg> args) {
  std::string scratch;
  std::size_t pos = 0;
  while (pos < format.size()) {
    const char c = format[pos++];
    if (c == '}') {
      if (pos < format.size() && format[pos] == '}') {
        out += '}';
        ++pos;
        continue;
      }
      return false;
    }
    if (c != '{') {
      out += c;
      continue;
    }
    // Doubled braces are tested before a placeholder is read, so "{{0}}" comes out as the literal
    // "{0}".
    if (pos < format.size() && format[pos] == '{') {
      out += '{';
      ++pos;
      continue;
    }
    int index = 0;
    if (!ReadNumber(format, pos, index)) return false;
    SkipSpaces(format, pos);
    int width = 0;
    bool leftAlign = false;
    if (pos < format.size() && format[pos] == ',') {
      ++pos;
      SkipSpaces(format, pos);
      if (pos < format.size() && format[pos] == '-') {
        leftAlign = true;
        ++pos;
      }
      if (!ReadNumber(format, pos, width)) return false;
      SkipSpaces(format, pos);
    }
    std::string_view spec;
    if (pos < format.size() && format[pos] == ':') {
      const std::size_t start = ++pos;
      while (pos < format.size() && format[pos] != '}') {
        if (format[pos] == '{') return false;
        ++pos;
      }
      // "{0:}" leaves the spec empty, which formats like "{0}".
      spec = format.substr(start, pos - start);
    }
    if (pos >= format.size() || format[pos] != '}') return false;
    ++pos;
    if (static_cast<std::size_t>(index) >= args.size()) return false;
    std::string_view text;
    if (!ArgText(args[static_cast<std::size_t>(index)], spec, scratch, text)) return false;
    const std::size_t units = Utf16Units::Count(text);
    // A text longer than its width is not cut. The comparison also keeps the unsigned subtraction
    // from wrapping: "42" in "{0,5}" gets three spaces in front, in "{0,-5}" three behind.
    const std::size_t pad = static_cast<std::size_t>(width) > units ? static_cast<std::size_t>(width) - units : 0;
    if (!leftAlign) out.append(pad, ' ');
    out += text;
    if (leftAlign) out.append(pad, ' ');
  }
  return true;
}

}  // namespace Brackenly
