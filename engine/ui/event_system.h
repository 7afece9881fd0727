// The event system: turns pointer input (real or injected by tests and
// headless scripts) into pointer events on the objects the raycasters hit.
#pragma once

#include <map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/component_types.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/pointer_events.h"

namespace engine {

// Dispatch rules (the handler of an event is the nearest object, from the
// topmost hit upwards, with a running component implementing it):
//   move   enter/exit: objects that the pointer leaves get OnPointerExit
//          (deepest first), new ones OnPointerEnter; while pressed, moving
//          past the drag threshold begins a drag (OnBeginDrag), then OnDrag.
//   down   OnPointerDown on the down handler; the click and drag handlers
//          are chosen now. Beginning a drag on another object than the
//          pressed one cancels the click.
//   scroll OnScroll on the nearest scroll handler under the pointer.
//   up     OnPointerUp on the pressed object; OnPointerClick when the
//          release is over the click handler chosen at the press; OnDrop
//          on the drop handler under the pointer and OnEndDrag when dragging.
// A handler's std::exception is logged and dispatch goes on.
class EventSystem : public Component {
 public:
  const char* TypeName() const override { return "EventSystem"; }
  static ComponentTypeInfo TypeInfo();

  // Pixels a pressed pointer must move before a drag begins.
  int DragThreshold() const { return m_DragThreshold; }
  void SetDragThreshold(int pixels) { m_DragThreshold = pixels; }

  // Every hit of every running raycaster in the world, topmost first.
  std::vector<RaycastResult> RaycastAll(glm::vec2 screenPoint) const;

  // Pointer input. Positions are screen pixels (origin bottom-left).
  void PointerMove(glm::vec2 position, int pointerId = 0);
  void PointerDown(glm::vec2 position, int pointerId = 0, PointerButton button = PointerButton::Left);
  void PointerUp(glm::vec2 position, int pointerId = 0);
  // Down then up at the same point.
  void Click(glm::vec2 position, int pointerId = 0);
  // A wheel or two-finger scroll of `delta` (y up: content moves down).
  void Scroll(glm::vec2 position, glm::vec2 delta, int pointerId = 0);

  // True when the pointer is over an object some raycaster hits.
  bool IsPointerOverObject(int pointerId = 0) const;
  // The pointer's state, or null for a pointer never seen.
  const PointerEventData* Pointer(int pointerId) const;

 protected:
  void OnDisable() override;

 private:
  PointerEventData& Data(int pointerId);
  void UpdateHover(PointerEventData& data, SceneObject* hit);
  void EndDrag(PointerEventData& data, SceneObject* hit);

  int m_DragThreshold = 10;
  std::map<int, PointerEventData> m_Pointers;
  std::map<int, std::vector<std::weak_ptr<SceneObject>>> m_Hovered;  // enter chain per pointer, deepest first
};

// Handler lookup and calls, also used by widgets that forward events.
namespace execute_events {

// The nearest object from `start` upwards with a running component that
// implements Handler, or null.
template <class Handler>
SceneObject* GetEventHandler(SceneObject* start);
// Calls `call(handler)` on every running component of `object` that
// implements Handler; false when there was none.
template <class Handler, class Call>
bool Execute(SceneObject* object, Call call);

}  // namespace execute_events

}  // namespace engine

#include "engine/ui/execute_events.inl"
