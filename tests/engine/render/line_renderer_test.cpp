// World renderers: line points, widths and gradients, sorting layers, and
// per-renderer material copies.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/exception.h"
#include "engine/render/gradient.h"
#include "engine/render/line_renderer.h"
#include "engine/render/sorting_layers.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

namespace engine {
namespace {

// The colour and alpha keys blend separately. Outside the first and last key the nearest key's
// value holds, with no extrapolation.
TEST(GradientTest, EvaluatesKeysLinearlyAndHoldsTheEnds) {
  Gradient gradient;
  // The colour keys are passed with the later time first, so the gradient has to order them
  // itself. At 0.5 the blend is (0.5 - 0.2) / 0.6 = 0.5, half blue and half red. The single alpha
  // key of 0 applies at every time.
  gradient.SetKeys({{Color{1, 0, 0, 1}, 0.8f}, {Color{0, 0, 1, 1}, 0.2f}}, {{0.0f, 0.5f}});
  struct Case {
    float t;
    Color expected;
  } cases[] = {{-1.0f, {0, 0, 1, 0}}, {0.2f, {0, 0, 1, 0}}, {0.5f, {0.5f, 0, 0.5f, 0}}, {0.8f, {1, 0, 0, 0}},
               {2.0f, {1, 0, 0, 0}}};
  for (const Case& c : cases) {
    const Color got = gradient.Evaluate(c.t);
    EXPECT_NEAR(got.r, c.expected.r, 1e-5f) << "t " << c.t;
    EXPECT_NEAR(got.b, c.expected.b, 1e-5f) << "t " << c.t;
    EXPECT_NEAR(got.a, c.expected.a, 1e-5f) << "t " << c.t;
  }
  const Color mid = Gradient::TwoColors({0, 0, 0, 0}, {1, 1, 1, 1}).Evaluate(0.25f);
  EXPECT_NEAR(mid.g, 0.25f, 1e-5f);
  EXPECT_NEAR(mid.a, 0.25f, 1e-5f);
}

class RendererTest : public ::testing::Test {
 protected:
  // Sorting layers are static state shared by the whole process, so a layer added in one test
  // would still be there in the next without this reset.
  void TearDown() override { SortingLayers::ResetForTests(); }
  World world;
};

TEST_F(RendererTest, LinePointsWidthsAndSpaces) {
  auto* line = world.CreateObject("Line")->AddComponent<LineRenderer>();
  line->SetPositionCount(3);
  // Point 0 stays at the origin, so the two segments are 5 units (a 3-4-5 triangle) and 5 units
  // along z, 10 in total.
  line->SetPosition(1, {3, 4, 0});
  line->SetPosition(2, {3, 4, 5});
  EXPECT_FLOAT_EQ(line->Length(), 10.0f);
  // Valid indices run from 0 to count - 1, so with three points index 3 is the first one refused.
  EXPECT_THROW(line->SetPosition(3, {}), EngineException);
  EXPECT_THROW(line->SetPositionCount(-1), EngineException);
  line->SetStartWidth(1.0f);
  line->SetEndWidth(0.0f);
  // Width runs linearly along the line: 1 + (0 - 1) * 0.25 = 0.75.
  EXPECT_FLOAT_EQ(line->WidthAt(0.25f), 0.75f);
  // In local space the points go through the transform, so (3, 4, 0) under an object at x = 10
  // reads back as (13, 4, 0).
  line->SetUseWorldSpace(false);
  line->GetTransform()->SetPosition({10, 0, 0});
  EXPECT_EQ(line->GetWorldPosition(1), glm::vec3(13, 4, 0));
  // Shrinking drops points from the end and keeps the front ones, here the untouched origin.
  line->SetPositionCount(1);
  EXPECT_EQ(line->Positions(), std::vector<glm::vec3>{glm::vec3(0)});
}

TEST_F(RendererTest, LineTemplateFieldsCheckTheirPoints) {
  world.Types().Register<LineRenderer>();
  const ComponentTypeInfo* info = world.Types().Find("LineRenderer");
  ASSERT_NE(info, nullptr);
  auto* line = world.CreateObject("Line")->AddComponent<LineRenderer>();
  // Returns a copy of the descriptor. A fatal ASSERT cannot be used in a lambda that returns a
  // value, so a missing name is recorded as a failure and an empty descriptor is returned.
  auto field = [&](const char* name) {
    for (const auto& f : info->fields)
      if (f.name == name) return f;
    ADD_FAILURE() << name;
    return FieldDescriptor{};
  };
  // Points are stored as a flat list, three floats each, so six numbers make two points and the
  // last three become point 1.
  field("positions").set(*line, std::vector<float>{0, 0, 0, 1, 2, 3});
  EXPECT_EQ(line->GetPosition(1), glm::vec3(1, 2, 3));
  try {
    field("positions").set(*line, std::vector<float>{0, 0});
    ADD_FAILURE() << "two numbers are no point";
  } catch (const EngineException& e) {
    EXPECT_THAT(e.what(), testing::HasSubstr("Invalid 'positions' of 2 numbers"));
  }
  // Setting one end through its field must leave the other alone: alpha runs from 1 at the start
  // to 0 at the end, giving 0.5 halfway.
  field("endColor").set(*line, Color{0, 0, 0, 0});
  EXPECT_NEAR(line->ColorAt(0.5f).a, 0.5f, 1e-5f);
  EXPECT_NEAR(line->ColorAt(0.0f).r, 1.0f, 1e-5f) << "the start keeps its colour";
}

TEST_F(RendererTest, SortingLayersKeepIdsAndOrderValues) {
  EXPECT_EQ(SortingLayers::NameToID("Default"), 0);
  const int role = SortingLayers::NameToID("Role");
  ASSERT_GT(role, 0);
  const int top = SortingLayers::Add("Popup");
  // Adding an existing name is not an error and makes no second layer; it returns the id already
  // given out.
  EXPECT_EQ(SortingLayers::Add("Popup"), top);
  EXPECT_GT(SortingLayers::GetLayerValueFromID(top), SortingLayers::GetLayerValueFromID(role));
  EXPECT_EQ(SortingLayers::IDToName(top), "Popup");
  // Unknown names give -1 because 0 is already the id of Default.
  EXPECT_EQ(SortingLayers::NameToID("Nope"), -1);
  EXPECT_THROW(SortingLayers::Add(""), EngineException);

  auto* sprite = world.CreateObject("S")->AddComponent<SpriteRenderer>();
  EXPECT_EQ(sprite->SortingLayerID(), 0);
  sprite->SetSortingLayerName("Role");
  EXPECT_EQ(sprite->SortingLayerID(), role);
  // The layer was Role just before, so this shows that an unknown name resets to Default and does
  // not keep the previous layer.
  sprite->SetSortingLayerName("Gone");
  EXPECT_EQ(sprite->SortingLayerID(), 0) << "an unknown name draws on Default";
  sprite->SetSortingLayerID(top);
  EXPECT_EQ(sprite->SortingLayerName(), "Popup");
}

TEST_F(RendererTest, AMaterialCopyBelongsToOneRendererUntilHandedOn) {
  auto shared = std::make_shared<Material>("Card", "Custom/Card");
  shared->SetInt("_IsGrayScale", 0);
  auto* a = world.CreateObject("A")->AddComponent<SpriteRenderer>();
  auto* b = world.CreateObject("B")->AddComponent<SpriteRenderer>();
  auto* c = world.CreateObject("C")->AddComponent<SpriteRenderer>();
  a->SetMaterial(shared);
  b->SetMaterial(shared);
  // The first request copies the shared material and the renderer keeps that copy, so later
  // requests return the same pointer and edits stay off the other users.
  std::shared_ptr<Material> own = a->GetMaterialInstance();
  EXPECT_NE(own, shared);
  EXPECT_EQ(own->GetName(), "Card (Instance)");
  EXPECT_EQ(a->GetMaterialInstance(), own) << "made once";
  own->SetInt("_IsGrayScale", 1);
  EXPECT_EQ(shared->GetInt("_IsGrayScale"), 0);
  EXPECT_EQ(b->GetMaterial(), shared);
  // Handing the copy to another renderer makes it an ordinary shared material there: c sees the
  // edited value but owns no instance, while a still counts it as its own.
  c->SetMaterial(own);
  EXPECT_EQ(c->GetMaterial()->GetInt("_IsGrayScale"), 1);
  EXPECT_FALSE(c->HasMaterialInstance());
  EXPECT_TRUE(a->HasMaterialInstance());
  auto* bare = world.CreateObject("D")->AddComponent<SpriteRenderer>();
  EXPECT_EQ(bare->GetMaterialInstance()->Shader(), "Sprites/Default") << "no material: a default one is copied";
  auto* line = world.CreateObject("L")->AddComponent<LineRenderer>();
  line->SetMaterial(shared);
  EXPECT_NE(line->GetMaterialInstance(), shared);
}

}  // namespace
}  // namespace engine
