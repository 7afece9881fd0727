/*
 * Hands the main font and the emoji sheet on to UGuiForm and passes a re-font request to the
 * loaded forms. The font has to be set before ChangeRichTextFontOfOpenForms runs, since the forms
 * then apply the font that is current.
 */
#include "game/localizationhelper/ui_fonts.h"

#include "framework/ui/ui_form.h"
#include "framework/ui/ui_form_logic.h"
#include "game/entry/game_entry.h"
#include "game/ui/ugui_form.h"
#include "game/ui/ui_extension.h"

namespace Brackenly {

void UiFonts::SetMainRichTextFont(const std::shared_ptr<engine::Asset>& asset) {
  // The cast gives null for an asset of another type, and UGuiForm receives that null.
  UI::UGuiForm::SetMainRichTextFont(std::dynamic_pointer_cast<engine::FontAsset>(asset));
}

void UiFonts::SetMainRichTextSprite(const std::shared_ptr<engine::Asset>& asset) {
  UI::UGuiForm::SetMainRichTextSprite(std::dynamic_pointer_cast<engine::SpriteAtlas>(asset));
}

std::shared_ptr<engine::FontAsset> UiFonts::MainRichTextFont() { return UI::UGuiForm::MainRichTextFontAsset(); }
std::shared_ptr<engine::SpriteAtlas> UiFonts::MainRichTextSprite() { return UI::UGuiForm::MainRichTextSpriteAsset(); }

void UiFonts::ChangeRichTextFontOfOpenForms() {
  framework::UIComponent* ui = GameEntry::UI();
  if (!ui) return;
  for (framework::UIForm* form : ui->GetAllLoadedUIForms()) {
    // A loaded form without a logic object is skipped.
    if (framework::UIFormLogic* logic = form->Logic()) logic->ChangeRichTextFont();
  }
}

void UiFonts::CloseNativeDialog() { UI::UIExtension::CloseNativeDialog(); }

void UiFonts::ResetForTests() { UI::UGuiForm::ResetMainRichTextAssetsForTests(); }

}  // namespace Brackenly
