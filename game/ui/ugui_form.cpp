/*
 * Keeps a form's layout, sorting order and rich-text assets in step with the running game. OnInit
 * stretches the form, gives a non-item form a canvas and raycaster, and records the authored order
 * that OnDepthChanged builds on. The main font and emoji sheet are static, shared by all forms,
 * and reach the labels through OnInit, ChangeRichTextFont, and OnOpen when the recorded font is
 * out of date.
 */
#include "game/ui/ugui_form.h"

#include "game/sound/sound_extension.h"

#include "engine/core/exception.h"
#include "engine/core/log.h"
#include "engine/scene/rect_transform.h"
#include "engine/scene/world.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/rich_text_label.h"
#include "game/entry/game_entry.h"
#include "game/ui/ugui_group_helper.h"

namespace Brackenly::UI {
namespace {

// A label given the asset once, so the first real form does not pay for the
// font's first use; needs the running game's world.
template <class Apply>
void WarmUpLabel(Apply&& apply) {
  // Without a live base component there is no world to build in, so the warm-up is skipped. The
  // setters have stored the asset by then, so forms still receive it.
  auto* base = GameEntry::Base();
  if (base == nullptr || !base->IsAlive() || base->GetSceneObject() == nullptr) return;
  engine::World& world = base->GetWorld();
  engine::SceneObject* object = world.CreateObject("RichTextWarmUp", nullptr, engine::TransformKind::Rect);
  apply(*object->AddComponent<engine::RichTextLabel>());
  world.DestroyImmediate(object);
}

}  // namespace

engine::ComponentTypeInfo UGuiForm::TypeInfo() {
  engine::ComponentTypeInfo info;
  info.name = "UGuiForm";
  info.baseName = "UIFormLogic";
  info.create = [](engine::SceneObject&) -> engine::Component* {
    throw engine::EngineException("UGuiForm is a base type; use a form logic derived from it.");
  };
  return info;
}

void UGuiForm::SetMainRichTextFont(std::shared_ptr<engine::FontAsset> mainFont) {
  if (!mainFont) return;
  // Stored before the warm-up because the lambda reads the static. Labels of existing forms are
  // not touched here; they change at ChangeRichTextFont or at the form's next OnOpen.
  s_MainRichTextFontAsset = std::move(mainFont);
  WarmUpLabel([](engine::RichTextLabel& label) { label.SetFont(s_MainRichTextFontAsset); });
}

void UGuiForm::SetMainRichTextSprite(std::shared_ptr<engine::SpriteAtlas> mainSprite) {
  if (!mainSprite) return;
  s_MainRichTextSpriteAsset = std::move(mainSprite);
  WarmUpLabel([](engine::RichTextLabel& label) { label.SetSpriteAsset(s_MainRichTextSpriteAsset); });
}

void UGuiForm::ResetMainRichTextAssetsForTests() {
  s_MainRichTextFontAsset.reset();
  s_MainRichTextSpriteAsset.reset();
}

void UGuiForm::PlayUISound(std::int32_t uiSoundId) {
  if (auto* sound = GameEntry::Sound()) SoundExtension::PlayUISound(*sound, uiSoundId, {});
}

std::int32_t UGuiForm::Depth() const {
  engine::Canvas* canvas = CachedCanvas();
  return canvas != nullptr ? canvas->SortingOrder() : 0;
}

engine::Canvas* UGuiForm::CachedCanvas() const {
  auto canvas = m_CachedCanvas.lock();
  // A destroyed canvas can still be held by another reference, so a successful lock is not enough.
  return canvas && canvas->IsAlive() ? canvas.get() : nullptr;
}

void UGuiForm::ApplyMainRichTextAssets() {
  // Labels keep their authored assets until the game has a main one.
  for (engine::RichTextLabel* label : GetSceneObject()->GetComponentsInChildren<engine::RichTextLabel>(true)) {
    if (s_MainRichTextFontAsset) label->SetFont(s_MainRichTextFontAsset);
    if (s_MainRichTextSpriteAsset) label->SetSpriteAsset(s_MainRichTextSpriteAsset);
  }
}

void UGuiForm::ChangeRichTextFont() { ApplyMainRichTextAssets(); }

void UGuiForm::OnInit(const std::any& userData, bool isItem) {
  UIFormLogic::OnInit(userData, isItem);

  engine::Transform* transform = GetTransform();
  // Anchors on opposite corners with a zero size delta make the form exactly as large as its
  // parent. A plain Transform skips this but still has its rotation and position reset.
  if (auto* rect = dynamic_cast<engine::RectTransform*>(transform)) {
    rect->SetAnchorMin({0.0F, 0.0F});
    rect->SetAnchorMax({1.0F, 1.0F});
    rect->SetSizeDelta({0.0F, 0.0F});
  }
  transform->SetEulerAngles({0.0F, 0.0F, 0.0F});
  transform->SetLocalPosition({0.0F, 0.0F, 0.0F});

  m_IsItem = isItem;
  if (m_IsItem) {
    m_OriginalDepth = 0;
  } else {
    engine::SceneObject* object = GetSceneObject();
    auto* canvas = object->GetComponent<engine::Canvas>();
    if (canvas == nullptr) canvas = object->AddComponent<engine::Canvas>();
    m_CachedCanvas = engine::WeakFrom(canvas);
    canvas->SetOverrideSorting(true);
    // Has to be read before the first OnDepthChanged, which shifts the canvas order and adds this
    // value back in.
    m_OriginalDepth = canvas->SortingOrder();
    if (object->GetComponent<engine::GraphicRaycaster>() == nullptr) object->AddComponent<engine::GraphicRaycaster>();
  }

  ApplyMainRichTextAssets();
  currentUserMainRichTextFontAsset = s_MainRichTextFontAsset;
}

void UGuiForm::OnRecycle() {
  UIFormLogic::OnRecycle();
  currentUserMainRichTextFontAsset.reset();
}

void UGuiForm::OnOpen(const std::any& userData) {
  UIFormLogic::OnOpen(userData);
  // Compares pointers, which catches a main font replaced while the form was closed. After
  // OnRecycle the record is null and so differs from any main font.
  if (currentUserMainRichTextFontAsset != s_MainRichTextFontAsset) {
    ApplyMainRichTextAssets();
    currentUserMainRichTextFontAsset = s_MainRichTextFontAsset;
  }
}

void UGuiForm::OnClose(bool isShutdown, const std::any& userData) { UIFormLogic::OnClose(isShutdown, userData); }
void UGuiForm::OnPause() { UIFormLogic::OnPause(); }
void UGuiForm::OnResume() { UIFormLogic::OnResume(); }
void UGuiForm::OnCover() { UIFormLogic::OnCover(); }
void UGuiForm::OnReveal() { UIFormLogic::OnReveal(); }
void UGuiForm::OnRefocus(const std::any& userData) { UIFormLogic::OnRefocus(userData); }
void UGuiForm::OnUpdate(float elapseSeconds, float realElapseSeconds) {
  UIFormLogic::OnUpdate(elapseSeconds, realElapseSeconds);
}

void UGuiForm::OnDepthChanged(int uiGroupDepth, int depthInUIGroup) {
  if (m_IsItem) return;
  engine::Canvas* canvas = CachedCanvas();
  if (canvas == nullptr) return;
  const int oldDepth = canvas->SortingOrder();
  UIFormLogic::OnDepthChanged(uiGroupDepth, depthInUIGroup);
  // The same shift goes to the form canvas and its nested ones, which keeps their offsets. With
  // group depth 2, place 3, and an authored and current order of 5, the shift is 200 + 30 - 5 + 5
  // = 230: the form canvas lands on 235 and a nested canvas at 7 on 237. Moving to place 1 then
  // gives 200 + 10 - 235 + 5 = -20, so they land on 215 and 217.
  const int deltaDepth =
      UGuiGroupHelper::DepthFactor * uiGroupDepth + DepthFactor * depthInUIGroup - oldDepth + m_OriginalDepth;
  m_CachedCanvasContainer = GetSceneObject()->GetComponentsInChildren<engine::Canvas>(true);
  for (engine::Canvas* each : m_CachedCanvasContainer) each->SetSortingOrder(each->SortingOrder() + deltaDepth);
  m_CachedCanvasContainer.clear();
}

}  // namespace Brackenly::UI
