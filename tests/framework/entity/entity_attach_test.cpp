// Attaching entities to each other: hooks, transforms, refusals, hiding a
// parent with its children.
#include "tests/framework/entity/entity_test_fixture.h"

namespace framework::test {
namespace {

using ::testing::HasSubstr;

// Starts every test with two shown entities in different groups: 1 in "Role" as the parent and 2
// in "Line" as the child. They are not attached yet.
class EntityAttachTest : public EntityFixture {
 protected:
  void SetUp() override {
    EntityFixture::SetUp();
    Boot();
    m_Parent = ShowNow(1, kCard, "Role");
    m_Child = ShowNow(2, kCard, "Line");
    ASSERT_TRUE(m_Parent && m_Child);
    // The two stand apart, so a child that jumped to its parent on attaching would be noticed.
    m_Parent->CachedTransform()->SetPosition({10, 0, 0});
    m_Child->CachedTransform()->SetPosition({0, 0, 5});
    // Drops the hooks logged while showing the two entities, so a test sees only what it triggers
    // itself.
    HookLog().clear();
  }

  // Compares with a small tolerance, since positions recomputed through a parent's transform can
  // pick up rounding errors.
  void ExpectVec(const glm::vec3& actual, const glm::vec3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4);
    EXPECT_NEAR(actual.y, expected.y, 1e-4);
    EXPECT_NEAR(actual.z, expected.z, 1e-4);
  }

  Entity* m_Parent = nullptr;
  Entity* m_Child = nullptr;
};

TEST_F(EntityAttachTest, AttachMovesTheChildUnderTheParentSlotKeepingItsPlace) {
  Entities()->AttachEntity(2, 1, "Slot", std::string("glue"));
  engine::Transform* slot = m_Parent->CachedTransform()->Find("Slot");
  EXPECT_EQ(m_Child->CachedTransform()->GetParent(), slot);
  // Attaching changes the local transform, not the place in the world: the child stays at (0, 0,
  // 5) although its parent is at x = 10.
  ExpectVec(m_Child->CachedTransform()->Position(), {0, 0, 5});
  EXPECT_EQ(Entities()->GetParentEntity(2), m_Parent);
  EXPECT_EQ(Entities()->GetChildEntities(1), std::vector<Entity*>{m_Child});
  // The child's hook runs before the parent's, and both get the same user data. Detaching below
  // keeps that order.
  EXPECT_EQ(HookLog(), (std::vector<std::string>{"OnAttachTo ProbeEntity 2 parent 1 at Slot glue",
                                                 "OnAttached ProbeEntity 1 child 2 at Slot glue"}));
  // The child follows its parent now.
  m_Parent->CachedTransform()->SetPosition({20, 0, 0});
  // The parent moved by 10 along x, so the child moves from x = 0 to x = 10 and keeps its z.
  ExpectVec(m_Child->CachedTransform()->Position(), {10, 0, 5});

  HookLog().clear();
  Entities()->DetachEntity(2, std::string("free"));
  // A detached child returns to the root of its own group, "Line", not to the group of its former
  // parent.
  EXPECT_EQ(m_Child->CachedTransform()->GetParent(), Entities()->GetEntityGroup("Line")->Root()->GetTransform());
  ExpectVec(m_Child->CachedTransform()->Position(), {10, 0, 5});
  EXPECT_EQ(Entities()->GetParentEntity(2), nullptr);
  EXPECT_TRUE(Entities()->GetChildEntities(1).empty());
  EXPECT_EQ(HookLog(), (std::vector<std::string>{"OnDetachFrom ProbeEntity 2 parent 1 free",
                                                 "OnDetached ProbeEntity 1 child 2 free"}));
  // Detaching an entity without a parent does nothing.
  Entities()->DetachEntity(2);
  // Still the two entries from the first detach.
  EXPECT_EQ(HookLog().size(), 2U);
}

TEST_F(EntityAttachTest, ReattachingDetachesFromTheOldParentFirst) {
  Entity* other = ShowNow(3, kPlain, "Role");
  ASSERT_NE(other, nullptr);
  Entities()->AttachEntity(2, 1);
  HookLog().clear();
  Entities()->AttachEntity(*m_Child, *other);
  // The old link is fully undone, with both detach hooks, before the new one is made. No path was
  // given, so the child hangs on the parent's own transform, and the log shows that object's name.
  // The trailing "-" appears because no user data was passed.
  EXPECT_EQ(HookLog(), (std::vector<std::string>{
                           "OnDetachFrom ProbeEntity 2 parent 1 -", "OnDetached ProbeEntity 1 child 2 -",
                           "OnAttachTo ProbeEntity 2 parent 3 at Plain(Clone) -",
                           "OnAttached ProbeEntity 3 child 2 at Plain(Clone) -"}));
  EXPECT_EQ(Entities()->GetParentEntity(2), other);
  EXPECT_TRUE(Entities()->GetChildEntities(1).empty());
  EXPECT_EQ(m_Child->CachedTransform()->GetParent(), other->CachedTransform());
}

TEST_F(EntityAttachTest, RefusedAttachmentsThrowAndChangeNothing) {
  // Entity 2 is placed under 1 first, so that attaching 1 to 2 would close a loop.
  Entities()->AttachEntity(2, 1);
  HookLog().clear();
  struct Case {
    int child;
    int parent;
    std::string path;
    std::string fragment;
  } cases[] = {
      {1, 1, "", "can not be attached to itself"},
      {1, 2, "", "the parent is attached below the child"},
      {2, 1, "Nowhere", "no transform at path 'Nowhere'"},
      {2, 9, "", "Failed to attach to entity 9: it is not shown."},
      {9, 1, "", "Failed to attach entity 9: it is not shown."},
  };
  // Entity 2 already has a parent in the "Nowhere" case, so the path must be resolved before the
  // old link is undone. Otherwise detach hooks would show up in the log checked below.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fragment);
    try {
      Entities()->AttachEntity(c.child, c.parent, c.path);
      ADD_FAILURE() << "no exception";
    } catch (const FrameworkException& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.fragment));
    }
  }
  EXPECT_TRUE(HookLog().empty());
  EXPECT_EQ(Entities()->GetParentEntity(2), m_Parent);
  EXPECT_EQ(m_Child->CachedTransform()->GetParent(), m_Parent->CachedTransform());
  // A transform outside the parent's instance is refused.
  try {
    // The group root lies above the parent's instance in the tree, so it is a valid transform but
    // not one inside the parent.
    Entities()->AttachEntity(2, 1, *Entities()->GetEntityGroup("Role")->Root()->GetTransform());
    ADD_FAILURE() << "no exception";
  } catch (const FrameworkException& e) {
    EXPECT_THAT(e.what(), HasSubstr("is not part of the parent"));
  }
}

TEST_F(EntityAttachTest, HidingAParentHidesItsChildrenFirst) {
  // Builds a chain of three: 3 under 2, and 2 under 1.
  Entity* grandChild = ShowNow(3, kPlain, "Line");
  Entities()->AttachEntity(2, 1, "Slot");
  Entities()->AttachEntity(3, 2);
  HookLog().clear();
  Entities()->HideEntity(1, std::string("all"));
  EXPECT_EQ(Entities()->EntityCount(), 0);
  // The deepest entity goes first. Each one is detached, hidden and recycled before the entity it
  // hung on is hidden, so no entity is recycled while it still has children. The user data given
  // for entity 1 reaches every hook that takes some.
  EXPECT_EQ(HookLog(), (std::vector<std::string>{
                           "OnDetachFrom ProbeEntity 3 parent 2 all", "OnDetached ProbeEntity 2 child 3 all",
                           "OnHide ProbeEntity 3 all", "OnRecycle ProbeEntity 3",
                           "OnDetachFrom ProbeEntity 2 parent 1 all", "OnDetached ProbeEntity 1 child 2 all",
                           "OnHide ProbeEntity 2 all", "OnRecycle ProbeEntity 2", "OnHide ProbeEntity 1 all",
                           "OnRecycle ProbeEntity 1"}));
  // Each instance went back under its own group root, inactive.
  for (Entity* e : {m_Parent, m_Child, grandChild}) {
    // Reading the hidden entities is possible because their instances stay pooled. Entities 2 and
    // 3 return to the "Line" root even though they were hidden through a parent from "Role".
    EXPECT_EQ(e->CachedTransform()->GetParent(), e->EntityGroup()->Root()->GetTransform());
    EXPECT_FALSE(e->GetSceneObject()->ActiveSelf());
  }
  // Reused instances come back without old links.
  Entities()->ShowEntity(5, "ProbeEntity", kCard, "Line");
  // The entity is there without a frame in between, because a pooled instance is reused inside the
  // ShowEntity call.
  ASSERT_NE(Entities()->GetEntity(5), nullptr);
  EXPECT_TRUE(Entities()->GetChildEntities(5).empty());
  EXPECT_EQ(Entities()->GetParentEntity(5), nullptr);
}

}  // namespace
}  // namespace framework::test
