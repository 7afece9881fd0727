// Cameras: conversions between world, viewport and screen, aspect, culling.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/camera/camera.h"
#include "engine/core/exception.h"
#include "engine/platform/screen.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

namespace engine {
namespace {

// Runs a real Camera in a World and checks points converted between screen, viewport and world,
// and rays cast from either. The fixture places the camera at z = -10 looking along +z, so a
// screen depth of 10 lands on the world plane z = 0. The screen size is shared state outside the
// world: SetUp sets it, and TearDown restores the default for later tests. The last tests cover
// layer masks, setters that throw, and fields written past those setters, where finite results
// matter rather than exact ones.
void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float eps = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, eps);
  EXPECT_NEAR(actual.y, expected.y, eps);
  EXPECT_NEAR(actual.z, expected.z, eps);
}

bool AllFinite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

class CameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A portrait screen, so that swapped width and height show up: the aspect is 0.5625, not 1.
    SetScreenSize(1080, 1920);
    camera = world.CreateObject("Camera")->AddComponent<Camera>();
    camera->GetTransform()->SetPosition({0, 0, -10});
  }
  void TearDown() override { SetScreenSize(kDefaultScreenSize.width, kDefaultScreenSize.height); }

  // The world holds the object that carries the camera; the pointer below is borrowed and must not
  // be deleted.
  World world;
  Camera* camera = nullptr;
};

TEST_F(CameraTest, OrthographicScreenCornersAndCentre) {
  // Size 5 on a 1080x1920 screen: 10 units high, 5.625 wide.
  struct Case {
    glm::vec3 screen;
    glm::vec3 world;
  };
  // Screen z is the distance from the camera, so depth 3 gives world z = -10 + 3 = -7. The half
  // width is 5 * 1080 / 1920 = 2.8125.
  const Case cases[] = {
      {{540, 960, 10}, {0, 0, 0}},
      {{0, 0, 10}, {-2.8125f, -5, 0}},
      {{1080, 1920, 10}, {2.8125f, 5, 0}},
      {{1080, 960, 3}, {2.8125f, 0, -7}},
  };
  // Each row is checked in both directions against fixed numbers, as a plain round trip would hide
  // two errors that cancel out.
  for (const auto& c : cases) {
    ExpectNear(camera->ScreenToWorldPoint(c.screen), c.world);
    ExpectNear(camera->WorldToScreenPoint(c.world), c.screen);
  }
  EXPECT_NEAR(camera->Aspect(), 1080.0f / 1920.0f, 1e-6f);
}

TEST_F(CameraTest, FollowsTheCameraPlacementAndRotation) {
  camera->GetTransform()->SetPosition({3, 4, -10});
  camera->SetOrthographicSize(10);
  ExpectNear(camera->ScreenToWorldPoint({540, 960, 10}), {3, 4, 0});
  // The top edge is one orthographic size above the centre: 4 + 10 = 14.
  ExpectNear(camera->ScreenToWorldPoint({540, 1920, 10}), {3, 14, 0});
  // Rolled 90 degrees: the screen's up is the world's -x.
  camera->GetTransform()->SetEulerAngles({0, 0, 90});
  // The same 10 units now point along -x: 3 - 10 = -7, while y stays 4.
  ExpectNear(camera->ScreenToWorldPoint({540, 1920, 10}), {-7, 4, 0});
  ExpectNear(camera->WorldToScreenPoint({-7, 4, 0}), {540, 1920, 10});
}

TEST_F(CameraTest, ViewportRectPlacesThePixels) {
  camera->SetViewportRect({0.5f, 0.0f, 0.5f, 0.5f});
  glm::vec4 px = camera->PixelRect();
  EXPECT_FLOAT_EQ(px.x, 540);
  EXPECT_FLOAT_EQ(px.z, 540);
  EXPECT_FLOAT_EQ(px.w, 960);
  EXPECT_NEAR(camera->Aspect(), 540.0f / 960.0f, 1e-6f);
  // The rect's centre is the camera's axis.
  ExpectNear(camera->ScreenToWorldPoint({810, 480, 10}), {0, 0, 0});
  // Viewport coordinates are relative to the rect, not the screen: pixel (540, 0) is its
  // lower-left corner, and (1, 1) maps to (540 + 540, 0 + 960).
  ExpectNear(camera->ScreenToViewportPoint({540, 0, 0}), {0, 0, 0});
  ExpectNear(camera->ViewportToScreenPoint({1, 1, 0}), {1080, 960, 0});
}

TEST_F(CameraTest, AspectFollowsTheScreenUntilSet) {
  SetScreenSize(1920, 1080);
  EXPECT_NEAR(camera->Aspect(), 1920.0f / 1080.0f, 1e-6f);
  camera->SetAspect(2.0f);
  // With half height 5 and aspect 2, the right edge lies 10 units from the axis.
  ExpectNear(camera->ViewportToWorldPoint({1, 0.5f, 10}), {10, 0, 0});
  camera->ResetAspect();
  EXPECT_NEAR(camera->Aspect(), 1920.0f / 1080.0f, 1e-6f);
}

TEST_F(CameraTest, PerspectiveRoundTripAndRays) {
  camera->SetOrthographic(false);
  camera->SetFieldOfView(90.0f);
  camera->SetAspect(1.0f);
  // 90 degrees: at distance 10 the view is 20 units high.
  ExpectNear(camera->ViewportToWorldPoint({1, 1, 10}), {10, 10, 0});
  ExpectNear(camera->WorldToViewportPoint({10, 10, 0}), {1, 1, 10});
  // The direction has unit length, so t below is a distance along the slanted ray, not a depth.
  Ray ray = camera->ViewportPointToRay({1, 1});
  EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
  // The ray reaches the corner point on the z = 0 plane.
  float t = (0.0f - ray.origin.z) / ray.direction.z;
  ExpectNear(ray.GetPoint(t), {10, 10, 0});
  // A point in the camera's own plane gives finite values.
  EXPECT_TRUE(AllFinite(camera->WorldToScreenPoint({1, 1, -10})));
}

TEST_F(CameraTest, OrthographicRayStartsAtTheNearPlaneAndLooksForward) {
  Ray ray = camera->ScreenPointToRay({1080, 1920});
  // Orthographic rays are parallel: the pixel moves the origin and leaves the direction alone.
  ExpectNear(ray.origin, {2.8125f, 5, -10 + camera->NearClipPlane()});
  ExpectNear(ray.direction, {0, 0, 1});
}

TEST_F(CameraTest, CullingByLayer) {
  EXPECT_TRUE(camera->DrawsLayer(0));
  EXPECT_TRUE(camera->DrawsLayer(31));
  // The unsigned literal matters for bit 31, which does not fit a signed 32-bit int.
  camera->SetCullingMask((1u << 5) | (1u << 31));
  EXPECT_FALSE(camera->DrawsLayer(0));
  EXPECT_TRUE(camera->DrawsLayer(5));
  EXPECT_TRUE(camera->DrawsLayer(31));
  // The mask has bits 0 to 31. Shifting by 32 or -1 is undefined in C++, so such layers have to be
  // answered without a shift.
  EXPECT_FALSE(camera->DrawsLayer(32));
  EXPECT_FALSE(camera->DrawsLayer(-1));
}

TEST_F(CameraTest, RefusesBadSettings) {
  EXPECT_THROW(camera->SetOrthographicSize(0.0f), EngineException);
  // NaN compares false with everything, so a check for "size <= 0" alone would let it in.
  EXPECT_THROW(camera->SetOrthographicSize(NAN), EngineException);
  EXPECT_THROW(camera->SetFieldOfView(180.0f), EngineException);
  EXPECT_THROW(camera->SetClipPlanes(5.0f, 1.0f), EngineException);
  EXPECT_THROW(camera->SetAspect(-1.0f), EngineException);
  EXPECT_THROW(camera->SetViewportRect({0, 0, 0, 1}), EngineException);
  // A refused value leaves the old one in place: the size is still the default 5 after two
  // throwing calls.
  EXPECT_FLOAT_EQ(camera->OrthographicSize(), 5.0f);
}

TEST_F(CameraTest, TemplateValuesOutOfRangeStillGiveFinitePoints) {
  // Fields written straight by a template bypass the setters' checks.
  const ComponentTypeInfo info = Camera::TypeInfo();
  // An orthographic projection divides by the size, so a raw 0 would give infinities unless the
  // conversion guards against it.
  info.FindField("orthographicSize")->set(*camera, 0.0f);
  info.FindField("aspect")->set(*camera, -3.0f);
  EXPECT_TRUE(AllFinite(camera->ScreenToWorldPoint({10, 10, 10})));
  EXPECT_TRUE(AllFinite(camera->WorldToScreenPoint({10, 10, 0})));
}

}  // namespace
}  // namespace engine
