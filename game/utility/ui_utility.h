// Text and UI helpers offered to the game's scripts: screen size, UTF-16
// lengths, truncation, composite formatting, number lists, user-name rule,
// MD5, and the corners and lines of laid-out rich text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "game/utility/composite_format.h"

namespace engine {
class RichTextLabel;
class Transform;
}  // namespace engine

namespace Brackenly {

class UIUtility {
 public:
  // Capacity of the per-thread text builder the formatting and hashing reuse.
  static constexpr std::size_t StringBuilderCapacity = 1024;

  // Screen size in pixels (engine::GetScreenSize).
  static std::int32_t GetRealScreenWidth();
  static std::int32_t GetRealScreenHeight();

  // Length of `content` in UTF-16 code units (a CJK ideograph is 1, an emoji
  // outside the BMP is 2).
  static std::int32_t GetStringLength(std::string_view content);

  // When `length` is less than the length of `original` (UTF-16 units): its
  // first length - 1 units followed by `showText`; otherwise `original`. A
  // surrogate pair cut in half is dropped whole; length <= 1 keeps none.
  static std::string GetOverlengthString(std::string_view original, std::int32_t length, std::string_view showText);

  // `original` with "{0}", "{1}", ... replaced by `arg` (composite_format.h),
  // or `original` unchanged on any format error.
  static std::string GetStringFormat(std::string_view original, const std::vector<FormatArg>& arg);
  // The same as GetStringFormat.
  static std::string GetStringFormatByArray(std::string_view original, const std::vector<FormatArg>& arg);

  // Splits `original` at every character of `delimiter` (empty pieces kept)
  // into an array as long as the pieces; pieces that parse as 32-bit
  // integers (white space around and a sign allowed) fill it from the start,
  // the rest stays 0. Nothing when either text is empty.
  static std::optional<std::vector<std::int32_t>> GetStringdelimiterToIntArrays(std::string_view original,
                                                                               std::string_view delimiter);
  // The same with 32-bit floats (C number format: '.' decimal point,
  // optional exponent, "inf"/"nan"; no group separators).
  static std::optional<std::vector<float>> GetStringdelimiterToFloatArrays(std::string_view original,
                                                                          std::string_view delimiter);

  // True when the whole text is 1 to 8 characters, each a CJK ideograph
  // U+4E00..U+9FA5, an ASCII letter or digit, or '_'.
  static bool CheckTheUserName(std::string_view userName);

  // MD5 of the bytes of `input` as 32 lowercase hex digits.
  static std::string GetMd5Hash(std::string_view input);

  // A corner of the charIndex-th character (from 1) of the rich-text label
  // at `textPath` under `transform` (or `label`), in the label's local
  // space, after layout: orientation 2 top-right, 3 bottom-left, 4
  // bottom-right, else top-left. (0, 0, 0) without a label or when charIndex
  // is outside 1..character count.
  static glm::vec3 GetLocalPositionAtRichText(engine::Transform* transform, std::string_view textPath,
                                              std::int32_t charIndex, std::int32_t orientation);
  static glm::vec3 GetLocalPositionAtRichText(engine::RichTextLabel* label, std::int32_t charIndex,
                                              std::int32_t orientation);

  // endIndex := for each line of the label's layout, the index of its last
  // character + 1; nothing without a label.
  static void GetRichTextLineInfo(engine::Transform* transform, std::string_view textPath,
                                  std::optional<std::vector<std::int32_t>>& endIndex);
  static void GetRichTextLineInfo(engine::RichTextLabel* label, std::optional<std::vector<std::int32_t>>& endIndex);

  // Lines of the rich-text label at `textPath` after layout; 1 without a
  // transform, with an empty path, without a label or for an empty text.
  static std::int32_t GetRichTextLineNumber(engine::Transform* trans, std::string_view textPath);

  // The calling thread's builder, emptied, with at least
  // StringBuilderCapacity bytes reserved.
  static std::string& CachedBuilder();

  // The rich-text label at `path` under `transform`, or null.
  static engine::RichTextLabel* FindRichText(engine::Transform* transform, std::string_view path);
};

}  // namespace Brackenly
