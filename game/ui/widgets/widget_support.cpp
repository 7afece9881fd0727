/*
 * Converts screen points for a rectangle and passes pointer events on to what lies beneath. The
 * conversions write their result only when the rectangle is alive. PassEvent raycasts again at the
 * event's position and walks the hits until one receives the event or stops it.
 */
#include "game/ui/widgets/widget_support.h"

#include "engine/scene/world.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "game/ui/widgets/touch_pass.h"

namespace Brackenly::UI {

bool ScreenPointToLocalPointInRectangle(const engine::RectTransform* rect, glm::vec2 screenPoint,
                                        const engine::Camera* /*camera*/, glm::vec2& localPoint) {
  if (!rect || !rect->IsAlive()) return false;
  glm::vec3 local = rect->WorldToLocalPoint({screenPoint, rect->Position().z});
  localPoint = {local.x, local.y};
  return true;
}

bool ScreenPointToWorldPointInRectangle(const engine::RectTransform* rect, glm::vec2 screenPoint,
                                        const engine::Camera* /*camera*/, glm::vec3& worldPoint) {
  if (!rect || !rect->IsAlive()) return false;
  worldPoint = {screenPoint, rect->Position().z};
  return true;
}

engine::SceneObject* PassEvent(engine::SceneObject& self, engine::PointerEventData& data, engine::EventKind kind,
                               std::vector<engine::RaycastResult>& hits) {
  engine::SceneObject* own = data.pointerCurrentRaycast.lock().get();
  // Without a current raycast object, the dragged one stands in as the event's own, so it does not
  // get its event back.
  if (!own) own = data.pointerDrag.lock().get();
  engine::EventSystem* events = engine::EventSystem::Current(self.GetWorld());
  if (!events) return nullptr;
  events->RaycastAll(data.position, hits);
  for (const engine::RaycastResult& hit : hits) {
    engine::SceneObject* object = hit.object;
    if (!object || !object->IsAlive() || object == own) continue;
    engine::SceneObject* handler = engine::event_dispatch::GetEventHandler(object, kind);
    if (handler) {
      // Tested before Execute, so a handler that is itself a pass-through layer does not run and
      // cannot pass the event on in turn.
      if (handler->GetComponent<UITouchPass>()) return nullptr;
      engine::event_dispatch::Execute(handler, kind, data);
      return handler;
    }
    engine::Graphic* graphic = object->GetComponent<engine::Graphic>();
    if (graphic && graphic->RaycastTarget()) return nullptr;
  }
  return nullptr;
}

}  // namespace Brackenly::UI
