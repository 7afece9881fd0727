// A vertical scroll area: the user drags its content (or scrolls the wheel
// over it), released content glides on (inertia) and springs back when it
// was pulled past either end (elasticity). The scroll offset is how far the
// content's top has moved above the view's top (0 at the top).
#pragma once

#include <glm/glm.hpp>

#include "engine/scene/component_types.h"
#include "engine/scene/rect_transform.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/ui_event.h"

namespace engine {

enum class ScrollMovement { Unrestricted = 0, Elastic = 1, Clamped = 2 };

class ScrollRect : public Component, public IInitializePotentialDragHandler, public IBeginDragHandler,
                   public IDragHandler, public IEndDragHandler, public IScrollHandler {
 public:
  const char* TypeName() const override { return "ScrollRect"; }
  // Template fields: `movementType`, `elasticity` (seconds to spring back),
  // `inertia`, `decelerationRate` (velocity kept per second),
  // `scrollSensitivity` (pixels per wheel unit), `vertical`.
  static ComponentTypeInfo TypeInfo();

  // Height of the view: the object's own rectangle.
  float ViewHeight() const;
  // Height of what scrolls; set by the owner of the content.
  float ContentHeight() const { return m_ContentHeight; }
  void SetContentHeight(float height) { m_ContentHeight = height; }
  // Largest offset in bounds.
  float MaxOffset() const;

  float Offset() const { return m_Offset; }
  // Moves to `offset` at once (stops any glide); raises onValueChanged
  // when it moved.
  void SetOffset(float offset);
  float Velocity() const { return m_Velocity; }
  void StopMovement() { m_Velocity = 0.0f; }
  bool IsDragging() const { return m_Dragging; }
  // Off: drags and wheel scrolls leave the content where it is (code can
  // still move it).
  bool Vertical() const { return m_Vertical; }
  void SetVertical(bool value);
  // 1 at the top, 0 at the bottom (the largest offset).
  float VerticalNormalizedPosition() const;
  void SetVerticalNormalizedPosition(float value);

  ScrollMovement GetMovementType() const { return static_cast<ScrollMovement>(m_MovementType); }
  void SetMovementType(ScrollMovement type) { m_MovementType = static_cast<int>(type); }
  void SetInertia(bool inertia) { m_Inertia = inertia; }

  // Raised with the content position (0, offset) whenever the offset moved.
  UiEvent<glm::vec2> onValueChanged;

  // A finger on the content stops its glide.
  void OnInitializePotentialDrag(PointerEventData& data) override;
  void OnBeginDrag(PointerEventData& data) override;
  void OnDrag(PointerEventData& data) override;
  void OnEndDrag(PointerEventData& data) override;
  void OnScroll(PointerEventData& data) override;

 protected:
  // Glide and spring back after the drags and scrolls of the frame.
  void LateUpdate() override;
  void OnDisable() override;

 private:
  // How far past the nearest end `offset` lies (0 in bounds).
  float Overshoot(float offset) const;
  void Move(float offset);

  int m_MovementType = static_cast<int>(ScrollMovement::Elastic);
  float m_Elasticity = 0.1f;
  bool m_Inertia = true;
  float m_DecelerationRate = 0.135f;
  float m_ScrollSensitivity = 1.0f;
  bool m_Vertical = true;

  float m_ContentHeight = 0.0f;
  float m_Offset = 0.0f;
  float m_Velocity = 0.0f;
  float m_PrevOffset = 0.0f;
  bool m_Dragging = false;
  float m_DragStartOffset = 0.0f;
  float m_DragStartPointer = 0.0f;
};

}  // namespace engine
