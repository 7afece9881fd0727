/*
 * Gives a UI group its own canvas and keeps that canvas at the order derived from the group's
 * depth. Awake finds or adds the canvas and raycaster, and Start applies the depth and stretches
 * the group over its parent. SetDepth may come before Awake, because the stored depth is applied
 * again in Start.
 */
#include "game/ui/ugui_group_helper.h"

#include "engine/scene/rect_transform.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/graphic_raycaster.h"

namespace Brackenly::UI {

engine::ComponentTypeInfo UGuiGroupHelper::TypeInfo() {
  return engine::DescribeComponent<UGuiGroupHelper>("UGuiGroupHelper", {});
}

engine::Canvas* UGuiGroupHelper::CachedCanvas() const {
  auto canvas = m_CachedCanvas.lock();
  return canvas && canvas->IsAlive() ? canvas.get() : nullptr;
}

void UGuiGroupHelper::Awake() {
  engine::SceneObject* object = GetSceneObject();
  auto* canvas = object->GetComponent<engine::Canvas>();
  if (canvas == nullptr) canvas = object->AddComponent<engine::Canvas>();
  m_CachedCanvas = engine::WeakFrom(canvas);
  if (object->GetComponent<engine::GraphicRaycaster>() == nullptr) object->AddComponent<engine::GraphicRaycaster>();
}

void UGuiGroupHelper::Start() {
  ApplyDepth();
  if (auto* rect = GetSceneObject()->GetRectTransform()) {
    rect->SetAnchorMin({0.0F, 0.0F});
    rect->SetAnchorMax({1.0F, 1.0F});
    rect->SetSizeDelta({0.0F, 0.0F});
  }
  GetTransform()->SetLocalPosition({0.0F, 0.0F, 0.0F});
}

void UGuiGroupHelper::SetDepth(int depth) {
  m_Depth = depth;
  ApplyDepth();
}

void UGuiGroupHelper::ApplyDepth() {
  // Without a live canvas only m_Depth keeps the value. Depth 3 gives order 300, the base to which
  // UGuiForm adds its own steps of 10.
  if (engine::Canvas* canvas = CachedCanvas()) {
    canvas->SetOverrideSorting(true);
    canvas->SetSortingOrder(DepthFactor * m_Depth);
  }
}

}  // namespace Brackenly::UI
