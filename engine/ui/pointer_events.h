// Pointer events: the data handed to handlers and the small interfaces a
// component implements to receive them from the event system.
#pragma once

#include <memory>

#include <glm/glm.hpp>

#include "engine/scene/scene_object.h"

namespace engine {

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
  bool used = false;  // a handler may mark the event consumed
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

}  // namespace engine
