// The framework's language enumeration (one byte, 51 values) and the
// name <-> value helpers that settings, asset paths and dictionaries share.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace framework {

// Numbers are stored in settings-independent places (scripts pass them), so
// they never change.
enum class Language : std::uint8_t {
  Unspecified = 0,
  Afrikaans = 1,
  Albanian = 2,
  Arabic = 3,
  Basque = 4,
  Belarusian = 5,
  Bulgarian = 6,
  Catalan = 7,
  ChineseSimplified = 8,
  ChineseTraditional = 9,
  Croatian = 10,
  Czech = 11,
  Danish = 12,
  Dutch = 13,
  English = 14,
  Estonian = 15,
  Faroese = 16,
  Finnish = 17,
  French = 18,
  Georgian = 19,
  German = 20,
  Greek = 21,
  Hebrew = 22,
  Hungarian = 23,
  Icelandic = 24,
  Indonesian = 25,
  Italian = 26,
  Japanese = 27,
  Korean = 28,
  Latvian = 29,
  Lithuanian = 30,
  Macedonian = 31,
  Malayalam = 32,
  Norwegian = 33,
  Persian = 34,
  Polish = 35,
  PortugueseBrazil = 36,
  PortuguesePortugal = 37,
  Romanian = 38,
  Russian = 39,
  SerboCroatian = 40,
  SerbianCyrillic = 41,
  SerbianLatin = 42,
  Slovak = 43,
  Slovenian = 44,
  Spanish = 45,
  Swedish = 46,
  Thai = 47,
  Turkish = 48,
  Ukrainian = 49,
  Vietnamese = 50,
};

// Number of values: 0 .. kLanguageCount - 1 are valid.
inline constexpr int kLanguageCount = 51;

// The value's name as the enumeration spells it ("ChineseSimplified").
// A number outside the enumeration gives an empty view.
std::string_view LanguageName(Language language);

// The value whose name equals `name` exactly (case-sensitive), if any.
std::optional<Language> LanguageFromName(std::string_view name);

// The value with number `number`, if 0 <= number < kLanguageCount.
std::optional<Language> LanguageFromNumber(int number);

// The 16 languages the game ships texts and fonts for, in number order.
std::span<const Language> SupportedLanguages();

// Whether `language` is one of SupportedLanguages().
bool IsSupportedLanguage(Language language);

}  // namespace framework
