// The base of every form's logic in the game: fills its group, owns a
// sorting canvas whose order follows the group and the form's place in it
// (nested canvases keep their offsets), applies the game's main rich-text
// font and emoji sheet to its labels, and plays UI sounds. Item forms are
// pieces embedded in another form: no canvas of their own, depth changes
// ignored.
#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/sprite_atlas.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text/font_asset.h"
#include "framework/ui/ui_form_logic.h"

namespace Brackenly::UI {

class UGuiForm : public framework::UIFormLogic {
 public:
  // Sorting-order step between neighbouring forms of one group.
  static constexpr std::int32_t DepthFactor = 10;

  const char* TypeName() const override { return "UGuiForm"; }
  // Registered as a base type only: templates name a derived form logic.
  static engine::ComponentTypeInfo TypeInfo();

  // The main font and emoji sheet of the current language; an empty asset
  // is ignored and the previous one kept.
  static void SetMainRichTextFont(std::shared_ptr<engine::FontAsset> mainFont);
  static void SetMainRichTextSprite(std::shared_ptr<engine::SpriteAtlas> mainSprite);
  static const std::shared_ptr<engine::FontAsset>& MainRichTextFontAsset() { return s_MainRichTextFontAsset; }
  static const std::shared_ptr<engine::SpriteAtlas>& MainRichTextSpriteAsset() { return s_MainRichTextSpriteAsset; }
  // Forgets both (tests, and a restarted game).
  static void ResetMainRichTextAssetsForTests();

  // Plays a UI sound (a DRUISound id) without user data.
  void PlayUISound(std::int32_t uiSoundId);
  // The authored sorting order of the form canvas at init; 0 for an item form.
  std::int32_t OriginalDepth() const { return m_OriginalDepth; }
  // The current sorting order of the form canvas; 0 for an item form.
  std::int32_t Depth() const;
  bool IsItem() const { return m_IsItem; }
  engine::Canvas* CachedCanvas() const;
  // The main font last applied to the labels (null after recycling).
  const std::shared_ptr<engine::FontAsset>& CurrentUserMainRichTextFontAsset() const {
    return currentUserMainRichTextFontAsset;
  }

  // Language switch: main font and sheet to every label, inactive included.
  void ChangeRichTextFont() override;
  void OnInit(const std::any& userData, bool isItem) override;
  void OnRecycle() override;
  void OnOpen(const std::any& userData) override;
  void OnClose(bool isShutdown, const std::any& userData) override;
  void OnPause() override;
  void OnResume() override;
  void OnCover() override;
  void OnReveal() override;
  void OnRefocus(const std::any& userData) override;
  void OnUpdate(float elapseSeconds, float realElapseSeconds) override;
  // Moves every canvas of the form so the form canvas lands on
  // group depth x 100 + depth in group x 10 + OriginalDepth.
  void OnDepthChanged(int uiGroupDepth, int depthInUIGroup) override;

 private:
  void ApplyMainRichTextAssets();

  std::weak_ptr<engine::Canvas> m_CachedCanvas;
  std::vector<engine::Canvas*> m_CachedCanvasContainer;
  bool m_IsItem = false;
  std::shared_ptr<engine::FontAsset> currentUserMainRichTextFontAsset;
  std::int32_t m_OriginalDepth = 0;

  static inline std::shared_ptr<engine::FontAsset> s_MainRichTextFontAsset;
  static inline std::shared_ptr<engine::SpriteAtlas> s_MainRichTextSpriteAsset;
};

}  // namespace Brackenly::UI
