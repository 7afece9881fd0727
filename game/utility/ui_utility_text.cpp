// UIUtility's text functions: lengths, truncation, formatting, number lists,
// the user-name rule and MD5.
#include <openssl/evp.h>

#include <array>
#include <charconv>
#include <stdexcept>
#include <system_error>

#include "engine/platform/screen.h"
#include "game/utility/ui_utility.h"
#include "game/utility/utf16_units.h"

namespace Brackenly {
namespace {

// A builder that grew for one huge text is given back rather than kept for
// the thread's lifetime.
constexpr std::size_t kBuilderKeepLimit = 64 * UIUtility::StringBuilderCapacity;

// The user-name rule, fixed at compile time: 1 to 8 characters from these ranges.
struct CodeRange {
  // Both ends of a range are inclusive, so a single character such as '_' is a range with equal
  // ends.
  char32_t first;
  char32_t last;
};
constexpr std::array<CodeRange, 5> kUserNameRanges{{
    {U'0', U'9'},
    {U'A', U'Z'},
    {U'_', U'_'},
    {U'a', U'z'},
    {0x4E00, 0x9FA5},  // CJK unified ideographs as the name rule has always had them
}};
// Counts decoded characters, not bytes: eight ideographs take 24 bytes in UTF-8 and still fit.
constexpr std::size_t kUserNameMaxLength = 8;

bool InUserNameRanges(char32_t c) {
  for (const CodeRange& r : kUserNameRanges) {
    if (c >= r.first && c <= r.last) return true;
  }
  return false;
}

// The range from '\t' to '\r' covers tab, line feed, vertical tab, form feed and carriage return,
// whatever the locale.
bool IsNumberSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view TrimNumberSpace(std::string_view text) {
  while (!text.empty() && IsNumberSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsNumberSpace(text.back())) text.remove_suffix(1);
  // Still a view into the caller's text. A piece of nothing but white space ends up empty, which
  // both parsers reject.
  return text;
}

// from_chars takes '-' but not '+'; a '+' directly before the digits is fine.
std::string_view StripPlus(std::string_view text) {
  // "+5" becomes "5", while "+-5", "++5" and a lone "+" keep their sign and are then refused by
  // from_chars.
  if (text.size() > 1 && text[0] == '+' && text[1] != '-' && text[1] != '+') text.remove_prefix(1);
  return text;
}

bool ParseInt32(std::string_view piece, std::int32_t& value) {
  const std::string_view text = StripPlus(TrimNumberSpace(piece));
  if (text.empty()) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
  // from_chars stops at the first character it cannot use, so the end check refuses "12a". A value
  // out of range, such as 2147483648, sets ec.
  return ec == std::errc() && end == text.data() + text.size();
}

bool ParseFloat(std::string_view piece, float& value) {
  const std::string_view text = StripPlus(TrimNumberSpace(piece));
  if (text.empty()) return false;
  // The general format takes both "1.5" and "1.5e3".
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  return ec == std::errc() && end == text.data() + text.size();
}

// Splits at every code point of `delimiter` and hands each piece, in order,
// to `parse`; the pieces that parse fill the result from the start.
template <class T, class Parse>
std::optional<std::vector<T>> SplitAndParse(std::string_view original, std::string_view delimiter, Parse parse) {
  if (original.empty() || delimiter.empty()) return std::nullopt;
  // Decoding the delimiter first lets a multi-byte character act as one separator. Each character
  // separates on its own: ",;" splits at either one, not at the pair.
  std::u32string separators;
  for (std::size_t i = 0; i < delimiter.size();) {
    const Utf16Units::Decoded d = Utf16Units::DecodeAt(delimiter, i);
    separators += d.value;
    i += d.bytes;
  }
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (std::size_t i = 0; i < original.size();) {
    const Utf16Units::Decoded d = Utf16Units::DecodeAt(original, i);
    if (separators.find(d.value) != std::u32string::npos) {
      pieces.push_back(original.substr(start, i - start));
      // The next piece starts after the whole separator, so two separators in a row produce an
      // empty piece between them.
      start = i + d.bytes;
    }
    i += d.bytes;
  }
  // The text after the last separator is always a piece, even when empty, so n separators give n +
  // 1 pieces.
  pieces.push_back(original.substr(start));
  // Sized by pieces, not by parsed numbers: "1,x,3" split at "," gives {1, 3, 0}.
  std::vector<T> result(pieces.size(), T{});
  std::size_t filled = 0;
  for (std::string_view piece : pieces) {
    T value{};
    // filled advances only on success, at most once per piece, so it cannot pass the end of
    // result.
    if (parse(piece, value)) result[filled++] = value;
  }
  return result;
}

}  // namespace

// The reference is to one string per thread, and the next call on that thread empties it. Callers
// must finish with the contents, or copy them, before anything else asks for the builder.
std::string& UIUtility::CachedBuilder() {
  thread_local std::string builder;
  // Above 65536 bytes the storage is swapped into a temporary and freed; clear() alone would
  // normally keep the capacity.
  if (builder.capacity() > kBuilderKeepLimit) std::string().swap(builder);
  builder.clear();
  builder.reserve(StringBuilderCapacity);
  return builder;
}

std::int32_t UIUtility::GetRealScreenWidth() { return engine::GetScreenSize().width; }

std::int32_t UIUtility::GetRealScreenHeight() { return engine::GetScreenSize().height; }

std::int32_t UIUtility::GetStringLength(std::string_view content) {
  return static_cast<std::int32_t>(Utf16Units::Count(content));
}

std::string UIUtility::GetOverlengthString(std::string_view original, std::int32_t length, std::string_view showText) {
  // Compared as 64-bit values so that a negative length stays negative instead of turning into a
  // large unsigned number.
  if (static_cast<std::int64_t>(length) >= static_cast<std::int64_t>(Utf16Units::Count(original))) {
    return std::string(original);
  }
  // "abcdefgh" with length 5 and "..." keeps 4 units and gives "abcd...". The length of showText
  // is not deducted, so the result may exceed length.
  const std::size_t keep = length > 1 ? static_cast<std::size_t>(length) - 1 : 0;
  // The limit is in UTF-16 units but substr needs bytes, so PrefixBytes converts between them.
  std::string result(original.substr(0, Utf16Units::PrefixBytes(original, keep)));
  result += showText;
  return result;
}

std::string UIUtility::GetStringFormat(std::string_view original, const std::vector<FormatArg>& arg) {
  std::string& builder = CachedBuilder();
  // On a format error whatever the builder holds is dropped; the next CachedBuilder call clears
  // it.
  if (!AppendCompositeFormat(builder, original, arg)) return std::string(original);
  // Returns a copy, leaving the thread's builder with its capacity for the next call.
  return builder;
}

std::string UIUtility::GetStringFormatByArray(std::string_view original, const std::vector<FormatArg>& arg) {
  return GetStringFormat(original, arg);
}

std::optional<std::vector<std::int32_t>> UIUtility::GetStringdelimiterToIntArrays(std::string_view original,
                                                                                  std::string_view delimiter) {
  return SplitAndParse<std::int32_t>(original, delimiter, &ParseInt32);
}

std::optional<std::vector<float>> UIUtility::GetStringdelimiterToFloatArrays(std::string_view original,
                                                                            std::string_view delimiter) {
  return SplitAndParse<float>(original, delimiter, &ParseFloat);
}

bool UIUtility::CheckTheUserName(std::string_view userName) {
  // Counts accepted characters. The loop stops at the first character outside the ranges or at the
  // ninth, and an empty name fails the final check.
  std::size_t count = 0;
  for (std::size_t i = 0; i < userName.size();) {
    const Utf16Units::Decoded d = Utf16Units::DecodeAt(userName, i);
    // An invalid byte decodes to U+FFFD, which no range holds.
    if (!InUserNameRanges(d.value) || ++count > kUserNameMaxLength) return false;
    i += d.bytes;
  }
  return count >= 1;
}

std::string UIUtility::GetMd5Hash(std::string_view input) {
  // Large enough for any EVP digest; size receives the real length, 16 bytes for MD5, which makes
  // 32 digits.
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(input.data(), input.size(), digest, &size, EVP_md5(), nullptr) != 1) {
    throw std::runtime_error("Failed to compute the MD5 hash: OpenSSL has no MD5 digest available.");
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string& builder = CachedBuilder();
  for (unsigned int i = 0; i < size; ++i) {
    // The high four bits come first, so the byte 0xAF is written as "af".
    builder += kHex[digest[i] >> 4];
    builder += kHex[digest[i] & 0x0F];
  }
  return builder;
}

}  // namespace Brackenly
