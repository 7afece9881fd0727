#include "game/localizationhelper/ui_fonts.h"

namespace Brackenly {
namespace {

// The build has no UI manager yet: the main assets are held here, no form
// exists that could be re-fonted and no native dialog is ever shown. The UI
// manager takes these over when it joins.
std::shared_ptr<engine::FontAsset> g_MainFont;
std::shared_ptr<engine::SpriteAtlas> g_MainSprite;

}  // namespace

void UiFonts::SetMainRichTextFont(const std::shared_ptr<engine::Asset>& asset) {
  if (auto font = std::dynamic_pointer_cast<engine::FontAsset>(asset)) g_MainFont = std::move(font);
}

void UiFonts::SetMainRichTextSprite(const std::shared_ptr<engine::Asset>& asset) {
  if (auto sheet = std::dynamic_pointer_cast<engine::SpriteAtlas>(asset)) g_MainSprite = std::move(sheet);
}

std::shared_ptr<engine::FontAsset> UiFonts::MainRichTextFont() { return g_MainFont; }
std::shared_ptr<engine::SpriteAtlas> UiFonts::MainRichTextSprite() { return g_MainSprite; }

void UiFonts::ChangeRichTextFontOfOpenForms() {}

void UiFonts::CloseNativeDialog() {}

void UiFonts::ResetForTests() {
  g_MainFont.reset();
  g_MainSprite.reset();
}

}  // namespace Brackenly
