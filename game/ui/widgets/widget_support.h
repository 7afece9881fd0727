// What several widgets share: screen-point conversions into a rectangle
// and the pass-through rule that hands a pointer event to what lies
// beneath a layer.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/rect_transform.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/pointer_events.h"

namespace engine {
class Camera;
}

namespace Brackenly::UI {

// Canvases draw as screen overlays, where a screen point is a world point
// on the canvas plane; `camera` is accepted for the callers' sake and not
// needed for them. False when the rectangle is gone.
bool ScreenPointToLocalPointInRectangle(const engine::RectTransform* rect, glm::vec2 screenPoint,
                                        const engine::Camera* camera, glm::vec2& localPoint);
// The world point under `screenPoint` on the rectangle's plane.
bool ScreenPointToWorldPointInRectangle(const engine::RectTransform* rect, glm::vec2 screenPoint,
                                        const engine::Camera* camera, glm::vec3& worldPoint);

// Hands `data` (an event of `kind`) to the first handler beneath the
// event's own object: every UI hit under the pointer, front to back, is
// skipped when it is the own object; its handler (it or its nearest
// ancestor handling the kind) receives the event, unless that handler
// carries a UITouchPass, which ends the pass with no receiver; a hit
// without a handler blocks when it has a raycast-target graphic. Returns
// the receiver, or null. `hits` is the caller's reused list.
engine::SceneObject* PassEvent(engine::SceneObject& self, engine::PointerEventData& data, engine::EventKind kind,
                               std::vector<engine::RaycastResult>& hits);

}  // namespace Brackenly::UI
