/*
 * Scrolls vertically through one offset: 0 shows the top and MaxOffset the bottom. Drags, the
 * wheel and code all change it through Move, which raises onValueChanged. LateUpdate measures
 * velocity during a drag; otherwise it pulls an overshoot back or lets the content coast.
 * m_PrevOffset carries the last frame's offset into that measurement, so code that jumps the
 * offset must update it too.
 */
#include "engine/ui/scroll_rect.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

namespace engine {
namespace {

// Pulling past an end moves the content less and less: at most one view
// height however far the pointer goes.
float RubberDelta(float overshoot, float viewSize) {
  if (viewSize <= 0.0f) return 0.0f;
  // For a view of 100, an overshoot of 100 gives about 35 and one of 1000 about 85; the sign is
  // put back at the end.
  return (1.0f - 1.0f / (std::fabs(overshoot) * 0.55f / viewSize + 1.0f)) * viewSize * (overshoot < 0 ? -1.0f : 1.0f);
}

// Critically damped approach of `target`, reaching it in about `smoothTime`.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * dt;
  // Approximates exp(-x) by a polynomial, so a long frame still gives a factor between 0 and 1.
  const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - target;
  const float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * e;
  float result = target + (change + temp) * e;
  if ((target - current > 0.0f) == (result > target)) {  // never past the target
    result = target;
    velocity = 0.0f;
  }
  return result;
}

}  // namespace

ComponentTypeInfo ScrollRect::TypeInfo() {
  return DescribeComponent<ScrollRect>(
      "ScrollRect", {EnumField("movementType", &ScrollRect::m_MovementType,
                               {{"Unrestricted", 0}, {"Elastic", 1}, {"Clamped", 2}}),
                     Field("elasticity", &ScrollRect::m_Elasticity), Field("inertia", &ScrollRect::m_Inertia),
                     Field("decelerationRate", &ScrollRect::m_DecelerationRate),
                     Field("scrollSensitivity", &ScrollRect::m_ScrollSensitivity),
                     Field("vertical", &ScrollRect::m_Vertical)});
}

float ScrollRect::ViewHeight() const {
  SceneObject* owner = GetSceneObject();
  RectTransform* rect = owner ? owner->GetRectTransform() : nullptr;
  return rect ? rect->GetRect().height : 0.0f;
}

// Content shorter than the view gives 0, leaving nothing to scroll.
float ScrollRect::MaxOffset() const { return std::max(0.0f, m_ContentHeight - ViewHeight()); }

// Signed distance past the nearer end: with a maximum of 300, -20 gives -20, 340 gives 40 and 120
// gives 0. Subtracting it from the offset lands exactly on that end.
float ScrollRect::Overshoot(float offset) const {
  if (offset < 0.0f) return offset;
  const float max = MaxOffset();
  return offset > max ? offset - max : 0.0f;
}

void ScrollRect::Move(float offset) {
  // LateUpdate calls this even at rest, so without the test the event would run every frame.
  if (offset == m_Offset) return;
  m_Offset = offset;
  onValueChanged.Invoke(glm::vec2(0.0f, m_Offset));
}

void ScrollRect::SetOffset(float offset) {
  m_Velocity = 0.0f;
  Move(offset);
  // Keeps this jump from being measured as drag speed in the next LateUpdate.
  m_PrevOffset = m_Offset;
}

void ScrollRect::SetVertical(bool value) {
  m_Vertical = value;
  if (!value) m_Dragging = false;
}

float ScrollRect::VerticalNormalizedPosition() const {
  const float max = MaxOffset();
  // 1 is the top and 0 the bottom: offset 75 of 300 gives 0.75.
  return max > 0.0f ? 1.0f - m_Offset / max : 1.0f;
}

void ScrollRect::SetVerticalNormalizedPosition(float value) { SetOffset((1.0f - value) * MaxOffset()); }

void ScrollRect::OnInitializePotentialDrag(PointerEventData& data) {
  // A press alone stops coasting content, even if no drag follows.
  if (data.button == PointerButton::Left) m_Velocity = 0.0f;
}

void ScrollRect::OnBeginDrag(PointerEventData& data) {
  if (data.button != PointerButton::Left || !m_Vertical) return;
  m_Dragging = true;
  m_Velocity = 0.0f;
  m_DragStartOffset = m_Offset;
  m_DragStartPointer = data.pressPosition.y;  // the drag threshold's pixels count too
}

void ScrollRect::OnDrag(PointerEventData& data) {
  if (!m_Dragging) return;
  // Screen y grows upwards: moving the finger up pulls later rows in.
  float offset = m_DragStartOffset + (data.position.y - m_DragStartPointer);
  // The raw offset is worked out from the drag's start each time, so the rubber effect never
  // builds on its own result. With a maximum of 300 and a view of 100, a raw 400 in Elastic shows
  // as about 335.
  const float over = Overshoot(offset);
  if (over != 0.0f) {
    if (GetMovementType() == ScrollMovement::Elastic) offset = offset - over + RubberDelta(over, ViewHeight());
    if (GetMovementType() == ScrollMovement::Clamped) offset -= over;
  }
  Move(offset);
}

void ScrollRect::OnEndDrag(PointerEventData& /*data*/) { m_Dragging = false; }

void ScrollRect::OnScroll(PointerEventData& data) {
  if (!m_Vertical) return;
  float offset = m_Offset - data.scrollDelta.y * m_ScrollSensitivity;
  // The wheel stops at the ends in Elastic too, with no rubber effect.
  if (GetMovementType() != ScrollMovement::Unrestricted) offset -= Overshoot(offset);
  m_Velocity = 0.0f;
  Move(offset);
}

void ScrollRect::LateUpdate() {
  const float dt = static_cast<float>(GetWorld().GetTime().UnscaledDeltaTime());
  // The drag branch divides by dt; unscaled time keeps scrolling independent of the time scale.
  if (dt <= 0.0f) return;
  if (m_Dragging) {
    // Velocity follows the drag, smoothed over a few frames.
    const float now = (m_Offset - m_PrevOffset) / dt;
    // At dt 0.02 a fifth of the difference is taken: 10 units moved in that frame is 500 per
    // second, so a velocity of 0 becomes 100.
    m_Velocity = m_Velocity + (now - m_Velocity) * std::min(1.0f, dt * 10.0f);
    m_PrevOffset = m_Offset;
    return;
  }
  float offset = m_Offset;
  const float over = Overshoot(offset);
  if (over != 0.0f && GetMovementType() == ScrollMovement::Elastic) {
    offset = SmoothDamp(offset, offset - over, m_Velocity, m_Elasticity, dt);
    // The approach only nears its target, so the last hundredth is snapped to end the motion.
    if (std::fabs(Overshoot(offset)) < 0.01f) {
      offset -= Overshoot(offset);
      m_Velocity = 0.0f;
    }
  } else if (over != 0.0f && GetMovementType() == ScrollMovement::Clamped) {
    offset -= over;
    m_Velocity = 0.0f;
  } else if (m_Inertia && m_Velocity != 0.0f) {
    // The rate is the share of velocity left after one second, whatever the frame rate: at 0.1,
    // 1000 falls to 100. Below 1 unit per second it stops.
    m_Velocity *= std::pow(m_DecelerationRate, dt);
    if (std::fabs(m_Velocity) < 1.0f) m_Velocity = 0.0f;
    offset += m_Velocity * dt;
  } else {
    m_Velocity = 0.0f;
  }
  Move(offset);
  m_PrevOffset = m_Offset;
}

// Clearing the flag makes OnDrag ignore the rest of an interrupted drag until a new one begins.
void ScrollRect::OnDisable() {
  m_Dragging = false;
  m_Velocity = 0.0f;
}

}  // namespace engine
