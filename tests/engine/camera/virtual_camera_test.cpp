// The virtual-camera rig: following with damping, choosing the live camera,
// driving the world camera, and the 2D polygon confiner.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/camera/camera.h"
#include "engine/camera/polygon_confiner2d.h"
#include "engine/camera/virtual_camera.h"
#include "engine/physics2d/polygon_collider2d.h"
#include "engine/platform/screen.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

namespace engine {
namespace {

// Steps a World and checks the rig at both ends: the corrected position in a virtual camera's
// state, and the transform and lens of the world camera that the brain drives. The virtual cameras
// share one look-at transform; tests move it, call Step, and only then read results. When several
// virtual cameras are active, priority decides which is live, then the latest activation.
// ConfinerTest adds a polygon and a confiner to the same rig and checks where the view centre is
// held.
void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float eps = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, eps);
  EXPECT_NEAR(actual.y, expected.y, eps);
  EXPECT_NEAR(actual.z, expected.z, eps);
}

class RigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetScreenSize(1000, 500);  // aspect 2
    SceneObject* camObject = world.CreateObject("MainCamera");
    camera = camObject->AddComponent<Camera>();
    // The brain sits on the same object as the Camera it drives.
    brain = camObject->AddComponent<CameraBrain>();
    lookAt = world.CreateObject("LookAt")->GetTransform();
    // Comes after lookAt is assigned, because MakeVirtualCamera passes that member on and would
    // otherwise hand over null.
    vcam = MakeVirtualCamera("Virtual", 10);
  }
  void TearDown() override { SetScreenSize(kDefaultScreenSize.width, kDefaultScreenSize.height); }

  VirtualCamera* MakeVirtualCamera(const char* name, int priority) {
    auto* v = world.CreateObject(name)->AddComponent<VirtualCamera>();
    v->SetPriority(priority);
    v->SetLookAt(lookAt);
    return v;
  }

  World world;
  Camera* camera = nullptr;
  CameraBrain* brain = nullptr;
  Transform* lookAt = nullptr;
  VirtualCamera* vcam = nullptr;
};

TEST_F(RigTest, FollowsTheLookAtAndDrivesTheCamera) {
  lookAt->SetPosition({3, 4, 0});
  vcam->SetOrthographicSize(7);
  world.Step(1.0 / 30);
  // The look-at is at z = 0, so the -10 comes from the default follow offset.
  ExpectNear(camera->GetTransform()->Position(), {3, 4, -10});
  EXPECT_FLOAT_EQ(camera->OrthographicSize(), 7);
  EXPECT_FLOAT_EQ(vcam->State().lens.aspect, 2.0f);
  EXPECT_EQ(brain->ActiveVirtualCamera(), vcam);
}

TEST_F(RigTest, DampingCoversAllButOnePercentInTheDampingTime) {
  vcam->SetDamping({1, 1, 0});
  world.Step(0.1);  // the first update jumps
  lookAt->SetPosition({10, 0, 0});
  // Damping is exponential: 0.01^(t / T) of the gap is left after time t, however t is cut into
  // steps. After 1 s, 10 * 0.01 = 0.1 is left, hence 9.9.
  for (int i = 0; i < 10; ++i) world.Step(0.1);
  EXPECT_NEAR(vcam->State().correctedPosition.x, 9.9f, 1e-3f);
  // Halfway in time is 90% of the way.
  lookAt->SetPosition({10, 100, 0});
  // Half the damping time leaves 0.01^0.5 = 0.1 of the gap: 100 - 10 = 90.
  for (int i = 0; i < 5; ++i) world.Step(0.1);
  EXPECT_NEAR(vcam->State().correctedPosition.y, 90.0f, 1e-2f);
}

TEST_F(RigTest, HighestPriorityThenLatestActivationIsLive) {
  // Equal priorities, so the camera created later, and therefore activated later, wins.
  VirtualCamera* other = MakeVirtualCamera("Other", 10);
  EXPECT_EQ(VirtualCamera::FindLive(world), other);
  other->GetSceneObject()->SetActive(false);
  EXPECT_EQ(VirtualCamera::FindLive(world), vcam);
  other->SetPriority(20);
  other->GetSceneObject()->SetActive(true);
  // Toggling makes vcam the latest activation, yet 20 still beats 10: activation only breaks ties.
  vcam->GetSceneObject()->SetActive(false);
  vcam->GetSceneObject()->SetActive(true);
  EXPECT_EQ(VirtualCamera::FindLive(world), other);
  other->GetSceneObject()->SetActive(false);
  vcam->GetSceneObject()->SetActive(false);
  EXPECT_EQ(VirtualCamera::FindLive(world), nullptr);
}

TEST_F(RigTest, BlendsBetweenCamerasOverTheBlendTime) {
  brain->SetBlendTime(1.0f);
  // Makes vcam live first, so that the switch below has a camera to blend from.
  world.Step(0.1);
  VirtualCamera* other = MakeVirtualCamera("Other", 20);
  other->SetFollowOffset({10, 0, -10});
  // The step that starts the blend already counts in full: 0.5 of 1 s gives 0.5 * 0.5 * (3 - 2 *
  // 0.5) = 0.5, halfway between x = 0 and x = 10.
  world.Step(0.5);
  EXPECT_TRUE(brain->IsBlending());
  EXPECT_NEAR(camera->GetTransform()->Position().x, 5.0f, 1e-3f);  // smoothstep(0.5) = 0.5
  // The total is now 1.1 s, past the blend time, so the position is exactly the new camera's.
  world.Step(0.6);
  EXPECT_FALSE(brain->IsBlending());
  EXPECT_NEAR(camera->GetTransform()->Position().x, 10.0f, 1e-3f);
}

class ConfinerTest : public RigTest {
 protected:
  void SetUp() override {
    // The base fixture must run first, since it creates the vcam that the confiner is attached to.
    RigTest::SetUp();
    // The shape has its own object, so a test can move it without moving the camera.
    shape = world.CreateObject("Bounds")->AddComponent<PolygonCollider2D>();
    shape->SetPoints({{-20, -10}, {20, -10}, {20, 10}, {-20, 10}});
    confiner = vcam->GetSceneObject()->AddComponent<PolygonConfiner2D>();
    confiner->SetBoundingShape2D(shape);
    vcam->SetOrthographicSize(5);  // view 20 x 10 at aspect 2
  }
  // Moves the look-at, runs one step and returns the confined position. State carries over between
  // calls, so the order of calls within a test matters.
  glm::vec3 At(glm::vec3 p) {
    lookAt->SetPosition(p);
    world.Step(0.1);
    return vcam->State().correctedPosition;
  }
  PolygonCollider2D* shape = nullptr;
  PolygonConfiner2D* confiner = nullptr;
};

TEST_F(ConfinerTest, KeepsTheViewInsideTheShape) {
  ExpectNear(At({0, 0, 0}), {0, 0, -10});
  // Half the view is 10 x 5, which leaves the centre -10..10 by -5..5 inside the 40 x 20 shape.
  // Here x = 100 stops at 20 - 10 = 10.
  ExpectNear(At({100, 0, 0}), {10, 0, -10});
  ExpectNear(At({-100, -100, 0}), {-10, -5, -10});
  // Only the axis that is out of range changes: x = 3 is kept.
  ExpectNear(At({3, 50, 0}), {3, 5, -10});
  ExpectNear(camera->GetTransform()->Position(), {3, 5, -10});
}

TEST_F(ConfinerTest, AViewWiderThanTheShapeIsCentred) {
  vcam->SetOrthographicSize(15);  // 60 x 30 > 40 x 20
  ExpectNear(At({7, -3, 0}), {0, 0, -10});
}

TEST_F(ConfinerTest, ConcaveOutlineKeepsTheCentreInside) {
  // An L shape; the view is small so only the centre matters much.
  shape->SetPoints({{0, 0}, {40, 0}, {40, 10}, {10, 10}, {10, 40}, {0, 40}});
  vcam->SetOrthographicSize(1);
  // (30, 30) lies in the notch of the L but inside its bounding box, so clamping to the box would
  // not pass.
  glm::vec3 p = At({30, 30, 0});
  EXPECT_TRUE(shape->OverlapPoint({p.x, p.y}));
}

TEST_F(ConfinerTest, CachedPathNeedsInvalidationAfterAMove) {
  // The first step fills the path cache while the shape is still at the origin.
  At({0, 0, 0});
  shape->GetTransform()->SetPosition({100, 0, 0});
  ExpectNear(At({100, 0, 0}), {10, 0, -10});  // still the old place
  confiner->InvalidatePathCache();
  // The shape now spans x from 80 to 120, so centres from 90 to 110 are allowed and 100 is left as
  // it is.
  ExpectNear(At({100, 0, 0}), {100, 0, -10});
}

TEST_F(ConfinerTest, UnusableShapesConfineNothingAndGiveNoNaN) {
  const std::vector<glm::vec2> bad[] = {
      {{0, 0}, {1, 0}},                    // two points
      {{0, 0}, {4, 4}, {4, 0}, {0, 2}},    // self-intersecting
      {{0, 0}, {1, 1}, {2, 2}},            // no area
  };
  for (const auto& points : bad) {
    shape->SetPoints(points);
    glm::vec3 p = At({55, -7, 0});
    // The look-at passes through unclamped, with just the follow offset added to z.
    ExpectNear(p, {55, -7, -10});
    EXPECT_NE(confiner->PathProblem(), "");
  }
}

TEST_F(ConfinerTest, NaNLookAtDoesNotReachTheCamera) {
  // Gives the rig a good position to hold when the next look-at is NaN.
  At({1, 1, 0});
  glm::vec3 p = At({NAN, 0, 0});
  EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
  ExpectNear(p, {1, 1, -10});
}

}  // namespace
}  // namespace engine
