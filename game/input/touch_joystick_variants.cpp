// The repositionable and the follower joysticks.
#include <cmath>

#include "engine/scene/rect_transform.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "game/camera/camera_component.h"
#include "game/entry/game_entry.h"
#include "game/input/touch_joystick.h"
#include "game/utility/math_utility.h"

namespace Brackenly::Input::TouchController {
namespace {

// Gives null for an expired reference and for an object that no longer reports itself alive. The
// pointer is borrowed, so use it at once and do not store it.
template <class T>
T* Live(const std::weak_ptr<T>& ref) {
  auto locked = ref.lock();
  return locked && locked->IsAlive() ? locked.get() : nullptr;
}

// Each link may be missing: the camera component or its UI camera. The result is then an empty
// reference, and ConvertToWorld falls back to using pixels as world coordinates.
std::weak_ptr<engine::Camera> UICameraRef() {
  CameraComponent* cameras = GameEntry::CameraMgr();
  engine::Camera* ui = cameras ? cameras->UICamera() : nullptr;
  return ui ? engine::WeakFrom(ui) : std::weak_ptr<engine::Camera>();
}

bool Finite(glm::vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// True when the world point lies in the rect transform's rectangle.
bool RectContains(const engine::RectTransform& rect, glm::vec2 point) {
  // Tested in the rectangle's own space so that its position, rotation and scale are taken into
  // account. All four edges count as inside: with r.x at -100 and a width of 200, a local x of 100
  // passes and 101 does not.
  glm::vec3 local = rect.WorldToLocalPoint({point, rect.Position().z});
  engine::Rect r = rect.GetRect();
  return local.x >= r.x && local.x <= r.x + r.width && local.y >= r.y && local.y <= r.y + r.height;
}

}  // namespace

// Repositionable joystick.

engine::ComponentTypeInfo TouchRepositionableJoystick::TypeInfo() {
  using J = TouchRepositionableJoystick;
  // Only the fields this class adds are listed; the last argument names the base type that
  // describes the rest.
  return engine::DescribeComponent<J>("TouchRepositionableJoystick",
                                      {
                                          engine::Field("KnobCanvasGroup", &J::KnobCanvasGroup),
                                          engine::Field("BackgroundCanvasGroup", &J::BackgroundCanvasGroup),
                                          engine::Field("ConstrainToInitialRectangle", &J::ConstrainToInitialRectangle),
                                          engine::Field("ResetPositionToInitialOnRelease",
                                                        &J::ResetPositionToInitialOnRelease),
                                      },
                                      "TouchJoystick");
}

engine::Transform* TouchRepositionableJoystick::Background() const {
  engine::CanvasGroup* group = Live(BackgroundCanvasGroup);
  return group ? group->GetTransform() : nullptr;
}

// Initialize turns m_CanvasUsesCamera off, so the camera fetched here converts points only if
// SetParentCanvasRenderMode(true) is called later.
void TouchRepositionableJoystick::Start() {
  TargetCamera = UICameraRef();
  if (engine::Transform* background = Background()) m_InitialPosition = background->Position();
  Initialize();
  engine::CanvasGroup* knob = Live(KnobCanvasGroup);
  // These lines must follow Initialize, which points the knob and the fading group at this object
  // and takes the opacity from there. The neutral point stays at this object's position until the
  // first accepted press.
  SetKnobTransform(knob ? knob->GetTransform() : GetTransform());
  SetFadingGroup(knob);
  m_InitialOpacity = m_TargetOpacity = knob ? knob->Alpha() : 1.0f;
  m_Initialized = true;
}

void TouchRepositionableJoystick::Update() {
  // Holds back events and fading until Start has set the knob, the group and the opacities.
  if (m_Initialized) StepValues();
}

bool TouchRepositionableJoystick::WithinBounds() const {
  if (!ConstrainToInitialRectangle) return true;
  // A constrained joystick whose transform is not a rectangle accepts no position at all.
  const auto* rect = dynamic_cast<const engine::RectTransform*>(GetTransform());
  return rect && RectContains(*rect, glm::vec2(m_NewPosition));
}

void TouchRepositionableJoystick::OnPointerDown(engine::PointerEventData& data) {
  m_TargetOpacity = PressedOpacity;
  OnPointerDownEvent.Invoke();
  if (!Finite(data.position)) return;
  m_NewPosition = ConvertToWorld(data.position, 0.0f);
  // WithinBounds reads m_NewPosition, so the point must be complete before the check. Its depth
  // comes from this object, not from the conversion.
  m_NewPosition.z = GetTransform()->Position().z;
  // A press outside the rectangle has already dimmed the joystick and told the listeners, but the
  // joystick stays put and a following drag is measured from the old neutral point.
  if (!WithinBounds()) return;
  if (engine::Transform* background = Background()) background->SetPosition(m_NewPosition);
  // Later drags are measured from the touch-down point, so the knob starts centred under the
  // finger.
  SetNeutralPosition(glm::vec2(m_NewPosition));
  if (engine::Transform* knob = Knob()) knob->SetPosition(m_NewPosition);
}

void TouchRepositionableJoystick::OnPointerUp(engine::PointerEventData& data) {
  ResetJoystick();
  OnPointerUpEvent.Invoke();
  (void)data;
  // ResetJoystick has left the knob at the neutral point, normally the last touch-down. This moves
  // it and the background to where the background stood at start-up.
  if (ResetPositionToInitialOnRelease) {
    if (engine::Transform* background = Background()) background->SetPosition(m_InitialPosition);
    if (engine::Transform* knob = Knob()) knob->SetPosition(m_InitialPosition);
  }
}

// Follower joystick.

engine::ComponentTypeInfo TouchFollowerJoystick::TypeInfo() {
  using J = TouchFollowerJoystick;
  return engine::DescribeComponent<J>(
      "TouchFollowerJoystick",
      {
          engine::Field("KnobCanvasGroup", &J::KnobCanvasGroup),
          engine::Field("BackgroundCanvasGroup", &J::BackgroundCanvasGroup),
          engine::Field("ResetPositionToInitialOnRelease", &J::ResetPositionToInitialOnRelease),
          engine::Field("InterpolateFollowMovement", &J::InterpolateFollowMovement),
          engine::Field("InterpolateFollowMovementSpeed", &J::InterpolateFollowMovementSpeed),
          engine::Field("SpringFollowInterpolation", &J::SpringFollowInterpolation),
          engine::Field("SpringDamping", &J::SpringDamping),
          engine::Field("SpringFrequency", &J::SpringFrequency),
          engine::Field("ShouldConstrainBackground", &J::ShouldConstrainBackground),
          engine::Field("BackgroundConstraintRectTransform", &J::BackgroundConstraintRectTransform),
          engine::Field("BackgroundConstraintPaddingLeft", &J::BackgroundConstraintPaddingLeft),
          engine::Field("BackgroundConstraintPaddingRight", &J::BackgroundConstraintPaddingRight),
          engine::Field("BackgroundConstraintPaddingTop", &J::BackgroundConstraintPaddingTop),
          engine::Field("BackgroundConstraintPaddingBottom", &J::BackgroundConstraintPaddingBottom),
      },
      "TouchJoystick");
}

engine::Transform* TouchFollowerJoystick::Background() const {
  engine::CanvasGroup* group = Live(BackgroundCanvasGroup);
  return group ? group->GetTransform() : nullptr;
}

void TouchFollowerJoystick::Start() {
  TargetCamera = UICameraRef();
  if (engine::Transform* background = Background()) m_InitialPosition = background->Position();
  // Update moves the background towards this target from the first frame, so without this line it
  // would head for the origin before any touch.
  m_BackgroundPositionTarget = m_InitialPosition;
  CreateInnerRect();
  Initialize();
  engine::CanvasGroup* knob = Live(KnobCanvasGroup);
  SetKnobTransform(knob ? knob->GetTransform() : GetTransform());
  SetFadingGroup(knob);
  m_InitialOpacity = m_TargetOpacity = knob ? knob->Alpha() : 1.0f;
  m_Initialized = true;
}

// Builds the area the background's centre may occupy and caches its corners in world space, so
// later moves of the rectangle go unnoticed. Meant to run once: the rectangle found or created is
// kept in BackgroundConstraintRectTransform, and a second call would apply the padding to it
// again.
void TouchFollowerJoystick::CreateInnerRect() {
  m_HasInnerRect = false;
  if (!ShouldConstrainBackground) return;
  auto* own = dynamic_cast<engine::RectTransform*>(GetTransform());
  engine::Transform* backgroundTransform = Background();
  // The cast gives null for a missing background as well as for one that is not a rectangle;
  // either then counts as having no size.
  auto* background = dynamic_cast<engine::RectTransform*>(backgroundTransform);
  engine::SceneObject* existing = Live(BackgroundConstraintRectTransform);
  engine::RectTransform* inner = existing ? existing->GetRectTransform() : nullptr;
  if (!inner) {
    if (!own) return;
    engine::SceneObject* created =
        GetWorld().CreateObject("BackgroundConstraintRectTransform", own, engine::TransformKind::Rect);
    inner = created->GetRectTransform();
    inner->SetAnchorMin(own->AnchorMin());
    inner->SetAnchorMax(own->AnchorMax());
    inner->SetPosition(own->Position());
    inner->SetLocalScale(own->LocalScale());
    // The background's centre may go wherever the whole background still
    // fits: the own size less the background's width and height.
    glm::vec2 backgroundSize = background ? background->SizeDelta() : glm::vec2(0.0f);
    // With both sharing the same anchors, an own size of 400 by 300 and a background of 100 by 100
    // leave 300 by 200.
    inner->SetSizeDelta(own->SizeDelta() - backgroundSize);
    BackgroundConstraintRectTransform = engine::WeakFrom(created);
  }
  // Padding shrinks the rectangle from each side, an assigned one included: left 10 and right 20
  // turn a width of 300 into 270.
  inner->SetOffsetMin(inner->OffsetMin() + glm::vec2(BackgroundConstraintPaddingLeft, BackgroundConstraintPaddingBottom));
  inner->SetOffsetMax(inner->OffsetMax() - glm::vec2(BackgroundConstraintPaddingRight, BackgroundConstraintPaddingTop));
  engine::Rect r = inner->GetRect();
  m_InnerCorners[0] = inner->LocalToWorldPoint({r.x, r.y, 0.0f});
  m_InnerCorners[1] = inner->LocalToWorldPoint({r.x, r.y + r.height, 0.0f});
  m_InnerCorners[2] = inner->LocalToWorldPoint({r.x + r.width, r.y + r.height, 0.0f});
  m_InnerCorners[3] = inner->LocalToWorldPoint({r.x + r.width, r.y, 0.0f});
  m_HasInnerRect = true;
}

void TouchFollowerJoystick::ConstrainBackground() {
  if (!ShouldConstrainBackground || !m_HasInnerRect) return;
  glm::vec3& t = m_BackgroundPositionTarget;
  // Below the low bound gives it, anything else is capped at the high one.
  t.x = ClampToRange(t.x, m_InnerCorners[1].x, m_InnerCorners[2].x);
  // Low and high bounds come from single corners, so the rectangle is taken to be upright, not
  // rotated. With corners at y 50 and 350, a target of 400 becomes 350 and one of 20 becomes 50.
  t.y = ClampToRange(t.y, m_InnerCorners[0].y, m_InnerCorners[1].y);
}

// Leaves the offset at full length, so ApplyDrag puts the knob right under the finger. The range
// is honoured by moving the background in OnDrag and by ComputeJoystickValue.
glm::vec2 TouchFollowerJoystick::ClampToBounds(glm::vec2 target) const { return target - m_NeutralPosition; }

// Replaces the value ApplyDrag has set, measuring from the background's present position instead
// of the neutral point. Without a knob or background the earlier value stands.
void TouchFollowerJoystick::ComputeJoystickValue() {
  engine::Transform* knob = Knob();
  engine::Transform* background = Background();
  if (!knob || !background) return;
  glm::vec2 delta = glm::vec2(knob->Position()) - glm::vec2(background->Position());
  float d = glm::length(delta);
  float range = ComputedMaxRange();
  if (d <= range) {
    // Inside the range the value grows with distance: an offset of (30, 40) with a range of 100
    // gives (0.3, 0.4).
    RawValue = {EvaluateInputValue(delta.x), EvaluateInputValue(delta.y)};
  } else if (d == 0.0f) {
    RawValue = glm::vec2(0.0f);
  } else {
    // Past the range only the direction counts: (120, 160) has length 200 and gives (0.6, 0.8).
    // The cap at 1 absorbs rounding in the division.
    auto unit = [d](float c) { return std::copysign(std::fmin(std::fabs(c) / d, 1.0f), c); };
    RawValue = {unit(delta.x), unit(delta.y)};
  }
}

void TouchFollowerJoystick::OnPointerDown(engine::PointerEventData& data) {
  m_TargetOpacity = PressedOpacity;
  OnPointerDownEvent.Invoke();
  if (!Finite(data.position)) return;
  m_NewPosition = ConvertToWorld(data.position, 0.0f);
  m_NewPosition.z = GetTransform()->Position().z;
  // Only the target is set here; the background itself moves in HandleMovementInterpolation.
  m_BackgroundPositionTarget = m_NewPosition;
  ConstrainBackground();
  if (engine::Transform* background = Background()) SetNeutralPosition(glm::vec2(background->Position()));
  if (engine::Transform* knob = Knob()) knob->SetPosition(m_NewPosition);
  ComputeJoystickValue();
}

void TouchFollowerJoystick::OnDrag(engine::PointerEventData& data) {
  OnDragEvent.Invoke();
  ApplyDrag(data.position);
  engine::Transform* knob = Knob();
  engine::Transform* background = Background();
  if (knob && background) {
    glm::vec3 b = background->Position();
    glm::vec2 toKnob = glm::vec2(knob->Position()) - glm::vec2(b);
    float d = glm::length(toKnob);
    float range = ComputedMaxRange();
    if (d >= range && d > 0.0f) {
      // Moves the target just far enough to bring the knob back to the edge: background at (0, 0),
      // knob at (150, 0) and a range of 100 give a target of (50, 0). Within the range the earlier
      // target stays.
      m_BackgroundPositionTarget = b + glm::vec3(toKnob / d * (d - range), 0.0f);
    }
  }
  // Must come after the new target is chosen, or the background could be sent outside its area.
  // The knob may then remain beyond the range, which reads as full deflection.
  ConstrainBackground();
  ComputeJoystickValue();
}

void TouchFollowerJoystick::OnPointerUp(engine::PointerEventData&) {
  ResetJoystick();
  OnPointerUpEvent.Invoke();
  // Repeated after the listeners so that a value or opacity target they changed does not outlast
  // the release.
  ResetJoystick();
  if (ResetPositionToInitialOnRelease) m_BackgroundPositionTarget = m_InitialPosition;
  if (engine::Transform* knob = Knob()) {
    // ResetJoystick used the neutral point, which is where the background stood at the press. The
    // background may have followed the finger since, so the knob is placed where the background is
    // heading.
    knob->SetPosition(ResetPositionToInitialOnRelease ? m_InitialPosition : m_BackgroundPositionTarget);
  }
}

void TouchFollowerJoystick::Update() {
  if (!m_Initialized) return;
  StepValues();
  // Runs every frame, touched or not, so the background still finishes its way to the target after
  // a release.
  HandleMovementInterpolation();
}

void TouchFollowerJoystick::HandleMovementInterpolation() {
  engine::Transform* background = Background();
  if (!background) return;
  float dt = UnscaledDeltaTime();
  // The spring setting takes effect only when interpolation is on as well; with interpolation off
  // the background jumps straight to its target.
  if (InterpolateFollowMovement && SpringFollowInterpolation) {
    glm::vec3 p = background->Position();
    // The velocity is a member because the spring needs it carried over from one frame to the
    // next.
    MathUtility::Spring(p, m_BackgroundPositionTarget, m_SpringVelocity, SpringDamping, SpringFrequency,
                        InterpolateFollowMovementSpeed, dt);
    background->SetPosition(p);
  } else if (InterpolateFollowMovement) {
    glm::vec2 p = MathUtility::Lerp(glm::vec2(background->Position()), glm::vec2(m_BackgroundPositionTarget),
                                    InterpolateFollowMovementSpeed, dt);
    background->SetPosition({p, 0.0f});
  } else {
    background->SetPosition(m_BackgroundPositionTarget);
  }
}

}  // namespace Brackenly::Input::TouchController
