// The investment scene: bounds handed to the camera, area clouds created,
// shown, faded, reset and cleared, their drift, and taps through the rig.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics2d/polygon_collider2d.h"
#include "engine/render/sprite_renderer.h"
#include "game/environment/invest_scene_controller.h"
#include "game/utility/math_utility.h"
#include "tests/game/input/input_fixture.h"

namespace Brackenly {
namespace {

using Environment::InvestSceneController;

// Builds a small investment scene under the camera rig and drives the controller by area id,
// reading the results back from the scene objects. The whole tree has to exist before Initialize,
// which takes the bounds from it. An area then goes through a fixed path:
// InitSceneAreaCloudsForAreaId makes its record and tweens, ShowCloudForAreaId starts the drift,
// and ClearCloudAlphaForAreaId drops the record and hides the object. Drift advances only while
// the world is stepped, so tests that step no frame see clouds where they were placed.
class InvestSceneTest : public ::testing::Test, public testing::InputFixture {
 protected:
  InvestSceneTest() {
    // A fixed seed makes draws from MathUtility repeat from run to run; the drift checks still use
    // ranges, not exact values.
    MathUtility::SetRandomSeed(7);
    scene = world.CreateObject("InvestScene");
    engine::SceneObject* bounds = world.CreateObject("Bounds", scene->GetTransform());
    bounds->GetTransform()->SetPosition({30, 0, 0});
    // The points are local to an object at x = 30, so the map spans 0 to 60 in x and -15 to 15 in
    // y. The pan test relies on those edges.
    bounds->AddComponent<engine::PolygonCollider2D>()->SetPoints({{-30, -15}, {30, -15}, {30, 15}, {-30, 15}});
    engine::SceneObject* group = world.CreateObject("CloudGroup", scene->GetTransform());
    for (int id : {1, 2}) {
      engine::SceneObject* area = world.CreateObject("Area_" + std::to_string(id), group->GetTransform());
      area->GetTransform()->SetPosition({10.0f * id, 5, 0});
      // Clouds are added first so that child indices 0 and 1 are the clouds, which CloudX and
      // CloudAlpha depend on.
      for (int c = 0; c < 2; ++c) {
        engine::SceneObject* cloud = world.CreateObject("Cloud", area->GetTransform());
        cloud->GetTransform()->SetLocalPosition({static_cast<float>(c), 0, 0});
        cloud->AddComponent<engine::SpriteRenderer>();
      }
      world.CreateObject("Label", area->GetTransform());  // neither cloud nor anchor
      // Only area 1 gets an anchor, which leaves area 2 to cover the answer for a missing one.
      if (id == 1) {
        world.CreateObject("StateUIRoot", area->GetTransform())->GetTransform()->SetLocalPosition({0, 2, 0});
      }
    }
    group->GetTransform()->GetChild(1)->GetSceneObject()->SetActive(false);  // Area_2 starts hidden
    controller = scene->AddComponent<InvestSceneController>();
    controller->Initialize();
  }

  // The result of Find is used at once, so the id must be 1 or 2. Hidden areas are found as well.
  engine::SceneObject* AreaObject(int id) {
    return scene->GetTransform()->Find("CloudGroup/Area_" + std::to_string(id))->GetSceneObject();
  }
  // Local x starts equal to the child index, so cloud 0 drifts from 0.
  float CloudX(int id, int index) {
    return AreaObject(id)->GetTransform()->GetChild(index)->LocalPosition().x;
  }
  float CloudAlpha(int id, int index) {
    return AreaObject(id)->GetTransform()->GetChild(index)->GetSceneObject()->GetComponent<engine::SpriteRenderer>()->GetColor().a;
  }

  engine::SceneObject* scene = nullptr;
  InvestSceneController* controller = nullptr;
};

TEST_F(InvestSceneTest, InitializeHandsTheBoundsToTheCamera) {
  EXPECT_EQ(rig->confiner->BoundingShape2D()->GetSceneObject()->GetName(), "Bounds");
  EXPECT_FLOAT_EQ(rig->component->InvestSceneBoundsSize().x, 60.0f);
  EXPECT_FLOAT_EQ(rig->component->InvestSceneBoundsSize().y, 30.0f);
}

TEST_F(InvestSceneTest, AreasKeepTheirStateAndDoNotDriftUntilShown) {
  EXPECT_TRUE(controller->InitSceneAreaCloudsForAreaId(1));
  EXPECT_TRUE(controller->InitSceneAreaCloudsForAreaId(2));
  auto* first = controller->FindArea(1);
  EXPECT_TRUE(controller->InitSceneAreaCloudsForAreaId(1));
  // Comparing pointers shows that a second call keeps the record instead of replacing it with an
  // equal one.
  EXPECT_EQ(controller->FindArea(1), first);  // the first record stays
  EXPECT_EQ(first->Clouds().size(), 2u);
  EXPECT_EQ(first->Tweens().size(), 2u);
  EXPECT_TRUE(AreaObject(1)->ActiveSelf());
  EXPECT_FALSE(AreaObject(2)->ActiveSelf());
  // Each drift distance must be a whole number of tenths from 0.1 to 0.4. For 0.3, k * 10 rounds
  // to 3 and the difference is about 0; the tolerance absorbs float error.
  for (const auto& tween : first->Tweens()) {
    float k = tween->ToX() - tween->FromX();
    EXPECT_TRUE(std::fabs(k - std::round(k * 10) / 10) < 1e-5f && k >= 0.1f - 1e-5f && k <= 0.4f + 1e-5f) << k;
    // 100 / 14 is about 7.14 s and 200 / 14 about 14.29 s.
    EXPECT_GE(tween->Duration(), 100.0f / 14 - 1e-4f);
    EXPECT_LT(tween->Duration(), 200.0f / 14);
  }
  // Three seconds pass without movement because the area was built but not shown.
  world.RunFrames(30, 0.1);
  EXPECT_FLOAT_EQ(CloudX(1, 0), 0.0f);
  controller->ShowCloudForAreaId(1);
  // One second is well below the shortest duration of 7.14 s, so the cloud is still on its first
  // run towards ToX.
  world.RunFrames(10, 0.1);
  EXPECT_GT(CloudX(1, 0), 0.0f);
  EXPECT_LE(CloudX(1, 0), first->Tweens()[0]->ToX() + 1e-5f);
  EXPECT_FALSE(controller->InitSceneAreaCloudsForAreaId(9));  // no such area object
}

TEST_F(InvestSceneTest, AlphaResetAndClear) {
  controller->InitSceneAreaCloudsForAreaId(1);
  controller->ResetCloudForAreaId(1);  // never set: nothing
  EXPECT_FLOAT_EQ(CloudAlpha(1, 0), 1.0f);
  controller->SetCloudAlphaForAreaId(1, 0.3f);
  EXPECT_FLOAT_EQ(CloudAlpha(1, 1), 0.3f);
  controller->ResetCloudForAreaId(1);
  EXPECT_FLOAT_EQ(CloudAlpha(1, 1), 1.0f);
  // The position is in world space: the area at (10, 5) plus the anchor's local (0, 2).
  auto [x, y, z] = controller->GetCloudStateUIRootPositionForAreaId(1);
  EXPECT_FLOAT_EQ(x, 10.0f);
  EXPECT_FLOAT_EQ(y, 7.0f);
  EXPECT_FLOAT_EQ(z, 0.0f);

  controller->ClearCloudAlphaForAreaId(1);
  EXPECT_EQ(controller->FindArea(1), nullptr);
  EXPECT_FALSE(AreaObject(1)->ActiveSelf());
  // With the record gone these calls do nothing: the object stays hidden and its alpha stays 1
  // instead of 0.5.
  controller->ShowCloudForAreaId(1);
  controller->SetCloudAlphaForAreaId(1, 0.5f);
  EXPECT_FALSE(AreaObject(1)->ActiveSelf());
  EXPECT_FLOAT_EQ(CloudAlpha(1, 0), 1.0f);
  EXPECT_EQ(controller->GetCloudStateUIRootForAreaId(1), nullptr);
  // Built again from the now inactive object.
  EXPECT_TRUE(controller->InitSceneAreaCloudsForAreaId(1));
  // Building a record again does not activate the object; that is left to ShowCloudForAreaId.
  EXPECT_FALSE(AreaObject(1)->ActiveSelf());
  // An area without an anchor answers zeros.
  controller->InitSceneAreaCloudsForAreaId(2);
  EXPECT_EQ(controller->GetCloudStateUIRootForAreaId(2), nullptr);
  // Area 2 stands at (20, 5), so zeros also show that its own position is not used as a fallback.
  EXPECT_EQ(controller->GetCloudStateUIRootPositionForAreaId(2), std::make_tuple(0.0f, 0.0f, 0.0f));
}

TEST_F(InvestSceneTest, DisablingTheSceneResumesOnlyShownAreas) {
  controller->InitSceneAreaCloudsForAreaId(1);
  controller->InitSceneAreaCloudsForAreaId(2);
  controller->ShowCloudForAreaId(1);
  controller->HideCloudForAreaId(2);
  controller->SetEnabled(false);
  EXPECT_FALSE(controller->FindArea(1)->Tweens()[0]->IsPlaying());
  float before = CloudX(1, 0);
  world.RunFrames(5, 0.1);
  EXPECT_FLOAT_EQ(CloudX(1, 0), before);
  controller->SetEnabled(true);
  EXPECT_TRUE(controller->FindArea(1)->Tweens()[0]->IsPlaying());
  // Enabling the scene must not start an area that was hidden before the pause.
  EXPECT_FALSE(controller->FindArea(2)->Tweens()[0]->IsPlaying());
  world.RunFrames(5, 0.1);
  EXPECT_NE(CloudX(1, 0), before);
  EXPECT_FLOAT_EQ(CloudX(2, 0), 0.0f);
}

TEST_F(InvestSceneTest, DestroyingTheControllerClearsEveryArea) {
  controller->InitSceneAreaCloudsForAreaId(1);
  controller->ShowCloudForAreaId(1);
  // The controller pointer dangles from here on; the area is reached through the scene object,
  // which survives.
  world.DestroyImmediate(controller);
  EXPECT_FALSE(AreaObject(1)->ActiveSelf());
}

TEST_F(InvestSceneTest, RecordedPanInTheInvestViewStaysInsideTheMap) {
  // The investment view sees 20 x 11.25 (size 10 at 1080 x 1920 is 11.25 x 20):
  // the confiner keeps the view inside the 60 x 30 map.
  rig->component->SetCameraType(2);
  input->SetInputDetectionActive(true);
  // Zero margins open the whole screen to drags. The call is still needed, since the rectangle is
  // empty until it is made.
  input->SetLimitingTouchInfo(0, 0, 0, 0);
  std::string script = "1 touch down 0 100 900\n";
  // The finger moves 30 px a frame, from 160 in frame 2 to 1870 in frame 59, which is far enough
  // to reach the clamp.
  for (int f = 2; f < 60; ++f) script += std::to_string(f) + " touch move 0 " + std::to_string(100 + 30 * f) + " 900\n";
  script += "60 touch up 0\n";
  Play(script, 62, 1.0 / 10);
  glm::vec3 lookAt = rig->investLookAt->Position();
  glm::vec3 view = rig->mainCamera->GetTransform()->Position();
  // Orthographic size is half the view's height, and times the aspect it is half the width: 10
  // gives 5.625 by 10.
  glm::vec2 half{rig->investCamera->OrthographicSize() * rig->investCamera->State().lens.aspect,
                 rig->investCamera->OrthographicSize()};
  EXPECT_TRUE(std::isfinite(view.x) && std::isfinite(view.y));
  // The finger moved right: the look-at went left, to its clamp.
  EXPECT_FLOAT_EQ(lookAt.x, 30.0f - rig->component->InvestCanMovePoint().x);
  EXPECT_GE(view.x - half.x, 0.0f - 1e-3f);  // the map's left edge
  EXPECT_LE(view.y + half.y, 15.0f + 1e-3f);
}

}  // namespace
}  // namespace Brackenly
