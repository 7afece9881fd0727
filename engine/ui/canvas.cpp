/*
 * Finds the canvas that governs an object by walking up its parents, and derives draw order and
 * tree root from that walk. Nothing is cached, so reparenting or disabling a canvas shows in the
 * next call.
 */
#include "engine/ui/canvas.h"

#include "engine/scene/rect_transform.h"

namespace engine {

ComponentTypeInfo Canvas::TypeInfo() {
  return DescribeComponent<Canvas>("Canvas", {
      EnumField("renderMode", &Canvas::m_RenderMode, {{"ScreenSpaceOverlay", 0}}),
      Field("sortingOrder", &Canvas::m_SortingOrder),
      Field("overrideSorting", &Canvas::m_OverrideSorting),
      Field("referencePixelsPerUnit", &Canvas::m_ReferencePixelsPerUnit),
  });
}

Canvas* Canvas::Find(const SceneObject* object) {
  for (const SceneObject* o = object; o;) {
    for (Canvas* canvas : o->GetComponents<Canvas>()) {
      if (canvas->IsEnabled()) return canvas;
    }
    Transform* parent = o->GetTransform()->GetParent();
    o = parent ? parent->GetSceneObject() : nullptr;
  }
  return nullptr;
}

// Starts the search at the parent object, since Find on the owner could return this canvas itself.
Canvas* Canvas::ParentCanvas() const {
  SceneObject* owner = GetSceneObject();
  if (!owner) return nullptr;
  Transform* parent = owner->GetTransform()->GetParent();
  return parent ? Find(parent->GetSceneObject()) : nullptr;
}

// Recurses upwards until a canvas overrides sorting or has no parent: order 5 under a root of
// order 2 gives 2, or 5 with the override.
int Canvas::GetSortingOrder() const {
  if (m_OverrideSorting) return m_SortingOrder;
  Canvas* parent = ParentCanvas();
  return parent ? parent->GetSortingOrder() : m_SortingOrder;
}

Canvas* Canvas::RootCanvas() {
  Canvas* canvas = this;
  while (Canvas* parent = canvas->ParentCanvas()) canvas = parent;
  return canvas;
}

// With a centred pivot, half the size puts the lower left corner at the origin: 1920 x 1080 is
// placed at (960, 540).
void Canvas::FitToScreen(glm::vec2 screenSize) {
  RectTransform* rect = GetSceneObject() ? GetSceneObject()->GetRectTransform() : nullptr;
  if (!rect) return;
  rect->SetAnchorMin({0.5f, 0.5f});
  rect->SetAnchorMax({0.5f, 0.5f});
  rect->SetPivot({0.5f, 0.5f});
  rect->SetSizeDelta(screenSize);
  rect->SetAnchoredPosition(screenSize * 0.5f);
}

}  // namespace engine
