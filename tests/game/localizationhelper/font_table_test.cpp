// The language -> font table and the rich-text asset decoder.
#include <gmock/gmock.h>

#include "engine/render/sprite_atlas.h"
#include "engine/ui/text/font_asset.h"
#include "game/localizationhelper/language_font_table.h"
#include "game/localizationhelper/rich_text_assets.h"

namespace Brackenly {
namespace {

using framework::Language;

// European Portuguese and Unspecified share the Simplified Chinese font because they have no row
// of their own and fall back to the default name.
TEST(LanguageFontTableTest, EveryLanguageHasItsFont) {
  struct Case {
    Language language;
    std::string_view font;
  } cases[] = {
      {Language::ChineseTraditional, "zh-TW/zh-CNTW_SDF_2048"},
      {Language::English, "English/English_SDF_512"},
      {Language::Russian, "Russian/Russian_SDF_512"},
      {Language::PortugueseBrazil, "PortugueseBrazil/PortugueseBrazil_SDF_512"},
      {Language::PortuguesePortugal, "zh-CN/zh-CN_SDF_2048"},
      {Language::ChineseSimplified, "zh-CN/zh-CN_SDF_2048"},
      {Language::Unspecified, "zh-CN/zh-CN_SDF_2048"},
      {Language::Japanese, "Japanese/Japanese_SDF_2048"},
  };
  for (const Case& c : cases) EXPECT_EQ(LanguageFontTable::GetFontAssetName(c.language), c.font) << int(c.language);
  // Each supported language but Simplified Chinese has a row; no other does.
  for (Language language : framework::SupportedLanguages()) {
    // A row is detected by a name that differs from the default, so this works as long as no row
    // names the default font itself.
    const bool hasRow = LanguageFontTable::GetFontAssetName(language) != LanguageFontTable::DefaultFontAssetName;
    EXPECT_EQ(hasRow, language != Language::ChineseSimplified) << int(language);
  }
  // The loop proves that each supported language but one has a row; the equal count then rules out
  // extra rows for other languages.
  EXPECT_EQ(LanguageFontTable::Rows().size(), framework::SupportedLanguages().size() - 1);
}

TEST(RichTextAssetsTest, DecodesFontsAndSheetsByContent) {
  // Finds no asset at all, so the font below has to decode without loading anything else.
  engine::AssetLoader none = [](const std::string&) -> std::shared_ptr<engine::Asset> { return nullptr; };
  auto font = RichTextAssets::Decode("Assets/GameMain/FontRichText/English/English_SDF_512.asset",
                                     R"({"file": "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "size": 20})", none);
  ASSERT_NE(std::dynamic_pointer_cast<engine::FontAsset>(font), nullptr);

  // Content that is not JSON, under another folder, is not an error: it comes back as plain bytes
  // with its text unchanged.
  auto other = RichTextAssets::Decode("Assets/GameMain/Data/Thing.asset", "not json", none);
  auto bytes = std::dynamic_pointer_cast<engine::BytesAsset>(other);
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(bytes->Text(), "not json");

  try {
    // This font description lacks the "file" entry that the first one had. The error has to name
    // the asset, so that a broken file can be found.
    RichTextAssets::Decode("Assets/GameMain/FontRichText/Broken.asset", R"({"size": 3})", none);
    FAIL() << "expected an error";
  } catch (const engine::AssetFormatError& e) {
    EXPECT_THAT(e.what(), ::testing::HasSubstr("Broken.asset"));
  }
}

}  // namespace
}  // namespace Brackenly
