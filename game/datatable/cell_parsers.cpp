// Text-cell rules of DataTableExtension: scalars, lists and compound values.
#include <array>
#include <charconv>
#include <limits>
#include <string>
#include <type_traits>

#include "framework/core/exception.h"
#include "game/datatable/data_table_extension.h"

namespace Brackenly {
namespace {

using framework::FrameworkException;

// Only these six ASCII characters count as white space; a non-breaking space, for instance, stays
// in the text and makes a number invalid.
constexpr std::string_view kWhite = " \t\n\v\f\r";

// Returns a view into the caller's text, so it is valid only as long as that text is. Text made
// only of white space gives an empty view, which the number parsers must test for before they read
// a character.
std::string_view TrimWhite(std::string_view text) {
  std::size_t begin = text.find_first_not_of(kWhite);
  if (begin == std::string_view::npos) return {};
  std::size_t end = text.find_last_not_of(kWhite);
  return text.substr(begin, end - begin + 1);
}

// Folds only A to Z, independent of locale; other bytes must match exactly.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Callers pass the text as it was before trimming, so the message shows the cell as written. Being
// noreturn lets functions such as ParseBoolean end on this call without a return value.
[[noreturn]] void Invalid(std::string_view type, std::string_view text, std::string_view expected) {
  throw FrameworkException("Invalid " + std::string(type) + " '" + std::string(text) + "'; expected " +
                           std::string(expected) + ".");
}

template <class T>
std::string RangeText() {
  // The unary plus promotes 8-bit limits to int so that they print as numbers; for a byte the text
  // reads "from 0 to 255".
  return "a decimal integer from " + std::to_string(+std::numeric_limits<T>::min()) + " to " +
         std::to_string(+std::numeric_limits<T>::max());
}

// Optional sign, decimal digits, surrounding white space; checked against T's range.
template <class T>
T ParseInteger(std::string_view text, std::string_view type) {
  std::string_view t = TrimWhite(text);
  bool negative = false;
  // Takes at most one sign. In "+-5" the minus is left over and fails the digit check below.
  if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
    negative = t[0] == '-';
    t.remove_prefix(1);
  }
  // Reached by an empty cell, a cell of white space and a lone sign.
  if (t.empty()) Invalid(type, text, RangeText<T>());
  std::uint64_t magnitude = 0;
  for (char c : t) {
    if (c < '0' || c > '9') Invalid(type, text, RangeText<T>());
    auto digit = static_cast<std::uint64_t>(c - '0');
    // Tests whether magnitude * 10 + digit would pass the 64-bit maximum, without computing it.
    // For 18446744073709551615 the last digit 5 gives a limit of 1844674407370955161, which the
    // magnitude just meets; a last digit of 6 lowers the limit by one and the text is rejected.
    if (magnitude > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) Invalid(type, text, RangeText<T>());
    magnitude = magnitude * 10 + digit;
  }
  if constexpr (std::is_signed_v<T>) {
    auto max = static_cast<std::uint64_t>(std::numeric_limits<T>::max());
    // The negative side reaches one further than the positive side: for int8, "-128" has magnitude
    // 128, which is within 127 + 1, while "128" is rejected.
    if (magnitude > max + (negative ? 1u : 0u)) Invalid(type, text, RangeText<T>());
    // Subtracting 1 before negating and again after it avoids forming a positive value that int64
    // cannot hold. For 128 this is -(127) - 1 = -128. For "-0" the subtraction wraps to all one
    // bits, which reads as -1, and the result is 0.
    if (negative) return static_cast<T>(-static_cast<std::int64_t>(magnitude - 1) - 1);
    return static_cast<T>(magnitude);
  } else {
    // "-0" is accepted as 0 for unsigned types, but any other negative number is rejected.
    if ((negative && magnitude != 0) || magnitude > std::numeric_limits<T>::max()) Invalid(type, text, RangeText<T>());
    return static_cast<T>(magnitude);
  }
}

template <class T>
T ParseFloating(std::string_view text, std::string_view type) {
  std::string_view t = TrimWhite(text);
  // from_chars takes no '+'; a second sign after it stays invalid.
  if (!t.empty() && t[0] == '+') {
    t.remove_prefix(1);
    // from_chars accepts a leading minus, so without this test "+-5" would parse as -5.
    if (!t.empty() && t[0] == '-') Invalid(type, text, "a decimal number");
  }
  T value{};
  // The general format takes both "1500" and "1.5e3", with a dot as the decimal point whatever the
  // locale. It also takes the "inf" and "nan" spellings, so a parsed value is not necessarily
  // finite.
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value, std::chars_format::general);
  // from_chars stops at the first character it cannot use, so the end check is what rejects
  // "1.5x". A value out of range for T sets ec and is rejected too.
  if (t.empty() || ec != std::errc() || end != t.data() + t.size()) Invalid(type, text, "a decimal number");
  return value;
}

// Calls `element` for every part between separators, empty parts included.
template <class F>
void ForEachPart(std::string_view text, char separator, F&& element) {
  // Calls element at least once, even for empty text. "1,,2" gives "1", "" and "2", and a trailing
  // separator adds a final empty part. Number elements throw on such an empty part, while
  // ParseStringArray keeps it.
  std::size_t start = 0;
  while (true) {
    std::size_t end = text.find(separator, start);
    if (end == std::string_view::npos) {
      element(text.substr(start));
      return;
    }
    element(text.substr(start, end - start));
    start = end + 1;
  }
}

template <class T, class F>
std::optional<std::vector<T>> ParseList(std::string_view text, char separator, F&& element) {
  // This test runs before splitting, because empty text would otherwise count as one empty part. A
  // list that is returned therefore has at least one element.
  if (DataTableExtension::IsAbsentList(text)) return std::nullopt;
  std::vector<T> values;
  ForEachPart(text, separator, [&](std::string_view part) { values.push_back(element(part)); });
  return values;
}

// The first `N` of the ","-separated parts, each parsed by `element`.
template <class T, std::size_t N, class F>
std::array<T, N> ParseComponents(std::string_view text, std::string_view type, F&& element) {
  std::array<T, N> out{};
  std::size_t count = 0;
  ForEachPart(text, ',', [&](std::string_view part) {
    // Parts beyond N are counted but not parsed, so "1,2,abc" is a valid Vector2 of 1 and 2. Too
    // few parts are noticed only after the loop, so a malformed part is reported first.
    if (count < N) out[count] = element(part);
    ++count;
  });
  if (count < N) Invalid(type, text, std::to_string(N) + " parts separated by ','");
  return out;
}

// The type name is used only for the message about missing parts; a bad number inside is reported
// by ParseSingle as a float.
std::array<float, 4> FourFloats(std::string_view text, std::string_view type) {
  return ParseComponents<float, 4>(text, type, DataTableExtension::ParseSingle);
}

}  // namespace

// Strips whole runs of quotes at both ends, not one matching pair, and keeps quotes inside the
// text. A cell of nothing but quotes becomes empty, which IsAbsentList treats as absent.
std::string_view DataTableExtension::TrimQuotes(std::string_view cell) {
  std::size_t begin = cell.find_first_not_of('"');
  if (begin == std::string_view::npos) return {};
  std::size_t end = cell.find_last_not_of('"');
  return cell.substr(begin, end - begin + 1);
}

// The text is not trimmed first, so "NULL" is absent but " null" is not and goes on to the element
// parser.
bool DataTableExtension::IsAbsentList(std::string_view text) { return text.empty() || EqualsIgnoreCase(text, "null"); }

// Letter case and surrounding white space do not matter, but "1" and "0" are rejected.
bool DataTableExtension::ParseBoolean(std::string_view text) {
  std::string_view t = TrimWhite(text);
  if (EqualsIgnoreCase(t, "true")) return true;
  if (EqualsIgnoreCase(t, "false")) return false;
  Invalid("bool", text, "True or False");
}

std::uint8_t DataTableExtension::ParseByte(std::string_view text) { return ParseInteger<std::uint8_t>(text, "byte"); }
std::int8_t DataTableExtension::ParseSByte(std::string_view text) { return ParseInteger<std::int8_t>(text, "sbyte"); }
std::int16_t DataTableExtension::ParseInt16(std::string_view text) { return ParseInteger<std::int16_t>(text, "int16"); }
std::uint16_t DataTableExtension::ParseUInt16(std::string_view text) {
  return ParseInteger<std::uint16_t>(text, "uint16");
}
std::int32_t DataTableExtension::ParseInt32(std::string_view text) { return ParseInteger<std::int32_t>(text, "int"); }
std::uint32_t DataTableExtension::ParseUInt32(std::string_view text) {
  return ParseInteger<std::uint32_t>(text, "uint32");
}
std::int64_t DataTableExtension::ParseInt64(std::string_view text) { return ParseInteger<std::int64_t>(text, "int64"); }
std::uint64_t DataTableExtension::ParseUInt64(std::string_view text) {
  return ParseInteger<std::uint64_t>(text, "uint64");
}
float DataTableExtension::ParseSingle(std::string_view text) { return ParseFloating<float>(text, "float"); }
double DataTableExtension::ParseDouble(std::string_view text) { return ParseFloating<double>(text, "double"); }

char32_t DataTableExtension::ParseChar(std::string_view text) {
  std::size_t pos = 0;
  char32_t c = 0;
  // The text is not trimmed, so a single space is a valid character. Comparing pos with the size
  // after decoding rejects text that has anything behind the first character.
  if (text.empty() || !DecodeUtf8(text, pos, c) || pos != text.size()) Invalid("char", text, "exactly one character");
  return c;
}

// As in the number lists, white space around each part is dropped by the element parser, so "true,
// FALSE" works.
std::optional<std::vector<bool>> DataTableExtension::ParseBooleanArray(std::string_view text) {
  return ParseList<bool>(text, ',', ParseBoolean);
}
std::optional<std::vector<std::uint8_t>> DataTableExtension::ParseByteArray(std::string_view text) {
  return ParseList<std::uint8_t>(text, ',', ParseByte);
}
std::optional<std::vector<std::int8_t>> DataTableExtension::ParseSByteArray(std::string_view text) {
  return ParseList<std::int8_t>(text, ',', ParseSByte);
}
std::optional<std::vector<std::int16_t>> DataTableExtension::ParseInt16Array(std::string_view text) {
  return ParseList<std::int16_t>(text, ',', ParseInt16);
}
std::optional<std::vector<std::uint16_t>> DataTableExtension::ParseUInt16Array(std::string_view text) {
  return ParseList<std::uint16_t>(text, ',', ParseUInt16);
}
std::optional<std::vector<std::int32_t>> DataTableExtension::ParseInt32Array(std::string_view text) {
  return ParseList<std::int32_t>(text, ',', ParseInt32);
}
std::optional<std::vector<std::uint32_t>> DataTableExtension::ParseUInt32Array(std::string_view text) {
  return ParseList<std::uint32_t>(text, ',', ParseUInt32);
}
std::optional<std::vector<std::int64_t>> DataTableExtension::ParseInt64Array(std::string_view text) {
  return ParseList<std::int64_t>(text, ',', ParseInt64);
}
std::optional<std::vector<std::uint64_t>> DataTableExtension::ParseUInt64Array(std::string_view text) {
  return ParseList<std::uint64_t>(text, ',', ParseUInt64);
}
std::optional<std::vector<float>> DataTableExtension::ParseSingleArray(std::string_view text) {
  return ParseList<float>(text, ',', ParseSingle);
}
std::optional<std::vector<double>> DataTableExtension::ParseDoubleArray(std::string_view text) {
  return ParseList<double>(text, ',', ParseDouble);
}
std::optional<std::vector<Decimal>> DataTableExtension::ParseDecimalArray(std::string_view text) {
  return ParseList<Decimal>(text, ',', ParseDecimal);
}
// A comma cannot be an element because it separates them, and "a, b" throws because its second
// part is a space and a letter.
std::optional<std::vector<char32_t>> DataTableExtension::ParseCharArray(std::string_view text) {
  return ParseList<char32_t>(text, ',', ParseChar);
}
std::optional<std::vector<std::string>> DataTableExtension::ParseStringArray(std::string_view text) {
  // Parts are copied out of the view so that the list can outlive the cell text. They are kept
  // untrimmed: "a, b" gives "a" and " b".
  return ParseList<std::string>(text, ',', [](std::string_view part) { return std::string(part); });
}
std::optional<std::vector<DateTime>> DataTableExtension::ParseDateTimeArray(std::string_view text) {
  return ParseList<DateTime>(text, ',', ParseDateTime);
}

// The outer list splits on '|' and each part goes through ParseInt32Array, which applies the
// absent rule again. "1,2|null|3" gives three entries: 1 and 2, absent, and 3. An empty part
// between two bars is absent as well.
std::optional<std::vector<std::optional<std::vector<std::int32_t>>>> DataTableExtension::ParseInt32TwoArray(
    std::string_view text) {
  return ParseList<std::optional<std::vector<std::int32_t>>>(text, '|', ParseInt32Array);
}
std::optional<std::vector<std::optional<std::vector<std::int64_t>>>> DataTableExtension::ParseInt64TwoArray(
    std::string_view text) {
  return ParseList<std::optional<std::vector<std::int64_t>>>(text, '|', ParseInt64Array);
}
// Compound values use commas inside, so their lists are split on '|'. Unlike the nested int lists,
// an empty part is not absent here: "1,2|" throws because ParseVector2 finds no number in the last
// part.
std::optional<std::vector<Vector2>> DataTableExtension::ParseVector2Array(std::string_view text) {
  return ParseList<Vector2>(text, '|', ParseVector2);
}
std::optional<std::vector<Vector3>> DataTableExtension::ParseVector3Array(std::string_view text) {
  return ParseList<Vector3>(text, '|', ParseVector3);
}
std::optional<std::vector<Vector4>> DataTableExtension::ParseVector4Array(std::string_view text) {
  return ParseList<Vector4>(text, '|', ParseVector4);
}
std::optional<std::vector<Quaternion>> DataTableExtension::ParseQuaternionArray(std::string_view text) {
  return ParseList<Quaternion>(text, '|', ParseQuaternion);
}
std::optional<std::vector<Rect>> DataTableExtension::ParseRectArray(std::string_view text) {
  return ParseList<Rect>(text, '|', ParseRect);
}
std::optional<std::vector<Color>> DataTableExtension::ParseColorArray(std::string_view text) {
  return ParseList<Color>(text, '|', ParseColor);
}
std::optional<std::vector<Color32>> DataTableExtension::ParseColor32Array(std::string_view text) {
  return ParseList<Color32>(text, '|', ParseColor32);
}

Vector2 DataTableExtension::ParseVector2(std::string_view text) {
  auto v = ParseComponents<float, 2>(text, "Vector2", ParseSingle);
  return {v[0], v[1]};
}
Vector3 DataTableExtension::ParseVector3(std::string_view text) {
  auto v = ParseComponents<float, 3>(text, "Vector3", ParseSingle);
  return {v[0], v[1], v[2]};
}
Vector4 DataTableExtension::ParseVector4(std::string_view text) {
  auto v = FourFloats(text, "Vector4");
  return {v[0], v[1], v[2], v[3]};
}
// The four numbers are passed on in the order written, without normalising; ParseRect and
// ParseColor fill their types by position in the same way.
Quaternion DataTableExtension::ParseQuaternion(std::string_view text) {
  auto v = FourFloats(text, "Quaternion");
  return {v[0], v[1], v[2], v[3]};
}
Rect DataTableExtension::ParseRect(std::string_view text) {
  auto v = FourFloats(text, "Rect");
  return {v[0], v[1], v[2], v[3]};
}
Color DataTableExtension::ParseColor(std::string_view text) {
  auto v = FourFloats(text, "Color");
  return {v[0], v[1], v[2], v[3]};
}
// Channels are whole numbers from 0 to 255, as ParseByte enforces, and all four are required:
// "255,128,0" throws for having only three parts.
Color32 DataTableExtension::ParseColor32(std::string_view text) {
  auto v = ParseComponents<std::uint8_t, 4>(text, "Color32", ParseByte);
  return {v[0], v[1], v[2], v[3]};
}

}  // namespace Brackenly
