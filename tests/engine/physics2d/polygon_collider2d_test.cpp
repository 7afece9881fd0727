// 2D polygons: validity, containment, closest points, collider world bounds.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/exception.h"
#include "engine/physics2d/polygon2d.h"
#include "engine/physics2d/polygon_collider2d.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

namespace engine {
namespace {

using Points = std::vector<glm::vec2>;

// Checks the polygon helpers on plain point lists, then the collider that places such a list in
// the world. PolygonProblem describes why an outline is unusable and gives an empty text for a
// good one; containment and closest-point queries work on the same points. The collider applies
// its offset and the object's transform before it answers, and keeps an unusable outline without
// throwing.
TEST(Polygon2D, ProblemsNameWhatIsWrong) {
  struct Case {
    Points points;
    const char* expected;  // substring, "" for a usable polygon
  };
  // The bow tie is lopsided on purpose: its signed area is -4, not zero, so only the crossing of
  // edges (0,0)-(4,4) and (4,0)-(0,2) can reject it. The three points on a line have the right
  // count but enclose nothing.
  const Case cases[] = {
      {{}, "0 point(s)"},
      {{{0, 0}, {1, 0}}, "2 point(s)"},
      {{{0, 0}, {1, 0}, {2, 0}}, "no area"},
      {{{0, 0}, {4, 4}, {4, 0}, {0, 2}}, "cross"},  // a bow tie
      {{{0, 0}, {NAN, 0}, {1, 1}}, "not a finite"},
      {{{0, 0}, {4, 0}, {4, 4}, {0, 4}}, ""},
      {{{0, 0}, {4, 0}, {4, 4}, {2, 1}, {0, 4}}, ""},  // concave is fine
  };
  for (const auto& c : cases) {
    std::string problem = PolygonProblem(c.points);
    // Usable outlines need an exact comparison, because searching for an empty text succeeds in
    // any string.
    if (*c.expected == '\0') {
      EXPECT_EQ(problem, "") << "points: " << c.points.size();
    } else {
      EXPECT_NE(problem.find(c.expected), std::string::npos) << problem;
    }
  }
}

TEST(Polygon2D, ContainsAndClosestPoint) {
  const Points square{{0, 0}, {4, 0}, {4, 4}, {0, 4}};
  EXPECT_TRUE(PolygonContains(square, {2, 2}));
  EXPECT_TRUE(PolygonContains(square, {4, 2}));  // on the outline
  EXPECT_FALSE(PolygonContains(square, {5, 2}));
  const Points notch{{0, 0}, {4, 0}, {4, 4}, {2, 1}, {0, 4}};
  // At x = 2 the outline dips to y = 1, so (2, 3) is outside although it lies within the bounding
  // box.
  EXPECT_FALSE(PolygonContains(notch, {2, 3}));
  glm::vec2 c = ClosestPointOnOutline(square, {6, 2});
  EXPECT_FLOAT_EQ(c.x, 4);
  EXPECT_FLOAT_EQ(c.y, 2);
  // Outside a corner both coordinates clamp, so the nearest point is the corner itself.
  c = ClosestPointOnOutline(square, {-1, -1});
  EXPECT_FLOAT_EQ(c.x, 0);
  EXPECT_FLOAT_EQ(c.y, 0);
}

TEST(PolygonCollider2D, WorldBoundsFollowTheTransform) {
  World world;
  SceneObject* object = world.CreateObject("Bounds");
  auto* collider = object->AddComponent<PolygonCollider2D>();
  collider->SetPoints({{-10, -4}, {10, -4}, {10, 4}, {-10, 4}});
  object->GetTransform()->SetPosition({30, 1, 2});
  object->GetTransform()->SetLocalScale({2, 1, 1});
  Bounds b = collider->GetBounds();
  EXPECT_FLOAT_EQ(b.center.x, 30);
  EXPECT_FLOAT_EQ(b.center.y, 1);
  EXPECT_FLOAT_EQ(b.center.z, 2);
  // Half the width is 10 and the x scale is 2, giving 20; y is not scaled and stays 4.
  EXPECT_FLOAT_EQ(b.Extents().x, 20);
  EXPECT_FLOAT_EQ(b.Extents().y, 4);
  EXPECT_FLOAT_EQ(b.size.z, 0);
  // Undoing the transform gives (49 - 30) / 2 = 9.5 and 4 - 1 = 3, inside the local 10 by 4 half
  // size. For x = 51 it is 10.5, just outside.
  EXPECT_TRUE(collider->OverlapPoint({49, 4}));
  EXPECT_FALSE(collider->OverlapPoint({51, 0}));
  collider->SetOffset({1, 0});
  // The offset is in local units and scales with the object: 30 + 1 * 2 = 32.
  EXPECT_FLOAT_EQ(collider->GetBounds().center.x, 32);
}

TEST(PolygonCollider2D, TemplatePointsArePairs) {
  World world;
  auto* collider = world.CreateObject("Shape")->AddComponent<PolygonCollider2D>();
  const ComponentTypeInfo info = PolygonCollider2D::TypeInfo();
  const FieldDescriptor* points = info.FindField("points");
  ASSERT_NE(points, nullptr);
  // Templates store points as a flat list x, y, x, y, so six floats make three points, the last
  // being (2, 3). An odd count leaves half a point and is refused.
  points->set(*collider, std::vector<float>{0, 0, 2, 0, 2, 3});
  ASSERT_EQ(collider->Points().size(), 3u);
  EXPECT_FLOAT_EQ(collider->Points()[2].y, 3);
  EXPECT_EQ(std::get<std::vector<float>>(points->get(*collider)).size(), 6u);
  EXPECT_THROW(points->set(*collider, std::vector<float>{0, 0, 1}), EngineException);
  // An unusable outline overlaps nothing.
  collider->SetPoints({{0, 0}, {1, 1}});
  // The tested point lies on the line between the two points, yet it does not count as touching
  // the outline.
  EXPECT_FALSE(collider->OverlapPoint({0.5f, 0.5f}));
  EXPECT_NE(collider->Problem(), "");
}

}  // namespace
}  // namespace engine
