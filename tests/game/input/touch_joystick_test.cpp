// Touch joysticks: range clamping, axes, the indicator, follower pull and
// constraint, the repositionable bounds, and wiring to the input component.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "engine/scene/rect_transform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/image.h"
#include "game/input/touch_joystick.h"
#include "tests/game/input/input_fixture.h"

namespace Brackenly {
namespace {

using namespace Input::TouchController;

// An event with only its position filled in is enough to call the pointer handlers directly,
// without a raycast.
engine::PointerEventData At(float x, float y) {
  engine::PointerEventData data;
  data.position = {x, y};
  return data;
}

// Builds joysticks under a canvas and, except in the last test, calls their pointer handlers
// directly. The raw value, the knob and the background target are read straight after a handler.
// Magnitude, the indicator, listener calls and the follower's background are read after a world
// step. Each builder steps the world once so that Start has run before a test begins, and
// listeners added later do not see that frame.
class TouchJoystickTest : public ::testing::Test, public testing::InputFixture {
 protected:
  TouchJoystickTest() {
    canvas = world.CreateObject("Canvas", nullptr, engine::TransformKind::Rect);
    canvas->AddComponent<engine::Canvas>();
  }

  // A plain joystick whose own object is the knob, at (10, 10).
  TouchJoystick* MakePlain() {
    engine::SceneObject* o = world.CreateObject("Joystick", canvas->GetTransform(), engine::TransformKind::Rect);
    o->AddComponent<engine::CanvasGroup>();
    // The position is set before Start, and (10, 10) is where the knob returns on release.
    o->GetTransform()->SetPosition({10, 10, 0});
    indicator = world.CreateObject("Arrow", o->GetTransform());
    auto* j = o->AddComponent<TouchJoystick>();
    j->RotatingIndicator = engine::WeakFrom(indicator);
    world.Step(1.0 / 60);  // Start
    return j;
  }

  // Own area 1000 x 600 at the origin (centred), background 200 x 200.
  template <class J>
  J* MakeWithBackground(glm::vec3 backgroundAt = {0, 0, 0}, std::function<void(J&)> configure = {}) {
    // The joystick sits on the area, and the knob is a child of the background, so moving the
    // background carries the knob along.
    engine::SceneObject* area = world.CreateObject("Area", canvas->GetTransform(), engine::TransformKind::Rect);
    area->GetRectTransform()->SetSizeDelta({1000, 600});
    area->GetTransform()->SetPosition({0, 0, 0});
    engine::SceneObject* bg = world.CreateObject("Background", area->GetTransform(), engine::TransformKind::Rect);
    bg->GetRectTransform()->SetSizeDelta({200, 200});
    bg->GetTransform()->SetPosition(backgroundAt);
    auto* bgGroup = bg->AddComponent<engine::CanvasGroup>();
    engine::SceneObject* knob = world.CreateObject("Knob", bg->GetTransform(), engine::TransformKind::Rect);
    auto* knobGroup = knob->AddComponent<engine::CanvasGroup>();
    auto* j = area->AddComponent<J>();
    j->BackgroundCanvasGroup = engine::WeakFrom(bgGroup);
    j->KnobCanvasGroup = engine::WeakFrom(knobGroup);
    j->MaxRange = 100.0f;
    // Runs after the defaults and before the step that triggers Start, so a test can replace
    // MaxRange or choose another range mode in time for it.
    if (configure) configure(*j);
    background = bg->GetTransform();
    knobT = knob->GetTransform();
    world.Step(1.0 / 60);
    return j;
  }

  engine::SceneObject* canvas = nullptr;
  engine::SceneObject* indicator = nullptr;
  engine::Transform* background = nullptr;
  engine::Transform* knobT = nullptr;
};

TEST_F(TouchJoystickTest, DragBeyondTheRangeStopsAtIt) {
  TouchJoystick* j = MakePlain();
  engine::PointerEventData down = At(10, 10);
  j->OnPointerDown(down);
  engine::PointerEventData drag = At(13, 10);  // 3 units right, range 1.5
  j->OnDrag(drag);
  EXPECT_FLOAT_EQ(j->GetTransform()->Position().x, 11.5f);
  EXPECT_EQ(j->RawValue, glm::vec2(1, 0));
  // The offset (0.75, 0.75) is about 1.06 long, inside the range of 1.5, so each axis is simply
  // 0.75 / 1.5 = 0.5.
  drag = At(10.75f, 10.75f);
  j->OnDrag(drag);
  EXPECT_NEAR(j->RawValue.x, 0.5f, 1e-5f);
  EXPECT_NEAR(j->RawValue.y, 0.5f, 1e-5f);
  world.Step(1.0 / 60);
  // Magnitude is the length of (0.5, 0.5). The normalized value divides by it, so 0.5 / 0.7071
  // gives 0.7071 again.
  EXPECT_NEAR(j->Magnitude, 0.7071f, 1e-4f);
  EXPECT_NEAR(j->NormalizedValue.x, 0.7071f, 1e-4f);
}

TEST_F(TouchJoystickTest, DisabledAxisStaysZero) {
  TouchJoystick* j = MakePlain();
  j->HorizontalAxisEnabled = false;
  // The offset is (2, 1), about 2.236 long. Cut to 1.5, its y is 0.671, and 0.671 / 1.5 = 0.447.
  // Dropping x first would give 1 / 1.5 = 0.667 instead.
  engine::PointerEventData drag = At(12, 11);
  j->OnDrag(drag);
  EXPECT_EQ(j->RawValue.x, 0.0f);
  // The range is applied before the axis is dropped: (2, 1) scaled to 1.5.
  EXPECT_NEAR(j->RawValue.y, 1.0f / std::sqrt(5.0f), 1e-5f);
  EXPECT_FLOAT_EQ(j->GetTransform()->Position().x, 10.0f);
}

TEST_F(TouchJoystickTest, IndicatorFollowsTheThreshold) {
  TouchJoystick* j = MakePlain();
  // 0.075 / 1.5 = 0.05 keeps the arrow hidden and 0.3 / 1.5 = 0.2 shows it, so the threshold lies
  // between the two.
  engine::PointerEventData drag = At(10, 10.075f);  // length 0.05
  j->OnDrag(drag);
  world.Step(1.0 / 60);
  EXPECT_FALSE(indicator->ActiveSelf());
  drag = At(10, 10.3f);  // length 0.2
  j->OnDrag(drag);
  world.Step(1.0 / 60);
  EXPECT_TRUE(indicator->ActiveSelf());
  // The angle is measured from the positive x axis, so straight up is 90 degrees.
  EXPECT_NEAR(indicator->GetTransform()->LocalEulerAngles().z, 90.0f, 1e-3f);
}

TEST_F(TouchJoystickTest, ValuesFireEveryFrameAndReleaseResets) {
  TouchJoystick* j = MakePlain();
  std::vector<glm::vec2> values;
  j->JoystickValue.AddListener([&](glm::vec2 v) { values.push_back(v); });
  // One of three steps after the listener was added, and each step yields one value: idle,
  // dragged, released.
  world.Step(1.0 / 60);
  engine::PointerEventData down = At(10, 10);
  j->OnPointerDown(down);
  EXPECT_FLOAT_EQ(j->TargetOpacity(), 0.5f);
  engine::PointerEventData drag = At(9, 10);
  j->OnDrag(drag);
  world.Step(1.0 / 60);
  engine::PointerEventData up = At(9, 10);
  j->OnPointerUp(up);
  world.Step(1.0 / 60);
  ASSERT_EQ(values.size(), 3u);
  EXPECT_EQ(values[0], glm::vec2(0, 0));  // idle frames report zero too
  EXPECT_NEAR(values[1].x, -1.0f / 1.5f, 1e-5f);
  EXPECT_EQ(values[2], glm::vec2(0, 0));
  // Release puts the knob back on its neutral position as well as zeroing the value.
  EXPECT_EQ(j->GetTransform()->Position(), glm::vec3(10, 10, 0));
  EXPECT_FLOAT_EQ(j->TargetOpacity(), 1.0f);
  // Opacity approaches its target frame-rate independently.
  EXPECT_LE(j->FadingGroup()->Alpha(), 1.0f);
}

TEST_F(TouchJoystickTest, InputEventTwiceGivesTwoValuesUntilCleared) {
  TouchJoystick* j = MakePlain();
  // The joystick passes its value to SetMovement, which ignores a given vector unless the mobile
  // flag is set.
  input->SetIsMobile(true);
  input->SetInputDetectionActive(true);
  std::vector<glm::vec2> seen;
  j->SetInputEvent();
  j->SetInputEvent();
  j->JoystickValue.AddListener([&](glm::vec2 v) { seen.push_back(v); });
  // SetInputEvent does not check for an earlier call: two calls add two listeners, and the test's
  // own makes three.
  EXPECT_EQ(j->JoystickValue.ListenerCount(), 3);
  engine::PointerEventData drag = At(11.5f, 10);
  j->OnDrag(drag);
  world.Step(1.0 / 60);
  EXPECT_EQ(input->PrimaryMovement(), glm::vec2(1, 0));
  j->ClearJoystickValue();
  // Clearing removes every listener, including the one the test added itself.
  EXPECT_EQ(j->JoystickValue.ListenerCount(), 0);
}

TEST_F(TouchJoystickTest, FollowerPullsItsBackgroundAndReportsTheDirection) {
  auto* j = MakeWithBackground<TouchFollowerJoystick>();
  j->MaxRange = 1.5f;
  engine::PointerEventData down = At(0, 0);
  j->OnPointerDown(down);
  engine::PointerEventData drag = At(4, 0);
  j->OnDrag(drag);
  // The finger is 4 away and the range is 1.5, so the background has to follow by 4 - 1.5 = 2.5.
  EXPECT_NEAR(j->BackgroundPositionTarget().x, 2.5f, 1e-5f);
  // The value is measured from the new target: (4 - 2.5) / 1.5 = 1.
  EXPECT_NEAR(j->RawValue.x, 1.0f, 1e-5f);
  EXPECT_NEAR(j->RawValue.y, 0.0f, 1e-5f);
  world.Step(1.0 / 60);  // no interpolation: the background jumps
  EXPECT_NEAR(background->Position().x, 2.5f, 1e-5f);
  // Inner rectangle: own 1000 x 600 less the background's 200 x 200.
  EXPECT_NEAR(j->InnerCorners()[0].x, -400.0f, 1e-3f);
  EXPECT_NEAR(j->InnerCorners()[1].y, 200.0f, 1e-3f);
  // Far away: the target is clamped to the inner rectangle.
  drag = At(5000, 5000);
  j->OnDrag(drag);
  EXPECT_NEAR(j->BackgroundPositionTarget().x, 400.0f, 1e-3f);
  EXPECT_NEAR(j->BackgroundPositionTarget().y, 200.0f, 1e-3f);
  engine::PointerEventData up = At(5000, 5000);
  j->OnPointerUp(up);
  EXPECT_EQ(j->RawValue, glm::vec2(0.0f));
  // The knob comes to rest on the clamped target, not at its starting x of 0, and no frame was
  // stepped since the drag.
  EXPECT_NEAR(knobT->Position().x, 400.0f, 1e-3f);
}

TEST_F(TouchJoystickTest, RepositionableJumpsOnlyInsideItsRectangle) {
  auto* j = MakeWithBackground<TouchRepositionableJoystick>();
  // The area spans -500 to 500 in x and -300 to 300 in y, so this point is inside it and (900, 0)
  // below is not.
  engine::PointerEventData down = At(300, -100);
  j->OnPointerDown(down);
  EXPECT_EQ(background->Position(), glm::vec3(300, -100, 0));
  EXPECT_EQ(knobT->Position(), glm::vec3(300, -100, 0));
  // The neutral position moves with the jump, so later drags are measured from the touch point.
  EXPECT_EQ(j->NeutralPosition(), glm::vec2(300, -100));
  engine::PointerEventData up = At(300, -100);
  j->OnPointerUp(up);
  // Outside: no move, but the pressed opacity still applies.
  down = At(900, 0);
  j->OnPointerDown(down);
  EXPECT_EQ(background->Position(), glm::vec3(300, -100, 0));
  EXPECT_FLOAT_EQ(j->TargetOpacity(), 0.5f);
  // The flag matters at release, so setting it while pressed is enough. The earlier release,
  // without it, left the background at (300, -100).
  j->ResetPositionToInitialOnRelease = true;
  j->OnPointerUp(down);
  EXPECT_EQ(background->Position(), glm::vec3(0, 0, 0));
}

TEST_F(TouchJoystickTest, RangeFromATransformAndSpringFollowing) {
  engine::SceneObject* marker = world.CreateObject("Range", canvas->GetTransform());
  // Only x and y count: the root of 900 + 1600 is 50, while including z = 7 would give about
  // 50.49.
  marker->GetTransform()->SetPosition({30, 40, 7});  // 50 from the area's centre in x, y
  auto* j = MakeWithBackground<TouchFollowerJoystick>({0, 0, 0}, [&](TouchFollowerJoystick& f) {
    f.MaxRangeTransform = engine::WeakFrom(marker);
    f.MaxRangeMode = MaxRangeModes::DistanceToTransform;
    f.InterpolateFollowMovement = true;
    f.SpringFollowInterpolation = true;
  });
  // The range taken from the marker replaces the MaxRange of 100 set by the builder.
  EXPECT_FLOAT_EQ(j->ComputedMaxRange(), 50.0f);
  engine::PointerEventData down = At(0, 0);
  j->OnPointerDown(down);
  engine::PointerEventData drag = At(25, 0);
  j->OnDrag(drag);
  // 25 / 50 = 0.5, still within the range, so the background has no reason to follow.
  EXPECT_NEAR(j->RawValue.x, 0.5f, 1e-5f);
  drag = At(300, 0);
  j->OnDrag(drag);
  EXPECT_NEAR(j->RawValue.x, 1.0f, 1e-5f);
  // 300 - 50 = 250, below the inner limit of 400, so no clamping takes part.
  EXPECT_NEAR(j->BackgroundPositionTarget().x, 250.0f, 1e-3f);
  // Three seconds of frames let the spring settle. Checking each frame stops the test at the first
  // non-finite position instead of at the end.
  for (int i = 0; i < 180; ++i) {
    world.Step(1.0 / 60);
    glm::vec3 p = background->Position();
    ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
  }
  // The spring settles the background on its target.
  EXPECT_NEAR(background->Position().x, 250.0f, 1.0f);
}

TEST_F(TouchJoystickTest, NonFinitePointerPositionsAreIgnored) {
  TouchJoystick* j = MakePlain();
  // One bad coordinate discards the whole event, so neither the value nor the knob changes.
  engine::PointerEventData drag = At(NAN, 10);
  j->OnDrag(drag);
  world.Step(1.0 / 60);
  EXPECT_EQ(j->RawValue, glm::vec2(0.0f));
  EXPECT_EQ(j->GetTransform()->Position(), glm::vec3(10, 10, 0));
  // The value is the offset divided by the range, so a range of 0 needs its own answer.
  j->MaxRange = 0.0f;
  drag = At(12, 10);
  j->OnDrag(drag);
  EXPECT_EQ(j->RawValue, glm::vec2(0.0f));  // a range of 0 gives 0, not NaN
}

TEST_F(TouchJoystickTest, RecordedTouchesDriveAJoystickThroughTheEventSystem) {
  // A full-screen canvas with an event system; the joystick is a 300 px
  // square image at (540, 300) with a range of 100 px.
  canvas->GetComponent<engine::Canvas>()->FitToScreen({1080, 1920});
  canvas->AddComponent<engine::GraphicRaycaster>();
  world.CreateObject("EventSystem")->AddComponent<engine::EventSystem>();
  engine::SceneObject* o = world.CreateObject("Joystick", canvas->GetTransform(), engine::TransformKind::Rect);
  o->GetRectTransform()->SetSizeDelta({300, 300});
  o->GetTransform()->SetPosition({540, 300, 0});
  // The image gives the raycaster a graphic to hit; its 300 px square is the touchable area.
  o->AddComponent<engine::Image>();
  o->AddComponent<engine::CanvasGroup>();
  auto* j = o->AddComponent<TouchJoystick>();
  j->MaxRange = 100.0f;
  input->SetIsMobile(true);
  input->SetInputDetectionActive(true);
  world.Step(1.0 / 60);
  j->SetInputEvent();
  std::vector<glm::vec2> values;
  j->JoystickValue.AddListener([&](glm::vec2 v) {
    values.push_back(v);
    // Sampling inside the listener records the last movement on each frame, so the 0.12 of frame 7
    // is caught before frame 8 replaces it.
    input->GetLastNonNullValues();
  });

  // values[i] belongs to script frame i + 1. Frames 4 and 9 have no event but still report a
  // value.
  Play(R"(1 touch down 0 540 300
2 touch move 0 600 300
3 touch move 0 740 300
5 touch up 0
6 touch down 0 540 300
7 touch move 0 552 300
8 touch move 0 545 300
)",
       9);
  ASSERT_EQ(values.size(), 9u);
  EXPECT_NEAR(values[1].x, 0.6f, 1e-5f);  // 60 px of 100
  EXPECT_EQ(values[2], glm::vec2(1, 0));   // 200 px: stops at the range
  EXPECT_EQ(values[4], glm::vec2(0, 0));   // released
  EXPECT_NEAR(values[7].x, 0.05f, 1e-5f);  // inside the dead zone
  // The current movement takes the small value as it is; the dead zone only affects the last
  // non-null one.
  EXPECT_NEAR(input->PrimaryMovement().x, 0.05f, 1e-5f);
  // The last movement outside the 0.1 dead zone (12 px: 0.12) is kept.
  EXPECT_NEAR(input->LastNonNullPrimaryMovement().x, 0.12f, 1e-5f);
  // The finger is still down at the end, so the knob stays 5 px right of its neutral 540.
  EXPECT_FLOAT_EQ(o->GetTransform()->Position().x, 545.0f);
  // A touch on the joystick is also a touch for the camera's input, which
  // starts no drag outside its (empty) rectangle.
  EXPECT_FALSE(input->IsTouch1Press());
  EXPECT_EQ(rig->familyLookAt->Position(), glm::vec3(0.0f));
}

}  // namespace
}  // namespace Brackenly
