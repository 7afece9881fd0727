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
// At the press the drag handler also gets OnInitializePotentialDrag, and
// the nearest select handler under the pointer becomes the selected object
// (OnDeselect to the one before, OnSelect to it). Submit and Move go to the
// selected object.
// Each pointer id (a finger, the mouse) keeps one state per button, so
// several fingers press, drag and click at once, and a mouse button's
// release ends only that button's press. Hover belongs to the pointer.
// A handler's std::exception is logged and dispatch goes on.
class EventSystem : public Component {
 public:
  const char* TypeName() const override { return "EventSystem"; }
  static ComponentTypeInfo TypeInfo();

  // Pixels a pressed pointer must move before a drag begins.
  int DragThreshold() const { return m_DragThreshold; }
  void SetDragThreshold(int pixels) { m_DragThreshold = pixels; }

  // The first running event system of the world, or null.
  static EventSystem* Current(const World& world);

  // Every hit of every running raycaster in the world, topmost first
  // (front to back): raycast targets only, none under a canvas group that
  // does not block raycasts.
  std::vector<RaycastResult> RaycastAll(glm::vec2 screenPoint) const;
  // The same into `results`, which is cleared first (a list kept by the caller).
  void RaycastAll(glm::vec2 screenPoint, std::vector<RaycastResult>& results) const;

  // Pointer input. Positions are screen pixels (origin bottom-left).
  void PointerMove(glm::vec2 position, int pointerId = 0);
  void PointerDown(glm::vec2 position, int pointerId = 0, PointerButton button = PointerButton::Left);
  void PointerUp(glm::vec2 position, int pointerId = 0, PointerButton button = PointerButton::Left);
  // Down then up at the same point.
  void Click(glm::vec2 position, int pointerId = 0);
  // A wheel or two-finger scroll of `delta` (y up: content moves down).
  void Scroll(glm::vec2 position, glm::vec2 delta, int pointerId = 0);

  // Selection. The object that gets Submit and Move, or null.
  SceneObject* CurrentSelectedGameObject() const;
  // OnDeselect to the selected object, then OnSelect to `object` (null
  // clears the selection). Selecting the selected object again does nothing.
  void SetSelectedGameObject(SceneObject* object);
  // OnSubmit to the selected object (not its parents); false when nothing handled it.
  bool Submit();
  // OnMove with `direction` to the selected object; false when nothing handled it.
  bool Move(glm::vec2 direction);

  // True when the pointer is over an object some raycaster hits.
  bool IsPointerOverObject(int pointerId = 0) const;
  // The state of a pointer's button, or null for one never seen.
  const PointerEventData* Pointer(int pointerId, PointerButton button = PointerButton::Left) const;

 protected:
  void OnDisable() override;

 private:
  using Key = std::pair<int, int>;  // pointer id, button
  PointerEventData& Data(int pointerId, PointerButton button);
  void UpdateHover(PointerEventData& data, SceneObject* hit);
  void UpdateDrag(PointerEventData& data);
  void EndDrag(PointerEventData& data, SceneObject* hit);

  int m_DragThreshold = 10;
  std::map<Key, PointerEventData> m_Pointers;
  std::map<int, std::vector<std::weak_ptr<SceneObject>>> m_Hovered;  // enter chain per pointer, deepest first
  std::weak_ptr<SceneObject> m_Selected;
  PointerEventData m_BaseData;  // select, submit and move events
  std::vector<RaycastResult> m_Hits;  // reused by pointer events
  mutable std::vector<BaseRaycaster*> m_Raycasters;
};

// Handler lookup and calls, also used by widgets that forward events.
namespace event_dispatch {

// The nearest object from `start` upwards with a running component that
// implements Handler, or null.
template <class Handler>
SceneObject* GetEventHandler(SceneObject* start);
// Calls `call(handler)` on every running component of `object` that
// implements Handler; false when there was none.
template <class Handler, class Call>
bool Execute(SceneObject* object, Call call);

// The same by event kind.
bool HasHandler(const SceneObject& object, EventKind kind);
SceneObject* GetEventHandler(SceneObject* start, EventKind kind);
// Sends the event to the handlers on `object` itself; false when there were none.
bool Execute(SceneObject* object, EventKind kind, PointerEventData& data);
// Sends the event to the nearest handler from `start` upwards; that
// handler's object, or null when none handles it.
SceneObject* ExecuteHierarchy(SceneObject* start, EventKind kind, PointerEventData& data);

}  // namespace event_dispatch

}  // namespace engine

#include "engine/ui/event_dispatch.inl"
