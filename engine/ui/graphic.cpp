/*
 * Works out a graphic's drawn colour, its canvas and its hit area from the scene object it sits
 * on, so the results follow changes in the hierarchy without cached state.
 */
#include "engine/ui/graphic.h"

#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"

namespace engine {

ComponentTypeInfo Graphic::TypeInfo() {
  return DescribeComponent<Graphic>("Graphic", {
      Field("color", &Graphic::m_Color),
      Field("material", &Graphic::m_Material),
      Field("raycastTarget", &Graphic::m_RaycastTarget),
  });
}

Color Graphic::EffectiveColor() const {
  Color c = m_Color;
  // Only the returned copy is faded; m_Color keeps its own alpha. With alpha 0.5 and groups giving
  // 0.5, the result is 0.25.
  if (SceneObject* owner = GetSceneObject()) c.a *= CanvasGroup::EffectiveAlpha(*owner);
  return c;
}

Canvas* Graphic::GetCanvas() const { return Canvas::Find(GetSceneObject()); }

RectTransform* Graphic::GetRectTransform() const {
  return GetSceneObject() ? GetSceneObject()->GetRectTransform() : nullptr;
}

bool Graphic::IsRaycastHit(glm::vec2 screenPoint) const {
  RectTransform* rect = GetRectTransform();
  if (!rect) return false;
  // Testing in local space lets an axis-aligned comparison serve a rotated or scaled rect. All
  // four edges count as inside.
  glm::vec3 local = rect->WorldToLocalPoint({screenPoint, 0.0f});
  Rect r = rect->GetRect();
  return local.x >= r.x && local.x <= r.x + r.width && local.y >= r.y && local.y <= r.y + r.height;
}

}  // namespace engine
