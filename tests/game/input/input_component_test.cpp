// InputComponent: drags and pinches reaching the camera, the drag
// rectangle, detection off, finger order, movement and the idle timer.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/game/input/input_fixture.h"

namespace Brackenly {
namespace {

using engine::InputSystem;

class InputComponentTest : public ::testing::Test, public testing::InputFixture {
 protected:
  void FullScreenDrags() { input->SetLimitingTouchInfo(0, 0, 0, 0); }
  float FamilySize() const { return rig->familyCamera->OrthographicSize(); }
};

TEST_F(InputComponentTest, IsRegisteredAndBuildsItsControlMap) {
  EXPECT_EQ(GameEntry::InputMgr(), input);
  EXPECT_EQ(GameEntry::CameraMgr(), rig->component);
  ASSERT_NE(input->InputActions(), nullptr);
  for (const char* name : {"MovementVector", "Crouch", "Jump", "Sprint", "Vault", "Slide", "Cover", "Escape",
                           "FallOff", "Run"}) {
    EXPECT_NE(input->InputActions()->Keyboard().FindAction(name), nullptr) << name;
  }
  EXPECT_TRUE(input->InputActions()->Touch().Enabled());
  EXPECT_EQ(input->LimitingRect(), glm::ivec4(0));
}

TEST_F(InputComponentTest, DragAtSixtyFramesPerSecond) {
  input->SetInputDetectionActive(true);
  FullScreenDrags();
  Frame([](InputSystem& in) { in.TouchDown(0, {500, 900}); });
  Frame([](InputSystem& in) { in.TouchMove(0, {560, 900}); });
  EXPECT_NEAR(input->CachePosition().x, -0.5f, 1e-5f);
  EXPECT_FLOAT_EQ(input->CachePosition().y, 0.0f);
  // Content follows the finger: the family look-at goes left by 1.7 x 0.5.
  EXPECT_NEAR(rig->familyLookAt->Position().x, -0.85f, 1e-5f);
}

TEST_F(InputComponentTest, PinchSendsTheDistanceChange) {
  input->SetInputDetectionActive(true);
  FullScreenDrags();
  Frame([](InputSystem& in) {
    in.TouchDown(0, {400, 900});
    in.TouchDown(1, {600, 900});
  });
  EXPECT_FLOAT_EQ(FamilySize(), 10.0f);  // first pinch frame: 0
  Frame([](InputSystem& in) { in.TouchMove(1, {620, 900}); });
  EXPECT_NEAR(FamilySize(), 10.0f - 0.05f * 2.0f, 1e-5f);  // 0.1 x 20 px = 2
  // Fingers on one point: distance 0, a definite size.
  Frame([](InputSystem& in) { in.TouchMove(1, {400, 900}); });
  EXPECT_TRUE(std::isfinite(FamilySize()));
  EXPECT_NEAR(FamilySize(), 9.9f + 0.05f * 22.0f, 1e-4f);
}

TEST_F(InputComponentTest, FingersLiftedInAnotherOrder) {
  input->SetInputDetectionActive(true);
  FullScreenDrags();
  Frame([](InputSystem& in) {
    in.TouchDown(10, {400, 900});
    in.TouchDown(11, {600, 900});
  });
  Frame([](InputSystem& in) { in.TouchUp(10); });  // the first finger goes first
  EXPECT_FALSE(input->IsTouch1Press());
  EXPECT_TRUE(input->IsTouch2Press());
  float size = FamilySize();
  glm::vec3 lookAt = rig->familyLookAt->Position();
  Frame([](InputSystem& in) { in.TouchMove(11, {700, 800}); });  // neither pinch nor drag
  EXPECT_FLOAT_EQ(FamilySize(), size);
  EXPECT_EQ(rig->familyLookAt->Position(), lookAt);
  // A new finger takes the free first slot: the pinch starts over at 0.
  Frame([](InputSystem& in) { in.TouchDown(12, {500, 800}); });
  EXPECT_FLOAT_EQ(FamilySize(), size);
  Frame([](InputSystem& in) { in.TouchMove(12, {400, 800}); });
  EXPECT_NEAR(FamilySize(), size - 0.05f * 0.1f * 100.0f, 1e-4f);
}

TEST_F(InputComponentTest, ATouchStartingOutsideTheRectangleNeverDrags) {
  input->SetInputDetectionActive(true);
  input->SetLimitingTouchInfo(200, 300, 0, 0);  // top margin 200, bottom 300
  EXPECT_EQ(input->LimitingRect(), glm::ivec4(1720, 300, 0, 1080));
  Frame([](InputSystem& in) { in.TouchDown(0, {500, 100}); });  // in the bottom bar
  EXPECT_FALSE(input->IsTouch1Press());
  Frame([](InputSystem& in) { in.TouchMove(0, {500, 900}); });
  Frame([](InputSystem& in) { in.TouchMove(0, {600, 900}); });
  EXPECT_EQ(rig->familyLookAt->Position(), glm::vec3(0.0f));
}

TEST_F(InputComponentTest, WithDetectionOffFlagsAndIdleTimerStillUpdate) {
  FullScreenDrags();
  input->SetOpenFunctionPlayerNoOperation(true);
  input->SetCurSceneIsRecordPlayerNoOperation(true);
  Frame([](InputSystem& in) {
    in.TouchDown(0, {400, 900});
    in.TouchDown(1, {600, 900});
  });
  EXPECT_TRUE(input->IsTouch1Press());
  EXPECT_TRUE(input->IsTouch2Press());
  Frame([](InputSystem& in) { in.TouchMove(1, {800, 900}); });
  EXPECT_FLOAT_EQ(FamilySize(), 10.0f);
  Frame([](InputSystem& in) {
    in.TouchUp(1);
    in.TouchUp(0);
  });
  EXPECT_TRUE(input->IsRecordPlayerNoOperation());
  Frame(0.5);
  EXPECT_NEAR(input->GetPlayerNoOperationTime(), 1.0 / 60 + 0.5, 1e-5);
  EXPECT_EQ(rig->familyLookAt->Position(), glm::vec3(0.0f));
}

TEST_F(InputComponentTest, IdleTimerStartsAtLiftAndStopsAtTouch) {
  input->SetOpenFunctionPlayerNoOperation(true);
  input->SetCurSceneIsRecordPlayerNoOperation(true);
  Frame(1.0);  // nobody lifted a finger yet: not recording
  EXPECT_FLOAT_EQ(input->GetPlayerNoOperationTime(), 0.0f);
  Frame([](InputSystem& in) { in.TouchDown(0, {1, 1}); });
  Frame([](InputSystem& in) { in.TouchUp(0); }, 0.25);
  EXPECT_NEAR(input->GetPlayerNoOperationTime(), 0.25f, 1e-6f);
  Frame(0.5);
  EXPECT_NEAR(input->GetPlayerNoOperationTime(), 0.75f, 1e-6f);
  Frame([](InputSystem& in) { in.TouchDown(0, {1, 1}); }, 0.5);
  EXPECT_FLOAT_EQ(input->GetPlayerNoOperationTime(), 0.0f);
  // The scene switch zeroes it too.
  Frame([](InputSystem& in) { in.TouchUp(0); }, 0.5);
  input->SetCurSceneIsRecordPlayerNoOperation(false);
  EXPECT_FLOAT_EQ(input->GetPlayerNoOperationTime(), 0.0f);
  Frame(0.5);
  EXPECT_FLOAT_EQ(input->GetPlayerNoOperationTime(), 0.0f);
}

TEST_F(InputComponentTest, MovementFromKeyboardOrJoystick) {
  Frame([](InputSystem& in) { in.KeyDown(engine::Key::W); });
  input->SetMovement();
  EXPECT_EQ(input->PrimaryMovement(), glm::vec2(0.0f));  // detection off
  input->SetInputDetectionActive(true);
  input->SetMovement();
  EXPECT_EQ(input->PrimaryMovement(), glm::vec2(0, 1));
  input->SetMovement({0.3f, 0.3f});  // not mobile: ignored
  EXPECT_EQ(input->PrimaryMovement(), glm::vec2(0, 1));
  input->GetLastNonNullValues();
  input->SetIsMobile(true);
  input->SetMovement({0.05f, 0.0f});
  input->GetLastNonNullValues();
  EXPECT_EQ(input->LastNonNullPrimaryMovement(), glm::vec2(0, 1));  // 0.05 is too short
  input->SetMovement({NAN, 0.0f});
  EXPECT_EQ(input->PrimaryMovement(), glm::vec2(0.05f, 0.0f));
}

TEST_F(InputComponentTest, RecordedPanAndPinchClampTheCamera) {
  input->SetInputDetectionActive(true);
  FullScreenDrags();
  // Pan left 60 px a frame for 3 frames, then pinch far apart: zoom in to
  // the limit.
  Play(R"(1 touch down 0 600 900
2 touch move 0 540 900
3 touch move 0 480 900
4 touch move 0 420 900
5 touch up 0
6 touch down 0 500 900
6 touch down 1 520 900
7 touch move 1 1080 900
8 touch move 1 1080 1900
9 touch up 1
9 touch up 0
)",
       10);
  // 3 frames of 60 px at 1/60 s: 3 x 0.5 x 1.7 to the right.
  EXPECT_NEAR(rig->familyLookAt->Position().x, 2.55f, 1e-4f);
  EXPECT_FLOAT_EQ(FamilySize(), 5.0f);
  // Corner to corner, then together: zoom out to the limit.
  Play(R"(1 touch down 3 0 0
1 touch down 4 1080 1920
2 touch move 4 0 0
3 touch up 3
3 touch up 4
)",
       4);
  EXPECT_FLOAT_EQ(FamilySize(), 15.0f);
  EXPECT_NEAR(rig->mainCamera->GetTransform()->Position().x, rig->familyCamera->State().correctedPosition.x, 1e-5f);
  EXPECT_FLOAT_EQ(rig->mainCamera->OrthographicSize(), 15.0f);
}

}  // namespace
}  // namespace Brackenly
