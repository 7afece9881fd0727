// Rect transforms: anchors, pivot, size delta and offsets.
#include <gtest/gtest.h>

#include "engine/scene/rect_transform.h"
#include "engine/scene/world.h"

namespace engine {
namespace {

// Compares each axis within 1e-4, since layout values pass through float products that need not be
// exact.
void ExpectVec(const glm::vec2& actual, const glm::vec2& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f);
  EXPECT_NEAR(actual.y, expected.y, 1e-4f);
}

class RectTest : public ::testing::Test {
 protected:
  World world;
  RectTransform* parent = nullptr;
  // TransformKind::Rect is what makes GetRectTransform usable on the new object. A null parent
  // makes a root, and the shared name "R" does no harm because the tests keep pointers.
  RectTransform* Make(RectTransform* under) {
    return world.CreateObject("R", under, TransformKind::Rect)->GetRectTransform();
  }
  void SetUp() override {
    parent = Make(nullptr);
    parent->SetSizeDelta({400, 200});  // root: no rect parent, size is the size delta
  }
};

TEST_F(RectTest, RootRectIsItsSizeAroundThePivot) {
  // A rect is measured from its own pivot. With the pivot at the centre the minimum is -0.5 * 400
  // = -200 and -0.5 * 200 = -100.
  EXPECT_EQ(parent->GetRect(), (Rect{-200, -100, 400, 200}));
  // Moving the pivot to the lower left corner shifts the rect's origin but leaves its size alone.
  parent->SetPivot({0, 0});
  EXPECT_EQ(parent->GetRect(), (Rect{0, 0, 400, 200}));
}

TEST_F(RectTest, StretchedChildFollowsParentAndOffsets) {
  RectTransform* child = Make(parent);
  // Anchors spread over the whole parent make the size the parent's size plus the size delta, so a
  // zero delta gives exactly 400 by 200.
  child->SetAnchorMin({0, 0});
  child->SetAnchorMax({1, 1});
  child->SetSizeDelta({0, 0});
  child->SetAnchoredPosition({0, 0});
  EXPECT_EQ(child->GetRect().Size(), glm::vec2(400, 200));

  // insets of 10 left/bottom and 20 right/top
  child->SetOffsetMin({10, 10});
  child->SetOffsetMax({-20, -20});
  ExpectVec(child->OffsetMin(), {10, 10});
  ExpectVec(child->OffsetMax(), {-20, -20});
  // The size delta is offset max minus offset min: -20 - 10 = -30 on each axis, which leaves 400 -
  // 30 = 370 and 200 - 30 = 170.
  ExpectVec(child->SizeDelta(), {-30, -30});
  // Offset min plus size delta times pivot: 10 + (-30 * 0.5) = -5.
  ExpectVec(child->AnchoredPosition(), {-5, -5});
  ExpectVec(child->GetRect().Size(), {370, 170});
  // the corners in the parent's space: parent rect is (-200,-100)..(200,100)
  glm::vec2 center(child->LocalPosition());
  // GetRect is relative to the pivot and LocalPosition places that pivot in the parent, so their
  // sum is a corner in parent space: -5 - 185 = -190.
  ExpectVec(center + child->GetRect().Min(), {-190, -90});
  ExpectVec(center + child->GetRect().Max(), {180, 80});

  // setting one offset keeps the other corner
  child->SetOffsetMin({0, 0});
  ExpectVec(child->OffsetMax(), {-20, -20});
  ExpectVec(glm::vec2(child->LocalPosition()) + child->GetRect().Max(), {180, 80});
}

TEST_F(RectTest, RelationsHoldForAnyPivotAndAnchors) {
  struct Case {
    glm::vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
  };
  // Covers point anchors, one stretched axis and two stretched axes. The last row differs on each
  // axis, so mixing up x and y would show.
  const Case cases[] = {
      {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 20}, {100, 50}},
      {{0, 1}, {0, 1}, {0, 1}, {15, -15}, {80, 40}},  // top-left corner
      {{0, 0}, {1, 0}, {0.5f, 0}, {0, 5}, {-40, 30}},  // bottom bar
      {{0.2f, 0.1f}, {0.7f, 0.9f}, {0.25f, 0.75f}, {3, -4}, {12, -8}},
  };
  for (const auto& c : cases) {
    RectTransform* r = Make(parent);
    r->SetAnchorMin(c.anchorMin);
    r->SetAnchorMax(c.anchorMax);
    r->SetPivot(c.pivot);
    r->SetAnchoredPosition(c.anchoredPosition);
    r->SetSizeDelta(c.sizeDelta);
    Rect p = parent->GetRect();
    // The bottom bar works out as 400 * 1 - 40 = 360 wide and 200 * 0 + 30 = 30 high.
    glm::vec2 size = p.Size() * (c.anchorMax - c.anchorMin) + c.sizeDelta;
    ExpectVec(r->GetRect().Size(), size);
    ExpectVec(r->GetRect().Min(), -c.pivot * size);
    // For the top-left row, offset min is (15, -15) - (80, 40) * (0, 1) = (15, -55) and offset max
    // is (15, -15) + (80, 40) * (1, 0) = (95, -15).
    ExpectVec(r->OffsetMin(), c.anchoredPosition - c.sizeDelta * c.pivot);
    ExpectVec(r->OffsetMax(), c.anchoredPosition + c.sizeDelta * (glm::vec2(1) - c.pivot));
    // corners relative to the anchors are the offsets
    glm::vec2 lowerLeftAnchor = p.Min() + p.Size() * c.anchorMin;
    glm::vec2 upperRightAnchor = p.Min() + p.Size() * c.anchorMax;
    glm::vec2 origin(r->LocalPosition());
    ExpectVec(origin + r->GetRect().Min() - lowerLeftAnchor, r->OffsetMin());
    ExpectVec(origin + r->GetRect().Max() - upperRightAnchor, r->OffsetMax());
    // setting the local position moves the anchored position the same way
    r->SetLocalPosition(r->LocalPosition() + glm::vec3(7, -3, 2));
    ExpectVec(r->AnchoredPosition(), c.anchoredPosition + glm::vec2(7, -3));
    // Depth takes no part in the anchor layout: it starts at 0 and keeps the 2 added above.
    EXPECT_FLOAT_EQ(r->LocalPosition().z, 2.0f);
    // Comes last because it replaces the size delta the checks above rely on. With anchors kept,
    // the bottom bar needs 33 - 400 = -367 in x to become 33 wide.
    r->SetSizeWithCurrentAnchors({33, 44});
    ExpectVec(r->GetRect().Size(), {33, 44});
  }
}

TEST_F(RectTest, ParentResizeMovesAnchoredChildren) {
  RectTransform* corner = Make(parent);
  corner->SetAnchorMin({1, 1});
  corner->SetAnchorMax({1, 1});
  corner->SetPivot({1, 1});
  // Anchor and pivot both at the upper right put the child's pivot on the parent's corner, (200,
  // 100).
  corner->SetAnchoredPosition({0, 0});
  EXPECT_EQ(glm::vec2(corner->LocalPosition()), glm::vec2(200, 100));
  // The parent now spans (-400, -300) to (400, 300), and the child must follow without a call of
  // its own.
  parent->SetSizeDelta({800, 600});
  EXPECT_EQ(glm::vec2(corner->LocalPosition()), glm::vec2(400, 300));
  // The parent is a root at the origin, so world and local positions agree.
  EXPECT_EQ(glm::vec2(corner->Position()), glm::vec2(400, 300));
}

}  // namespace
}  // namespace engine
