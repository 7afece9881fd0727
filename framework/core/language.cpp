/*
 * Maps languages to and from names and numbers through two constant tables. LanguageName indexes
 * kNames by the enumeration's number and LanguageFromName turns a found position back into that
 * number, so the table's order must match the enumeration exactly. kSupported is a separate,
 * shorter list.
 */
#include "framework/core/language.h"

#include <algorithm>
#include <array>

namespace framework {
namespace {

// Indexed by the enumeration's number.
constexpr std::array<std::string_view, kLanguageCount> kNames = {
    "Unspecified",      "Afrikaans",          "Albanian",       "Arabic",          "Basque",
    "Belarusian",       "Bulgarian",          "Catalan",        "ChineseSimplified", "ChineseTraditional",
    "Croatian",         "Czech",              "Danish",         "Dutch",           "English",
    "Estonian",         "Faroese",            "Finnish",        "French",          "Georgian",
    "German",           "Greek",              "Hebrew",         "Hungarian",       "Icelandic",
    "Indonesian",       "Italian",            "Japanese",       "Korean",          "Latvian",
    "Lithuanian",       "Macedonian",         "Malayalam",      "Norwegian",       "Persian",
    "Polish",           "PortugueseBrazil",   "PortuguesePortugal", "Romanian",    "Russian",
    "SerboCroatian",    "SerbianCyrillic",    "SerbianLatin",   "Slovak",          "Slovenian",
    "Spanish",          "Swedish",            "Thai",           "Turkish",         "Ukrainian",
    "Vietnamese",
};

// The size must match the entries: a missing one would be filled with zero, which is Unspecified,
// and that would then count as supported.
constexpr std::array<Language, 16> kSupported = {
    Language::ChineseSimplified, Language::ChineseTraditional, Language::English,    Language::French,
    Language::German,            Language::Indonesian,         Language::Italian,    Language::Japanese,
    Language::Korean,            Language::Polish,             Language::PortugueseBrazil, Language::Russian,
    Language::Spanish,           Language::Thai,               Language::Turkish,    Language::Vietnamese,
};

}  // namespace

std::string_view LanguageName(Language language) {
  auto index = static_cast<std::size_t>(language);
  return index < kNames.size() ? kNames[index] : std::string_view();
}

std::optional<Language> LanguageFromName(std::string_view name) {
  auto it = std::find(kNames.begin(), kNames.end(), name);
  if (it == kNames.end()) return std::nullopt;
  // "Arabic" is found at position 3, which is Language::Arabic.
  return static_cast<Language>(it - kNames.begin());
}

std::optional<Language> LanguageFromNumber(int number) {
  // The check has to come before the cast: Language holds one byte, so 256 would wrap to 0 and
  // pass as Unspecified.
  if (number < 0 || number >= kLanguageCount) return std::nullopt;
  return static_cast<Language>(number);
}

// The span views a static table, so it stays valid for the whole run.
std::span<const Language> SupportedLanguages() { return kSupported; }

bool IsSupportedLanguage(Language language) {
  return std::find(kSupported.begin(), kSupported.end(), language) != kSupported.end();
}

}  // namespace framework
