/*
 * Maps a language to the font asset used for its texts, through a small constant table searched
 * row by row, with a default font for languages that have no row.
 */
#include "game/localizationhelper/language_font_table.h"

#include <array>

namespace Brackenly {
namespace {

using framework::Language;

// The size must follow the rows: too small does not compile, while too large leaves extra rows
// with an empty font name.
constexpr std::array<LanguageFontRow, 15> kRows = {{
    {Language::ChineseTraditional, "zh-TW/zh-CNTW_SDF_2048"},
    {Language::English, "English/English_SDF_512"},
    {Language::French, "French/French_SDF_512"},
    {Language::German, "German/German_SDF_512"},
    {Language::Indonesian, "Indonesian/Indonesian_SDF_512"},
    {Language::Italian, "Italian/Italian_SDF_512"},
    {Language::Japanese, "Japanese/Japanese_SDF_2048"},
    {Language::Korean, "Korean/Korean_SDF_2048"},
    {Language::Polish, "Polish/Polish_SDF_512"},
    {Language::PortugueseBrazil, "PortugueseBrazil/PortugueseBrazil_SDF_512"},
    {Language::Russian, "Russian/Russian_SDF_512"},
    {Language::Spanish, "Spanish/Spanish_SDF_512"},
    {Language::Thai, "Thai/Thai_SDF_512"},
    {Language::Turkish, "Turkish/Turkish_SDF_512"},
    {Language::Vietnamese, "Vietnamese/Vietnamese_SDF_512"},
}};

}  // namespace

// The table is static, so the span stays valid for the whole run.
std::span<const LanguageFontRow> LanguageFontTable::Rows() { return kRows; }

// Thai gives "Thai/Thai_SDF_512"; Simplified Chinese has no row and falls through to the default.
std::string_view LanguageFontTable::GetFontAssetName(framework::Language language) {
  for (const auto& row : kRows) {
    if (row.Language == language) return row.FontAssetName;
  }
  return DefaultFontAssetName;
}

}  // namespace Brackenly
