// CameraComponent: view switching, pinch and zoom levels, drags with and
// without the investment limits, and the investment bounds.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/physics2d/polygon_collider2d.h"
#include "engine/platform/screen.h"
#include "framework/registry/component_registry.h"
#include "tests/game/camera/camera_rig.h"

namespace Brackenly {
namespace {

// Checks the camera component on a prepared rig: which virtual camera is active, how pinches and
// levels set the orthographic size, and how drags move the look-at points. Views are chosen by
// number, 1 for Family and 2 for Invest, and pinches and drags act on the current one. The fixture
// fixes the screen at 1000 x 500, and the expected view widths rest on that 2:1 ratio. Expected
// positions are compared per axis with a small tolerance.
void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float eps = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, eps);
  EXPECT_NEAR(actual.y, expected.y, eps);
  EXPECT_NEAR(actual.z, expected.z, eps);
}

class CameraComponentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The registry is shared by the whole process, so it is emptied before the rig sets up its
    // camera component and again after the test.
    framework::ComponentRegistry::ResetForTests();
    engine::SetScreenSize(1000, 500);
    rig = std::make_unique<testing::CameraRig>(world);
    camera = rig->component;
  }
  void TearDown() override {
    // The rig goes first, while the world it was built in and the registry are still there.
    rig.reset();
    engine::SetScreenSize(engine::kDefaultScreenSize.width, engine::kDefaultScreenSize.height);
    framework::ComponentRegistry::ResetForTests();
  }
  // A bounds object with a rectangle collider of full size w x h at (cx, cy).
  engine::Transform* MakeBounds(float cx, float cy, float w, float h) {
    engine::SceneObject* bounds = world.CreateObject("Bounds");
    bounds->GetTransform()->SetPosition({cx, cy, 0});
    // Points are relative to the object, whose position supplies the centre: 40 x 26 at (30, 0)
    // covers x 10 to 50 and y -13 to 13.
    bounds->AddComponent<engine::PolygonCollider2D>()->SetPoints(
        {{-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}});
    return bounds->GetTransform();
  }

  engine::World world;
  std::unique_ptr<testing::CameraRig> rig;
  CameraComponent* camera = nullptr;
};

TEST_F(CameraComponentTest, StartsInTheFamilyView) {
  EXPECT_EQ(camera->CurrentCameraType(), CameraType::Family);
  EXPECT_TRUE(rig->familyCamera->GetSceneObject()->ActiveSelf());
  EXPECT_FALSE(rig->investCamera->GetSceneObject()->ActiveSelf());
  EXPECT_EQ(camera->GetMainCamera(), rig->mainCamera);
  EXPECT_EQ(camera->UICamera(), rig->uiCamera);
  EXPECT_EQ(framework::ComponentRegistry::Get<CameraComponent>().get(), camera);
}

TEST_F(CameraComponentTest, SwitchingViews) {
  camera->SetCameraType(0);  // unknown: nothing
  EXPECT_EQ(camera->CurrentCameraType(), CameraType::Family);
  // The current type leaves the virtual cameras alone.
  rig->investCamera->GetSceneObject()->SetActive(true);
  camera->SetCameraType(1);
  EXPECT_TRUE(rig->investCamera->GetSceneObject()->ActiveSelf());
  // Switched off again so that the check after SetCameraType(2) proves the switch itself turned it
  // on.
  rig->investCamera->GetSceneObject()->SetActive(false);

  camera->SetCameraType(2);
  EXPECT_EQ(camera->CurrentCameraType(), CameraType::Invest);
  EXPECT_EQ(camera->CurrentVirtualCamera(), rig->investCamera);
  EXPECT_EQ(camera->CurrentCameraLookAt(), rig->investLookAt);
  EXPECT_FALSE(rig->familyCamera->GetSceneObject()->ActiveSelf());
  EXPECT_TRUE(rig->investCamera->GetSceneObject()->ActiveSelf());
  camera->SetCameraType(1);
  EXPECT_EQ(camera->CurrentVirtualCamera(), rig->familyCamera);
  EXPECT_TRUE(rig->familyCamera->GetSceneObject()->ActiveSelf());
  EXPECT_FALSE(rig->investCamera->GetSceneObject()->ActiveSelf());
}

TEST_F(CameraComponentTest, PinchClampsAndReportsTheZoomLevel) {
  std::vector<float> levels;
  // The listener gets a zoom level for each accepted pinch, including those that end at a limit.
  camera->InitMainCameraAction([&](float level) { levels.push_back(level); });
  camera->TouchScaleMainCamera(20);  // 10 -> 9
  EXPECT_FLOAT_EQ(rig->familyCamera->OrthographicSize(), 9);
  camera->TouchScaleMainCamera(-20);  // -> 10
  ASSERT_EQ(levels.size(), 2u);
  // Sizes run from 15 at level 0 to 5 at level 100, so size 10 is level 50.
  EXPECT_NEAR(levels[1], 50.0f, 1e-3f);
  struct Case {
    float start, amount, expected;
  };
  // Each unit of pinch takes 0.05 off the size, held within 5 to 15: 5 - 0.1 and 6 - 2 both end at
  // 5, and 15 + 0.3 ends at 15.
  const Case cases[] = {{5.0f, 2.0f, 5.0f}, {15.0f, -6.0f, 15.0f}, {6.0f, 40.0f, 5.0f}};
  for (const auto& c : cases) {
    rig->familyCamera->SetOrthographicSize(c.start);
    camera->TouchScaleMainCamera(c.amount);
    EXPECT_FLOAT_EQ(rig->familyCamera->OrthographicSize(), c.expected);
  }
  // Pinches to zero distance can give NaN upstream: nothing changes.
  camera->TouchScaleMainCamera(NAN);
  EXPECT_FLOAT_EQ(rig->familyCamera->OrthographicSize(), 5.0f);
  camera->InitMainCameraAction(nullptr);
  camera->TouchScaleMainCamera(1);  // no listener: no call
  // Two pinches plus three cases make five; neither the NaN pinch nor the one without a listener
  // adds a level.
  EXPECT_EQ(levels.size(), 5u);
}

TEST_F(CameraComponentTest, ZoomLevels) {
  // Levels are held to 0 to 100 and mapped as 15 - level / 10, so 30 gives 12 and -3 gives 15.
  const std::pair<float, float> cases[] = {{0, 15}, {-3, 15}, {100, 5}, {250, 5}, {30, 12}, {50, 10}};
  for (auto [level, size] : cases) {
    camera->ScaleMainCamera(level);
    EXPECT_FLOAT_EQ(rig->familyCamera->OrthographicSize(), size) << level;
  }
  // The size stays at 10, left by the last case in the table.
  camera->ScaleMainCamera(NAN);
  EXPECT_FLOAT_EQ(rig->familyCamera->OrthographicSize(), 10);
}

TEST_F(CameraComponentTest, FamilyDragScalesBySetting) {
  camera->TouchMoveMainCamera({1, -2, 0});
  ExpectNear(rig->familyLookAt->Position(), {1.7f, -3.4f, 0});
  // Back to the origin, so that the next result shows the new factor alone.
  rig->familyLookAt->SetPosition({0, 0, 0});
  camera->SetTouchMainCameraSmoothFactor(10);
  camera->TouchMoveMainCamera({1, -2, 0});
  ExpectNear(rig->familyLookAt->Position(), {1.25f, -2.5f, 0});
  camera->TouchMoveMainCamera({NAN, INFINITY, 0});
  ExpectNear(rig->familyLookAt->Position(), {1.25f, -2.5f, 0});
}

TEST_F(CameraComponentTest, InvestBoundsAndDragLimits) {
  // A 40 x 26 scene; the invest camera sees 2 * 10 * 2 = 40 by 20, so with
  // size 6 it sees 24 x 12 and may move (16, 14).
  camera->SetInvestVirtualCameraBoundingShape2D(MakeBounds(30, 0, 40, 26));
  ExpectNear(camera->InvestSceneBoundsSize(), {40, 26, 0});
  rig->investCamera->SetOrthographicSize(6);
  camera->SetCameraType(2);
  // The third component of the visible size is the near clip distance. The scene size has 0 there,
  // which is why the allowance below carries it negated.
  ExpectNear(camera->InvestCameraBoundsSize(), {24, 12, rig->investCamera->Lens().nearClipPlane});
  ExpectNear(camera->InvestCanMovePoint(), {16, 14, -rig->investCamera->Lens().nearClipPlane});
  EXPECT_EQ(rig->confiner->BoundingShape2D()->GetSceneObject()->GetName(), "Bounds");

  rig->investLookAt->SetPosition({30, 0, 0});
  camera->TouchMoveMainCamera({100, 100, 1});
  // The allowance is applied on both sides of x = 30 and y = 0, giving x 14 to 46 and y -14 to 14.
  // Depth has no limit: it takes the drag's 1 and keeps it through the next drag.
  ExpectNear(rig->investLookAt->Position(), {46, 14, 1});
  camera->TouchMoveMainCamera({-1000, -1000, 0});
  ExpectNear(rig->investLookAt->Position(), {14, -14, 1});
}

TEST_F(CameraComponentTest, InvestDragWithAnAllowanceOfEightByThree) {
  rig->investCamera->SetOrthographicSize(5);  // sees 20 x 10
  camera->SetInvestVirtualCameraBoundingShape2D(MakeBounds(30, 0, 28, 13));
  camera->SetCameraType(2);
  // 28 - 20 leaves 8 and 13 - 10 leaves 3, so x stays within 22 to 38 and y within -3 to 3.
  ExpectNear(camera->InvestCanMovePoint(), {8, 3, -rig->investCamera->Lens().nearClipPlane});
  for (glm::vec3 d : {glm::vec3(50, 50, 0), glm::vec3(-50, -50, 0), glm::vec3(3, 1, 0)}) {
    camera->TouchMoveMainCamera(d);
    glm::vec3 p = rig->investLookAt->Position();
    EXPECT_GE(p.x, 22.0f);
    EXPECT_LE(p.x, 38.0f);
    EXPECT_GE(p.y, -3.0f);
    EXPECT_LE(p.y, 3.0f);
  }
}

TEST_F(CameraComponentTest, PinchInTheInvestViewRecomputesTheBounds) {
  camera->SetInvestVirtualCameraBoundingShape2D(MakeBounds(30, 0, 60, 30));
  camera->SetCameraType(2);
  ExpectNear(camera->InvestCameraBoundsSize(), {40, 20, rig->investCamera->Lens().nearClipPlane});
  camera->TouchScaleMainCamera(40);  // 10 -> 8
  ExpectNear(camera->InvestCameraBoundsSize(), {32, 16, rig->investCamera->Lens().nearClipPlane});
  // 60 - 32 = 28; before the pinch it was 60 - 40 = 20.
  EXPECT_NEAR(camera->InvestCanMovePoint().x, 28.0f, 1e-4f);
}

TEST_F(CameraComponentTest, WithoutBoundsTheInvestRangeIsInvertedButDefinite) {
  camera->SetCameraType(2);  // allowance is negative
  // The scene size is still zero, so the allowance is minus the 40 x 20 view. That puts the lower
  // x bound at 30 + 40 = 70 and the upper at 30 - 40 = -10.
  const glm::vec3 allowance = camera->InvestCanMovePoint();  // (-40, -20, ...)
  camera->TouchMoveMainCamera({5, 5, 0});
  glm::vec3 p = rig->investLookAt->Position();
  EXPECT_FLOAT_EQ(p.x, 30 - allowance.x);  // below the lower bound 70
  EXPECT_FLOAT_EQ(p.y, -allowance.y);
  // Upper bound for every value not below the lower bound.
  camera->TouchMoveMainCamera({0, 0, 0});
  p = rig->investLookAt->Position();
  EXPECT_FLOAT_EQ(p.x, 30 + allowance.x);
  EXPECT_FLOAT_EQ(p.y, allowance.y);
}

TEST_F(CameraComponentTest, SettersForScripts) {
  camera->SetMainCameraLockAtPostion(1, 2, 3);
  ExpectNear(rig->familyLookAt->Position(), {1, 2, 3});
  // One NaN coordinate rejects the whole position; y and z are not applied on their own.
  camera->SetMainCameraLockAtPostion(NAN, 2, 3);
  ExpectNear(rig->familyLookAt->Position(), {1, 2, 3});
  camera->SetInvestCameraLookAtPostion(4, 5, 6);
  ExpectNear(rig->investLookAt->Position(), {4, 5, 6});
  camera->ShowOrHideDLCBG(false);
  EXPECT_FALSE(rig->backdrop->ActiveSelf());
  camera->ShowOrHideDLCBG(true);
  EXPECT_TRUE(rig->backdrop->ActiveSelf());
  camera->SetMainCameraBackgroudColor(0.1f, 0.2f, 0.3f, 1);
  EXPECT_EQ(rig->mainCamera->BackgroundColor(), (engine::Color{0.1f, 0.2f, 0.3f, 1}));
  // A bounds object without a collider is refused; nothing changes.
  camera->SetInvestVirtualCameraBoundingShape2D(world.CreateObject("Empty")->GetTransform());
  ExpectNear(camera->InvestSceneBoundsSize(), {0, 0, 0});
}

TEST_F(CameraComponentTest, TheWorldCameraFollowsTheLiveView) {
  rig->familyLookAt->SetPosition({2, 3, 0});
  // The world camera is moved during a world step, so its position is checked only after one.
  world.Step(1.0 / 30);
  ExpectNear(rig->mainCamera->GetTransform()->Position(), {2, 3, -10});
  EXPECT_FLOAT_EQ(rig->mainCamera->OrthographicSize(), 10);
  camera->SetCameraType(2);
  camera->SetInvestCameraLookAtPostion(30, 0, 0);
  world.Step(1.0 / 30);
  // Only x and y follow the look-at point of the active view; the camera keeps its depth of -10.
  ExpectNear(rig->mainCamera->GetTransform()->Position(), {30, 0, -10});
}

}  // namespace
}  // namespace Brackenly
