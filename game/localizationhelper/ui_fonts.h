// Where the main rich-text font and emoji sheet go once loaded, and the
// re-fonting of open forms on a language switch: the one place the start-up
// and the localization helper reach into the UI.
#pragma once

#include <memory>

#include "engine/core/asset.h"
#include "engine/render/sprite_atlas.h"
#include "engine/ui/text/font_asset.h"

namespace Brackenly {

class UiFonts {
 public:
  // Makes `asset` the main font of every UI text when it is a font asset
  // (anything else is ignored and the previous font kept).
  static void SetMainRichTextFont(const std::shared_ptr<engine::Asset>& asset);
  // The same for the inline emoji sheet.
  static void SetMainRichTextSprite(const std::shared_ptr<engine::Asset>& asset);
  static std::shared_ptr<engine::FontAsset> MainRichTextFont();
  static std::shared_ptr<engine::SpriteAtlas> MainRichTextSprite();
  // Tells every loaded form with a form logic to apply the main font.
  static void ChangeRichTextFontOfOpenForms();
  // Removes the built-in native dialog of the start-up, if one is shown.
  static void CloseNativeDialog();
  static void ResetForTests();
};

}  // namespace Brackenly
