// Pointer events: the data handed to handlers and the small interfaces a
// component implements to receive them from the event system.
#pragma once

#include <memory>

#include <glm/glm.hpp>

#include "engine/scene/scene_object.h"

namespace engine {

// Left is the primary button (every touch presses it); Right the secondary.
enum class PointerButton { Left = 0, Right = 1, Middle = 2 };

struct PointerEventData {
  int pointerId = 0;
  PointerButton button = PointerButton::Left;
  glm::vec2 position{0.0f};       // current screen position
  glm::vec2 delta{0.0f};          // since the previous event of this pointer
  glm::vec2 pressPosition{0.0f};  // where the press began
  glm::vec2 scrollDelta{0.0f};    // wheel or two-finger scroll of the last Scroll event
  bool pressed = false;
  bool dragging = false;
  bool eligibleForClick = false;
  int clickCount = 0;  // consecutive clicks within the double-click interval
  double clickTime = -1.0;
  std::weak_ptr<SceneObject> pointerEnter;    // object the pointer is over (nearest enter handler)
  std::weak_ptr<SceneObject> pointerCurrentRaycast;  // topmost hit object
  std::weak_ptr<SceneObject> pointerPress;    // object that handles the press (down or click handler)
  std::weak_ptr<SceneObject> pointerClick;    // click handler chosen at the press
  std::weak_ptr<SceneObject> pointerDrag;     // drag handler chosen at the press
  // Topmost hit when the press began. Forwarding widgets overwrite it with
  // the hit they hand the event to.
  std::weak_ptr<SceneObject> pointerPressRaycast;
  // Camera of the press; null for screen-overlay canvases (screen = world).
  std::weak_ptr<Component> pressEventCamera;
  glm::vec2 moveDirection{0.0f};  // navigation of the last Move event
  bool used = false;  // a handler may mark the event consumed
};

// Every kind of event the event system sends; forwarding widgets pass an
// event on by kind (event_dispatch::Execute).
enum class EventKind {
  PointerEnter,
  PointerExit,
  PointerDown,
  PointerUp,
  PointerClick,
  InitializePotentialDrag,
  BeginDrag,
  Drag,
  EndDrag,
  Drop,
  Scroll,
  Select,
  Deselect,
  Submit,
  Move,
};

class IPointerEnterHandler {
 public:
  virtual ~IPointerEnterHandler() = default;
  virtual void OnPointerEnter(PointerEventData& data) = 0;
};
class IPointerExitHandler {
 public:
  virtual ~IPointerExitHandler() = default;
  virtual void OnPointerExit(PointerEventData& data) = 0;
};
class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& data) = 0;
};
class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& data) = 0;
};
class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& data) = 0;
};
class IBeginDragHandler {
 public:
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& data) = 0;
};
class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  virtual void OnDrag(PointerEventData& data) = 0;
};
class IEndDragHandler {
 public:
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& data) = 0;
};
class IScrollHandler {
 public:
  virtual ~IScrollHandler() = default;
  virtual void OnScroll(PointerEventData& data) = 0;
};
class IDropHandler {
 public:
  virtual ~IDropHandler() = default;
  virtual void OnDrop(PointerEventData& data) = 0;
};
// Sent to the drag handler at the press, before any drag begins.
class IInitializePotentialDragHandler {
 public:
  virtual ~IInitializePotentialDragHandler() = default;
  virtual void OnInitializePotentialDrag(PointerEventData& data) = 0;
};
class ISelectHandler {
 public:
  virtual ~ISelectHandler() = default;
  virtual void OnSelect(PointerEventData& data) = 0;
};
class IDeselectHandler {
 public:
  virtual ~IDeselectHandler() = default;
  virtual void OnDeselect(PointerEventData& data) = 0;
};
// Sent to the selected object (enter key, gamepad confirm).
class ISubmitHandler {
 public:
  virtual ~ISubmitHandler() = default;
  virtual void OnSubmit(PointerEventData& data) = 0;
};
// Navigation (arrow keys, gamepad stick) sent to the selected object.
class IMoveHandler {
 public:
  virtual ~IMoveHandler() = default;
  virtual void OnMove(PointerEventData& data) = 0;
};

}  // namespace engine
