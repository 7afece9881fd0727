// SpriteAdapter: a world sprite scaled to an orthographic camera's view by
// each fill model, re-adapted when the view changes, and left alone without
// the parts it needs.
#include <gtest/gtest.h>

#include <memory>

#include "engine/camera/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "game/ui/loaders/sprite_adapter.h"

namespace Brackenly::UI {
namespace {

using Fill = SpriteAdapter::EFillModel;

class SpriteAdapterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    camera = world.CreateObject("Camera")->AddComponent<engine::Camera>();
    camera->SetOrthographicSize(5.0f);  // 10 units high
    // A 200 x 100 texture (ratio 2) shown whole: 2 x 1 units at scale 1.
    auto texture = std::make_shared<engine::Texture2D>("Back", 200, 100, std::vector<std::uint8_t>(200 * 100 * 4));
    auto sprite = std::make_shared<engine::Sprite>("Back", texture, engine::Rect{0, 0, 200, 100});
    background = world.CreateObject("Background");
    background->AddComponent<engine::SpriteRenderer>()->SetSprite(sprite);
  }

  SpriteAdapter* AddAdapter(Fill model, SpriteAdapter::EUpdateType tick = SpriteAdapter::EUpdateType::UpdateOnStart) {
    auto* adapter = background->AddComponent<SpriteAdapter>();
    adapter->Model = model;
    adapter->TickType = tick;
    adapter->Viewport = engine::WeakFrom(camera);
    return adapter;
  }
  glm::vec3 Scale() const { return background->GetTransform()->LocalScale(); }

  engine::World world;
  engine::Camera* camera = nullptr;
  engine::SceneObject* background = nullptr;
};

TEST_F(SpriteAdapterTest, EachFillModelFitsItsAxisOnStart) {
  // View 10 high; width 5 (narrower than the sprite's ratio) or 40 (wider).
  struct Case {
    Fill model;
    float aspect;
    float initialScale;
    float scale;  // expected, on every axis
  };
  const Case cases[] = {
      {Fill::ShowAll, 0.5f, 1, 2.5f},     // width fits: 5 x 2.5, all visible
      {Fill::Full, 0.5f, 1, 10.0f},       // height fits: 20 x 10, view covered
      {Fill::WithHeight, 0.5f, 1, 10.0f},
      {Fill::WithWidth, 0.5f, 1, 2.5f},
      {Fill::ShowAll, 4.0f, 1, 10.0f},    // height fits: 20 x 10 inside 40 x 10
      {Fill::Full, 4.0f, 1, 20.0f},       // width fits: 40 x 20
      {Fill::WithHeight, 4.0f, 1, 10.0f},
      {Fill::WithWidth, 4.0f, 3, 20.0f},  // the factor applies to the scale it finds
      {Fill::ShowAll, 2.0f, 1, 10.0f},    // equal ratios: height, which also fills the width
      {Fill::Full, 2.0f, 1, 10.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "model " << static_cast<int>(c.model) << ", aspect " << c.aspect);
    background->GetTransform()->SetLocalScale(glm::vec3(c.initialScale));
    camera->SetAspect(c.aspect);
    SpriteAdapter* adapter = AddAdapter(c.model);
    world.Step(0.02);
    EXPECT_NEAR(Scale().x, c.scale, 1e-4f);
    EXPECT_NEAR(Scale().y, c.scale, 1e-4f);
    EXPECT_NEAR(Scale().z, c.scale, 1e-4f);
    EXPECT_FLOAT_EQ(adapter->ScreenRatio, c.aspect);
    EXPECT_FLOAT_EQ(adapter->CameraSize, 5.0f);
    world.DestroyImmediate(adapter);
  }
}

TEST_F(SpriteAdapterTest, AdaptsAgainOnlyWhenAskedAndTheViewChanged) {
  camera->SetAspect(0.5f);
  SpriteAdapter* adapter = AddAdapter(Fill::WithWidth, SpriteAdapter::EUpdateType::UpdateOnViewportChanged);
  world.Step(0.02);
  EXPECT_NEAR(Scale().x, 2.5f, 1e-4f);
  background->GetTransform()->SetLocalScale(glm::vec3(1.0f));  // unchanged view: left alone
  world.Step(0.02);
  EXPECT_FLOAT_EQ(Scale().x, 1.0f);
  camera->SetAspect(1.0f);  // 10 wide now
  world.Step(0.02);
  EXPECT_NEAR(Scale().x, 5.0f, 1e-4f);
  EXPECT_FLOAT_EQ(adapter->ScreenRatio, 1.0f);

  // The stored size is floored to two decimals and compared with the live
  // one, so 5.004 adapts every frame, each time to the same scale.
  camera->SetOrthographicSize(5.004f);
  world.Step(0.02);
  EXPECT_FLOAT_EQ(adapter->CameraSize, 5.0f);
  const float fitted = Scale().x;
  background->GetTransform()->SetLocalScale(glm::vec3(1.0f));
  world.Step(0.02);
  EXPECT_FLOAT_EQ(Scale().x, fitted);

  adapter->TickType = SpriteAdapter::EUpdateType::UpdateOnStart;
  camera->SetAspect(2.0f);
  world.Step(0.02);
  EXPECT_FLOAT_EQ(Scale().x, fitted);
}

TEST_F(SpriteAdapterTest, WithoutCameraRendererOrSpriteNothingChanges) {
  camera->SetAspect(0.5f);
  SpriteAdapter* noCamera = AddAdapter(Fill::ShowAll, SpriteAdapter::EUpdateType::UpdateOnViewportChanged);
  noCamera->Viewport.reset();
  world.Step(0.02);
  EXPECT_EQ(Scale(), glm::vec3(1.0f));
  EXPECT_FALSE(noCamera->Adapt());
  world.DestroyImmediate(noCamera);

  SpriteAdapter* adapter = AddAdapter(Fill::ShowAll, SpriteAdapter::EUpdateType::UpdateOnViewportChanged);
  world.Step(0.02);
  world.DestroyImmediate(camera->GetSceneObject());  // the camera goes away mid-game
  background->GetTransform()->SetLocalScale(glm::vec3(1.0f));
  world.Step(0.02);
  EXPECT_EQ(Scale(), glm::vec3(1.0f));
  EXPECT_FALSE(adapter->Adapt());

  auto* bare = world.CreateObject("Bare");
  auto* lonely = bare->AddComponent<SpriteAdapter>();  // no renderer on its object
  world.Step(0.02);
  EXPECT_FALSE(lonely->Adapt());
  EXPECT_EQ(bare->GetTransform()->LocalScale(), glm::vec3(1.0f));
}

}  // namespace
}  // namespace Brackenly::UI
