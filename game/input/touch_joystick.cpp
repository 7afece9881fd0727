/*
 * Implements the base on-screen joystick and registers all three joystick types. Pointer events
 * drive it: a drag is turned into an offset from the neutral point, which sets RawValue and moves
 * the knob, and a release puts both back. Update then derives the normalised value and magnitude
 * from RawValue, fires the value events, turns the indicator and fades the canvas group.
 * SetInputEvent links the value event to the input component's movement. The other joysticks reuse
 * these steps and override some of them, so changes here reach them too.
 */
#include "game/input/touch_joystick.h"

#include <cmath>

#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "game/camera/camera_component.h"
#include "game/entry/game_entry.h"
#include "game/input/input_component.h"
#include "game/utility/math_utility.h"

namespace Brackenly::Input::TouchController {
namespace {

// An object that still has owners but no longer reports itself alive counts as missing. The
// returned pointer does not keep the object alive, so look it up again for each use instead of
// storing it.
template <class T>
T* Live(const std::weak_ptr<T>& ref) {
  auto locked = ref.lock();
  return locked && locked->IsAlive() ? locked.get() : nullptr;
}

bool Finite(glm::vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

}  // namespace

engine::ComponentTypeInfo TouchJoystick::TypeInfo() {
  using J = TouchJoystick;
  // TargetCamera is not listed because the derived joysticks set it in Start. The numbers given
  // for MaxRangeMode must match the MaxRangeModes enumerators.
  return engine::DescribeComponent<J>(
      "TouchJoystick",
      {
          engine::Field("RootCanvas", &J::RootCanvas),
          engine::Field("HorizontalAxisEnabled", &J::HorizontalAxisEnabled),
          engine::Field("VerticalAxisEnabled", &J::VerticalAxisEnabled),
          engine::EnumField("MaxRangeMode", &J::MaxRangeMode,
                            {{"Distance", 0}, {"DistanceToTransform", 1}}),
          engine::Field("MaxRange", &J::MaxRange),
          engine::Field("MaxRangeTransform", &J::MaxRangeTransform),
          engine::Field("RotatingIndicator", &J::RotatingIndicator),
          engine::Field("RotatingIndicatorThreshold", &J::RotatingIndicatorThreshold),
          engine::Field("PressedOpacity", &J::PressedOpacity),
          engine::Field("InterpolateOpacity", &J::InterpolateOpacity),
          engine::Field("InterpolateOpacitySpeed", &J::InterpolateOpacitySpeed),
          engine::Field("DrawGizmos", &J::DrawGizmos),
      });
}

engine::Transform* TouchJoystick::Knob() const {
  engine::SceneObject* knob = Live(m_Knob);
  return knob ? knob->GetTransform() : nullptr;
}

engine::CanvasGroup* TouchJoystick::FadingGroup() const { return Live(m_CanvasGroup); }

void TouchJoystick::SetFadingGroup(engine::CanvasGroup* group) {
  m_CanvasGroup = group ? engine::WeakFrom(group) : std::weak_ptr<engine::CanvasGroup>();
}

float TouchJoystick::UnscaledDeltaTime() const {
  return static_cast<float>(GetWorld().GetTime().UnscaledDeltaTime());
}

void TouchJoystick::Start() { Initialize(); }

void TouchJoystick::Initialize() {
  // This engine's canvases are screen-space overlays: world x, y are pixels
  // and no camera conversion applies.
  m_CanvasUsesCamera = false;
  SetFadingGroup(GetComponent<engine::CanvasGroup>());
  m_HasIndicator = Live(RotatingIndicator) != nullptr;
  RefreshMaxRangeDistance();
  // The knob has to be set before the neutral point, which is read from the knob's position. Here
  // the knob is this object itself; derived joysticks swap in their own after Initialize returns.
  SetKnobTransform(GetTransform());
  SetNeutralPosition();
  m_InitialZ = GetTransform()->Position().z;
  engine::CanvasGroup* group = FadingGroup();
  m_InitialOpacity = m_TargetOpacity = group ? group->Alpha() : 1.0f;
}

void TouchJoystick::RefreshMaxRangeDistance() {
  if (MaxRangeMode != MaxRangeModes::DistanceToTransform) return;
  engine::SceneObject* other = Live(MaxRangeTransform);
  // Without a live transform the stored distance is kept, 0 at first, and a range of 0 makes every
  // input value 0.
  if (!other) return;
  glm::vec3 a = GetTransform()->Position(), b = other->GetTransform()->Position();
  // Measured in x and y only, and only when called: (0, 0) to (30, 40) gives a range of 50.
  m_MaxRangeTransformDistance = glm::distance(glm::vec2(a), glm::vec2(b));
}

float TouchJoystick::ComputedMaxRange() const {
  return MaxRangeMode == MaxRangeModes::Distance ? MaxRange : m_MaxRangeTransformDistance;
}

void TouchJoystick::SetInputEvent() {
  if (!GameEntry::InputMgr()) return;
  // The input component is looked up again on each call, so the listener does nothing once it is
  // gone. The listener's id is not kept; ClearJoystickValue takes it off, and each further call
  // adds another.
  JoystickValue.AddListener([](glm::vec2 movement) {
    if (InputComponent* input = GameEntry::InputMgr()) input->SetMovement(movement);
  });
}

void TouchJoystick::SetKnobTransform(engine::Transform* knob) {
  m_Knob = knob ? engine::WeakFrom(knob->GetSceneObject()) : std::weak_ptr<engine::SceneObject>();
}

void TouchJoystick::SetNeutralPosition() {
  if (engine::Transform* knob = Knob()) m_NeutralPosition = glm::vec2(knob->Position());
}

void TouchJoystick::SetNeutralPosition(glm::vec2 position) {
  if (Finite(position)) m_NeutralPosition = position;
}

void TouchJoystick::ResetJoystick() {
  // The knob keeps the depth recorded at start-up. NormalizedValue and Magnitude follow RawValue
  // to zero at the next StepValues.
  if (engine::Transform* knob = Knob()) knob->SetPosition({m_NeutralPosition, m_InitialZ});
  RawValue = glm::vec2(0.0f);
  m_TargetOpacity = m_InitialOpacity;
}

glm::vec3 TouchJoystick::ConvertToWorld(glm::vec2 p, float depth) const {
  engine::Camera* camera = Live(TargetCamera);
  if (m_CanvasUsesCamera && camera) return camera->ScreenToWorldPoint({p, depth});
  return {p, depth};
}

glm::vec2 TouchJoystick::ClampToBounds(glm::vec2 target) const {
  glm::vec2 offset = target - m_NeutralPosition;
  float range = ComputedMaxRange();
  float length = glm::length(offset);
  // With the neutral point at (100, 100) and a range of 50, a target of (180, 160) gives an offset
  // of (80, 60), length 100, which is scaled to (40, 30).
  if (length > range) offset = length > 0.0f ? offset * (range / length) : glm::vec2(0.0f);
  // Axes are dropped after the range limit, so with the vertical axis off that same target yields
  // (40, 0), not (50, 0).
  if (!HorizontalAxisEnabled) offset.x = 0.0f;
  if (!VerticalAxisEnabled) offset.y = 0.0f;
  return offset;
}

float TouchJoystick::EvaluateInputValue(float v) const {
  float range = ComputedMaxRange();
  if (range == 0.0f || !std::isfinite(range)) return 0.0f;
  float magnitude = std::fabs(v) / range;
  // Written as a negated test so that NaN also becomes 1. With a range of 50, -20 gives -0.4 and
  // -80 gives -1.
  if (!(magnitude < 1.0f)) magnitude = 1.0f;
  return std::copysign(magnitude, v);
}

void TouchJoystick::ApplyDrag(glm::vec2 screenPoint) {
  if (!Finite(screenPoint)) return;
  m_NewTargetPosition = glm::vec2(ConvertToWorld(screenPoint, 0.0f));
  // The member first holds the world point and from here on the offset from the neutral point.
  m_NewTargetPosition = ClampToBounds(m_NewTargetPosition);
  RawValue = {EvaluateInputValue(m_NewTargetPosition.x), EvaluateInputValue(m_NewTargetPosition.y)};
  m_NewKnobPosition = {m_NeutralPosition + m_NewTargetPosition, m_InitialZ};
  if (engine::Transform* knob = Knob()) knob->SetPosition(m_NewKnobPosition);
}

void TouchJoystick::OnPointerDown(engine::PointerEventData&) {
  m_TargetOpacity = PressedOpacity;
  OnPointerDownEvent.Invoke();
}

void TouchJoystick::OnDrag(engine::PointerEventData& data) {
  // Listeners run before the new position is applied, so they still see the value of the previous
  // drag.
  OnDragEvent.Invoke();
  ApplyDrag(data.position);
}

void TouchJoystick::OnEndDrag(engine::PointerEventData&) {}

void TouchJoystick::OnPointerUp(engine::PointerEventData&) {
  // Resetting first means release listeners already read a zero RawValue.
  ResetJoystick();
  OnPointerUpEvent.Invoke();
}

void TouchJoystick::Update() { StepValues(); }

void TouchJoystick::StepValues() {
  Magnitude = glm::length(RawValue);
  // The small threshold avoids dividing by zero while the knob is at rest.
  NormalizedValue = Magnitude > 0.00001f ? RawValue / Magnitude : glm::vec2(0.0f);
  if (HorizontalAxisEnabled || VerticalAxisEnabled) {
    JoystickValue.Invoke(RawValue);
    JoystickNormalizedValue.Invoke(NormalizedValue);
    JoystickMagnitudeValue.Invoke(Magnitude);
  }
  RotateIndicator();
  HandleOpacity();
}

void TouchJoystick::RotateIndicator() {
  if (!m_HasIndicator) return;
  engine::SceneObject* indicator = Live(RotatingIndicator);
  if (!indicator) return;
  indicator->SetActive(glm::length(RawValue) > RotatingIndicatorThreshold);
  // Measured anticlockwise from the positive x axis: a value of (0, 1) gives 90 degrees.
  float degrees = glm::degrees(std::atan2(RawValue.y, RawValue.x));
  indicator->GetTransform()->SetLocalEulerAngles({0.0f, 0.0f, degrees});
}

void TouchJoystick::HandleOpacity() {
  engine::CanvasGroup* group = FadingGroup();
  if (!group) return;
  if (InterpolateOpacity) {
    // Starts from the group's current alpha each frame, so a press or release in mid-fade
    // continues from there without a jump.
    group->SetAlpha(MathUtility::Lerp(group->Alpha(), m_TargetOpacity, InterpolateOpacitySpeed, UnscaledDeltaTime()));
  } else {
    group->SetAlpha(m_TargetOpacity);
  }
}

void RegisterTouchJoystickTypes(engine::ComponentTypeRegistry& types) {
  types.Register(TouchJoystick::TypeInfo());
  types.Register(TouchRepositionableJoystick::TypeInfo());
  types.Register(TouchFollowerJoystick::TypeInfo());
}

}  // namespace Brackenly::Input::TouchController
