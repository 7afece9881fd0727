// Transforms: Euler conventions, world/local round trips, reparenting.
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "engine/core/exception.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

namespace engine {
namespace {

// The tolerance absorbs float error from trigonometry and matrix products.
void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float eps = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, eps);
  EXPECT_NEAR(actual.y, expected.y, eps);
  EXPECT_NEAR(actual.z, expected.z, eps);
}

// Same rotation when q and -q agree on their action.
void ExpectSameRotation(const glm::quat& a, const glm::quat& b) {
  // For unit quaternions the absolute dot product is the cosine of half the angle between the
  // rotations, so it reaches 1 for equal rotations whichever sign they carry.
  EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, 1e-4f);
}

TEST(Euler, AxesFollowTheLeftHandedYUpConvention) {
  struct Case {
    glm::vec3 euler;
    glm::vec3 input;
    glm::vec3 expected;
  };
  // Single-axis rows fix the sign of each angle, and the combined rows fix the order. In the last
  // row up rolls to left, pitch leaves left alone, and yaw turns left to forward, giving (0, 0,
  // 1).
  const Case cases[] = {
      {{0, 90, 0}, {0, 0, 1}, {1, 0, 0}},   // yaw turns forward to the right
      {{90, 0, 0}, {0, 0, 1}, {0, -1, 0}},  // pitch turns forward down
      {{0, 0, 90}, {1, 0, 0}, {0, 1, 0}},   // roll turns right to up
      // z first, then x, then y: roll right->up, pitch up->forward, yaw forward->right
      {{90, 90, 90}, {1, 0, 0}, {1, 0, 0}},
      {{90, 90, 90}, {0, 1, 0}, {0, 0, 1}},
  };
  for (const auto& c : cases) {
    ExpectNear(EulerToQuaternion(c.euler) * c.input, c.expected);
  }
}

TEST(Euler, QuaternionRoundTrip) {
  const glm::vec3 cases[] = {{10, 20, 30}, {350, 45, 270}, {0, 0, 0}, {89, 10, 5}, {300, 200, 100}};
  for (const auto& e : cases) {
    glm::quat q = EulerToQuaternion(e);
    glm::vec3 back = QuaternionToEuler(q);
    // Compares rotations, not angles, because different angle triples can describe the same
    // rotation.
    ExpectSameRotation(EulerToQuaternion(back), q);
    // Returned angles lie in [0, 360), so zero is allowed and 360 is not.
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(back[i], 0.0f);
      EXPECT_LT(back[i], 360.0f);
    }
  }
  ExpectNear(QuaternionToEuler(EulerToQuaternion({10, 20, 30})), {10, 20, 30});
  // Negative angles come back wrapped: -10 becomes 350.
  ExpectNear(QuaternionToEuler(EulerToQuaternion({-10, -20, -30})), {350, 340, 330});
  // gimbal lock keeps the rotation itself
  glm::quat locked = EulerToQuaternion({90, 30, 20});
  ExpectSameRotation(EulerToQuaternion(QuaternionToEuler(locked)), locked);
}

class TransformTest : public ::testing::Test {
 protected:
  World world;
  Transform* Make(const char* name, Transform* parent = nullptr) { return world.CreateObject(name, parent)->GetTransform(); }
};

TEST_F(TransformTest, WorldAndLocalRoundTrip) {
  Transform* parent = Make("P");
  parent->SetLocalPosition({10, 0, 0});
  parent->SetLocalEulerAngles({0, 90, 0});
  parent->SetLocalScale({2, 2, 2});
  Transform* child = Make("C", parent);
  // One unit forward doubles to 2 under the parent's scale, turns to the right under its yaw and
  // lands at 10 + 2 = 12 in x.
  child->SetLocalPosition({0, 0, 1});
  // parent's yaw maps local forward to world right, scaled by 2
  ExpectNear(child->Position(), {12, 0, 0});
  ExpectNear(parent->WorldToLocalPoint(child->Position()), {0, 0, 1});
  // Yaw leaves up alone, so only the scale and the parent's position act on this point.
  ExpectNear(parent->LocalToWorldPoint({0, 1, 0}), {10, 2, 0});
  // The child's own scale is still 1, so the value comes entirely from the parent.
  ExpectNear(child->LossyScale(), {2, 2, 2});

  // A world position is turned back into a local one: (5, 3, -1) minus the parent's position is
  // (-5, 3, -1), which unrotated and halved gives (0.5, 1.5, -2.5).
  child->SetPosition({5, 3, -1});
  ExpectNear(child->Position(), {5, 3, -1});
  ExpectNear(parent->LocalToWorldPoint(child->LocalPosition()), {5, 3, -1});

  child->SetRotation(EulerToQuaternion({0, 0, 45}));
  ExpectSameRotation(child->Rotation(), EulerToQuaternion({0, 0, 45}));
  // World rotation is the parent's times the local one, in that order; quaternion products don't
  // commute.
  ExpectSameRotation(parent->Rotation() * child->LocalRotation(), child->Rotation());
  ExpectNear(child->WorldToLocalDirection(child->LocalToWorldDirection({1, 2, 3})), {1, 2, 3});
  // Column 3 holds the translation, which must cancel out when a matrix meets its inverse.
  glm::mat4 identity = child->LocalToWorldMatrix() * child->WorldToLocalMatrix();
  EXPECT_TRUE(glm::all(glm::epsilonEqual(identity[3], glm::vec4(0, 0, 0, 1), 1e-4f)));
}

TEST_F(TransformTest, SetParentKeepsWorldOrLocalPlacement) {
  Transform* a = Make("A");
  a->SetLocalPosition({1, 2, 3});
  a->SetLocalEulerAngles({0, 0, 90});
  // The uneven scale and the roll make a's space differ clearly from world space, so confusing the
  // two would change the numbers below.
  a->SetLocalScale({2, 1, 1});
  Transform* b = Make("B");
  b->SetLocalPosition({5, 5, 5});
  b->SetLocalEulerAngles({0, 30, 0});

  // Passing true keeps the world placement, so b's local values have to be recomputed against a.
  b->SetParent(a, true);
  ExpectNear(b->Position(), {5, 5, 5});
  ExpectSameRotation(b->Rotation(), EulerToQuaternion({0, 30, 0}));
  EXPECT_EQ(b->GetParent(), a);
  EXPECT_EQ(a->ChildCount(), 1);
  // Gaining a parent takes b off the root list, leaving a alone.
  EXPECT_EQ(world.Roots().size(), 1u);

  // The local position under a was about (1.5, -4, 2), and b now sits there in the world instead
  // of at (5, 5, 5).
  b->SetParent(nullptr, false);  // local values become world values
  glm::vec3 local = b->LocalPosition();
  ExpectNear(b->Position(), local);
  EXPECT_EQ(world.Roots().size(), 2u);

  Transform* c = Make("C");
  c->SetLocalPosition({1, 0, 0});
  c->SetParent(a, false);
  ExpectNear(c->LocalPosition(), {1, 0, 0});
  // Local x is doubled and rolled to up, so c ends at (1, 2 + 2, 3) = (1, 4, 3).
  ExpectNear(c->Position(), a->LocalToWorldPoint({1, 0, 0}));
}

TEST_F(TransformTest, TreeEditsAndRefusedParents) {
  Transform* root = Make("Root");
  Transform* a = Make("A", root);
  Transform* b = Make("B", root);
  Transform* c = Make("C", root);
  EXPECT_EQ(b->GetSiblingIndex(), 1);
  // Children start in creation order A, B, C. This gives C, A, B, and moving A last then gives C,
  // B, A.
  c->SetAsFirstSibling();
  EXPECT_EQ(root->GetChild(0), c);
  a->SetAsLastSibling();
  EXPECT_EQ(root->GetChild(2), a);
  // Valid child indices run from 0 to 2 here; going past the end throws rather than returning
  // null.
  EXPECT_THROW(root->GetChild(3), EngineException);

  // Accepting either of these would close a loop in the parent chain.
  EXPECT_THROW(root->SetParent(a), EngineException);     // own child
  EXPECT_THROW(root->SetParent(root), EngineException);  // itself
  // A second world, because a parent must belong to the same world as its child.
  World other;
  Transform* stranger = other.CreateObject("S")->GetTransform();
  EXPECT_THROW(a->SetParent(stranger), EngineException);
  // A refused SetParent leaves the old link in place.
  EXPECT_EQ(a->GetParent(), root);
  EXPECT_TRUE(a->IsChildOf(root));
  EXPECT_FALSE(root->IsChildOf(a));
}

}  // namespace
}  // namespace engine
