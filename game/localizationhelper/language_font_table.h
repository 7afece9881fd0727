// Which main UI font belongs to which language: one font asset per
// language, shared by the preload (first font after start-up) and the
// scripts' language switch.
#pragma once

#include <span>
#include <string_view>

#include "framework/core/language.h"

namespace Brackenly {

struct LanguageFontRow {
  framework::Language Language;
  std::string_view FontAssetName;  // AssetUtility::GetRichTextFontAsset turns it into the asset path
};

class LanguageFontTable {
 public:
  // The font of every language without a row of its own (Simplified Chinese).
  static constexpr std::string_view DefaultFontAssetName = "zh-CN/zh-CN_SDF_2048";
  // The emoji sprite sheet shown inline in rich text, whatever the language.
  static constexpr std::string_view EmojiAssetName = "Emoji/TextLabelEmoji";

  // The languages with a font of their own, in number order.
  static std::span<const LanguageFontRow> Rows();
  // The font asset name of `language`; DefaultFontAssetName when it has no row.
  static std::string_view GetFontAssetName(framework::Language language);
};

}  // namespace Brackenly
