// The framework's language enumeration: one byte, values 0 to 50. Only the
// values the game refers to by name are spelled out; any other number in the
// range is still a valid (unsupported) language.
#pragma once

#include <cstdint>

namespace framework {

enum class Language : std::uint8_t {
  Unspecified = 0,
  ChineseSimplified = 8,
  ChineseTraditional = 9,
  English = 14,
  French = 18,
  German = 20,
  Indonesian = 25,
  Italian = 26,
  Japanese = 27,
  Korean = 28,
  Polish = 35,
  PortugueseBrazil = 36,
  PortuguesePortugal = 37,
  Russian = 39,
  Spanish = 45,
  Thai = 47,
  Turkish = 48,
  Vietnamese = 50,
};

// Highest value of the enumeration's range.
inline constexpr int kLanguageMaxValue = 50;

}  // namespace framework
