// Instance pools (expiry on the frame clock, capacity), instances the world
// tears down on its own, shutdown, and the boot-scene configuration.
#include "tests/framework/entity/entity_test_fixture.h"

#include "engine/time/clock.h"
#include "engine/time/frame_loop.h"

namespace framework::test {
namespace {

using ::testing::HasSubstr;

// Adds nothing to the fixture. Unlike the attach tests, these call Boot themselves, since some
// need a different configuration.
class EntityLifetimeTest : public EntityFixture {};

TEST_F(EntityLifetimeTest, ConfiguredGroupsHaveTheirRootsAndPoolSettings) {
  Boot();
  ASSERT_EQ(Entities()->EntityGroupCount(), 2);
  EntityGroup* role = Entities()->GetEntityGroup("Role");
  ASSERT_NE(role, nullptr);
  EXPECT_FLOAT_EQ(role->InstanceAutoReleaseInterval(), 0.5F);
  EXPECT_EQ(role->InstanceCapacity(), 8);
  EXPECT_FLOAT_EQ(role->InstanceExpireTime(), 1.0F);
  EXPECT_EQ(role->InstancePriority(), 0);
  // Each group's root is an object of its own in the scene, named after the group.
  EXPECT_EQ(role->Root(), m_World.FindObject("Root/Entity Instances/Entity Group - Role"));
  EXPECT_NE(m_World.FindObject("Root/Entity Instances/Entity Group - Line"), nullptr);
  EXPECT_FALSE(AppEnvironment::FatalError());
}

TEST_F(EntityLifetimeTest, NegativePoolSettingIsAFatalStartUpError) {
  // Starts up with these fields in place of the default ones.
  Boot(R"("entityGroups": ["Role"], "instanceCapacity": -1)");
  EXPECT_EQ(Entities(), nullptr);  // never registered
  ASSERT_TRUE(AppEnvironment::FatalError());
  EXPECT_THAT(*AppEnvironment::FatalError(), HasSubstr("entity group 'Role'"));
}

TEST_F(EntityLifetimeTest, HiddenInstanceIsReleasedOnceItExpires) {
  Boot();
  Entity* entity = ShowNow(1);
  ASSERT_NE(entity, nullptr);
  // The entity pointer must not be used once the instance has been released, so a weak pointer
  // watches the object instead.
  std::weak_ptr<engine::SceneObject> object = engine::WeakFrom(entity->GetSceneObject());
  EntityGroup* role = Entities()->GetEntityGroup("Role");
  Entities()->HideEntity(1);
  ASSERT_EQ(role->InstanceCount(), 1);
  // Expire time 1 s, checked every 0.5 s, on 0.1 s frames of the
  // deterministic clock: still there after 0.8 s, gone by 1.5 s.
  engine::DeterministicClock clock(kDt);
  engine::FrameLoop loop(m_World, clock);
  // Eight frames make 0.8 s, less than the 1 s expire time. The seven after them bring the total
  // to 1.5 s.
  loop.Run(8);
  EXPECT_EQ(role->InstanceCount(), 1);
  EXPECT_TRUE(engine::IsValid(object));
  loop.Run(7);
  EXPECT_EQ(role->InstanceCount(), 0);
  EXPECT_FALSE(engine::IsValid(object));
  // Releasing the last instance also gives back its reference to the template asset.
  EXPECT_EQ(Resources()->GetAssetReferenceCount(kCard), 0);
  // The next show loads the template again.
  Entities()->ShowEntity(2, "ProbeEntity", kCard, "Role");
  EXPECT_TRUE(Entities()->IsLoadingEntity(2));
  StepUntilDelivered(2);
  // One OnInit for the released instance and one for its replacement. Reusing a pooled instance
  // would have left the count at 1.
  EXPECT_EQ(LogCount("OnInit"), 2);
}

TEST_F(EntityLifetimeTest, ShownAndLockedInstancesDoNotExpire) {
  Boot();
  Entity* shown = ShowNow(1);
  Entity* locked = ShowNow(2);
  ASSERT_TRUE(shown && locked);
  EntityGroup* role = Entities()->GetEntityGroup("Role");
  // Locking happens while the entity is still shown, so the instance is protected from the moment
  // it enters the pool.
  role->SetInstanceLocked(*locked, true);
  Entities()->HideEntity(2);
  // Runs well past the expire time. Entity 1 is kept because it is in use, entity 2 only because
  // it is locked.
  Step(30);
  EXPECT_EQ(role->InstanceCount(), 2);
  EXPECT_TRUE(Entities()->IsValidEntity(shown));
  role->SetInstanceLocked(*locked, false);
  // The instance expired while it was locked, so the next periodic check after unlocking can
  // release it.
  Step(10);
  EXPECT_EQ(role->InstanceCount(), 1);
  // Entity 1 belongs to "Role", and a group refuses to lock an instance that is not its own.
  EXPECT_THROW(Entities()->GetEntityGroup("Line")->SetInstanceLocked(*shown, true), FrameworkException);
}

TEST_F(EntityLifetimeTest, HidingBeyondCapacityReleasesTheInstance) {
  Boot(R"("entityGroups": ["Role"], "instanceCapacity": 1)");
  Entity* first = ShowNow(1);
  ASSERT_NE(ShowNow(2), nullptr);
  std::weak_ptr<engine::SceneObject> firstObject = engine::WeakFrom(first->GetSceneObject());
  EntityGroup* role = Entities()->GetEntityGroup("Role");
  EXPECT_EQ(role->InstanceCount(), 2);  // both shown: over capacity, nothing to release
  // Hiding makes the first instance releasable while the group holds two against a capacity of 1.
  // It is released within this call, with no frame stepped in between.
  Entities()->HideEntity(1);
  EXPECT_EQ(role->InstanceCount(), 1);
  EXPECT_FALSE(engine::IsValid(firstObject));
  // The instance still gets its recycle hook, although it is released instead of being kept.
  EXPECT_EQ(LogCount("OnRecycle ProbeEntity 1"), 1);
}

TEST_F(EntityLifetimeTest, ShownEntityDestroyedByTheWorldIsForgotten) {
  Boot();
  Entity* parent = ShowNow(1);
  Entity* child = ShowNow(2);
  Entity* other = ShowNow(3);
  ASSERT_TRUE(parent && child && other);
  Entities()->AttachEntity(2, 1);
  Entities()->AttachEntity(3, 1);
  // The child is reparented out of the parent's tree by someone else, so it
  // outlives the parent with a stale link.
  other->CachedTransform()->SetParent(Entities()->GetEntityGroup("Role")->Root()->GetTransform());
  HookLog().clear();
  // Destroy is followed by a step before the results are checked, unlike DestroyImmediate in the
  // tests below. Entity 2 hangs below the parent's transform and goes with it.
  m_World.Destroy(parent->GetSceneObject());
  Step();
  // The raw pointers may dangle now; the manager must not touch them.
  EXPECT_FALSE(Entities()->IsValidEntity(parent));
  EXPECT_FALSE(Entities()->IsValidEntity(child));
  EXPECT_FALSE(Entities()->HasEntity(1));
  EXPECT_FALSE(Entities()->HasEntity(2));
  // Only entity 3 is left, since it was moved out of the parent's tree. The checks after this one
  // show its stale parent link cleared and a single instance holding the asset.
  EXPECT_EQ(Entities()->GetAllLoadedEntities(), std::vector<Entity*>{other});
  EXPECT_EQ(Entities()->GetParentEntity(3), nullptr);
  EXPECT_EQ(Entities()->GetEntityGroup("Role")->InstanceCount(), 1);
  EXPECT_EQ(Resources()->GetAssetReferenceCount(kCard), 1);
  // Entities the world destroys are dropped without detach, hide or recycle hooks.
  EXPECT_TRUE(HookLog().empty());
  // Hiding the survivor and showing the forgotten ids again work as usual.
  Entities()->HideEntity(3);
  EXPECT_EQ(Entities()->GetEntity(3), nullptr);
  EXPECT_NE(ShowNow(1), nullptr);
  Entities()->ShowEntity(2, "ProbeEntity", kCard, "Role");
  StepUntilDelivered(2);
  EXPECT_NE(Entities()->GetEntity(2), nullptr);
}

TEST_F(EntityLifetimeTest, PooledInstanceDestroyedByTheWorldLeavesThePool) {
  Boot();
  Entity* entity = ShowNow(1);
  ASSERT_NE(entity, nullptr);
  Entities()->HideEntity(1);
  // The instance is hidden and pooled at this point, so the pool has to notice the loss of an
  // object that no shown entity refers to.
  m_World.DestroyImmediate(entity->GetSceneObject());
  EXPECT_EQ(Entities()->GetEntityGroup("Role")->InstanceCount(), 0);
  EXPECT_EQ(Resources()->GetAssetReferenceCount(kCard), 0);
  Entities()->ShowEntity(1, "ProbeEntity", kCard, "Role");
  EXPECT_TRUE(Entities()->IsLoadingEntity(1));  // nothing left to reuse
  StepUntilDelivered(1);
  EXPECT_NE(Entities()->GetEntity(1), nullptr);
}

TEST_F(EntityLifetimeTest, DestroyingOnlyTheLogicDropsTheWholeInstance) {
  Boot();
  Entity* entity = ShowNow(1);
  ASSERT_NE(entity, nullptr);
  std::weak_ptr<engine::SceneObject> object = engine::WeakFrom(entity->GetSceneObject());
  // Only the entity component is destroyed here, not its scene object. An instance without its
  // logic is of no use to the pool, so the object has to go too.
  m_World.DestroyImmediate(entity);
  EXPECT_FALSE(Entities()->HasEntity(1));
  EXPECT_FALSE(engine::IsValid(object));
  EXPECT_EQ(Entities()->GetEntityGroup("Role")->InstanceCount(), 0);
}

TEST_F(EntityLifetimeTest, HooksThatTearTheirOwnInstanceDownLeaveNothingDangling) {
  Boot();
  EntityGroup* role = Entities()->GetEntityGroup("Role");
  auto* probe = dynamic_cast<ProbeEntity*>(ShowNow(1));
  ASSERT_NE(probe, nullptr);
  // The hook destroys the entity while HideEntity is still running, so the manager must not use
  // the entity after the hook returns.
  probe->OnNextHide = [this](ProbeEntity& self) { m_World.DestroyImmediate(self.GetSceneObject()); };
  Entities()->HideEntity(1, std::string("gone"));
  EXPECT_EQ(role->InstanceCount(), 0);
  Step(2);
  // The hide still completes with exactly one event, even though the instance was gone before it
  // finished.
  ASSERT_EQ(EventsOf(HideEntityCompleteEventArgs::EventId).size(), 1U);

  // A reused instance that hides itself while being shown.
  auto* second = dynamic_cast<ProbeEntity*>(ShowNow(2));
  ASSERT_NE(second, nullptr);
  Entities()->HideEntity(2);
  // The pooled instance is reused inside ShowEntity, so this hide runs before that call returns.
  // The entity is no longer shown afterwards, but its instance is back in the pool.
  second->OnNextShow = [this](ProbeEntity& self) { Entities()->HideEntity(self.Id()); };
  Entities()->ShowEntity(3, "ProbeEntity", kCard, "Role");
  EXPECT_FALSE(Entities()->HasEntity(3));
  EXPECT_EQ(role->InstanceCount(), 1);
  // And one that destroys itself while being shown.
  second->OnNextShow = [this](ProbeEntity& self) { m_World.DestroyImmediate(self.GetSceneObject()); };
  // Takes the same pooled instance again. This time it is destroyed, which leaves the pool empty
  // and the asset without references.
  Entities()->ShowEntity(4, "ProbeEntity", kCard, "Role");
  EXPECT_FALSE(Entities()->HasEntity(4));
  EXPECT_EQ(role->InstanceCount(), 0);
  EXPECT_EQ(Resources()->GetAssetReferenceCount(kCard), 0);
}

TEST_F(EntityLifetimeTest, GroupRootDestroyedByTheWorldIsMadeAgain) {
  Boot();
  ASSERT_NE(ShowNow(1), nullptr);
  // Takes down the common root with both group roots and the shown entity below it. The groups
  // themselves remain registered.
  m_World.DestroyImmediate(m_World.FindObject("Root/Entity Instances"));
  EXPECT_EQ(Entities()->EntityCount(), 0);
  EXPECT_EQ(Entities()->GetEntityGroup("Role")->InstanceCount(), 0);
  Entity* again = ShowNow(2);
  ASSERT_NE(again, nullptr);
  // Showing an entity rebuilt the missing roots under their old names, and the new instance sits
  // in its usual place.
  EXPECT_EQ(m_World.FindObject("Root/Entity Instances/Entity Group - Role/Card(Clone)"), again->GetSceneObject());
}

TEST_F(EntityLifetimeTest, ShutdownHidesEverythingAndLateLoadsAreGivenBack) {
  Boot();
  ASSERT_NE(ShowNow(1, kCard, "Role", "ProbeEntity", std::string("x")), nullptr);
  Entities()->ShowEntity(2, "ProbeEntity", kCard, "Role");  // still loading at shutdown
  HookLog().clear();
  // Destroying the component is what shuts the entity system down. Entity 1 is shown and entity 2
  // is still loading at this moment.
  m_World.DestroyImmediate(Entities());
  // Entity 2 never got an instance, so only entity 1 is hidden. Its hook is told that the cause is
  // a shutdown.
  EXPECT_EQ(HookLog(), (std::vector<std::string>{"OnHide ProbeEntity 1 shutdown -", "OnRecycle ProbeEntity 1"}));
  EXPECT_EQ(m_World.FindObject("Root/Entity Instances"), nullptr);
  EXPECT_EQ(Entities(), nullptr);
  Step(3);  // the load in flight arrives to no one
  // The late template must be released although the component that asked for it is gone; otherwise
  // a reference would remain.
  EXPECT_EQ(Resources()->GetAssetReferenceCount(kCard), 0);
  EXPECT_EQ(Resources()->LoadedAssetCount(), 0);
}

TEST_F(EntityLifetimeTest, WorldTeardownWithShownEntitiesIsClean) {
  // Uses a world of its own instead of calling Boot, so the test can destroy it whole and at a
  // chosen moment.
  auto world = std::make_unique<engine::World>();
  RegisterFrameworkComponentTypes(world->Types());
  world->Types().Register<ProbeEntity>();
  auto scene = engine::TemplateAsset::Parse("Boot.scene", BootScene(kDefaultEntityFields), world->TypesPtr(), nullptr);
  engine::LoadScene(*scene, *world);
  world->Step(kDt);
  auto* entities = ComponentRegistry::Get<EntityComponent>().get();
  ASSERT_NE(entities, nullptr);
  entities->ShowEntity(1, "ProbeEntity", kCard, "Role");
  entities->ShowEntity(2, "ProbeEntity", kCard, "Line");
  // Gives both loads time to finish before the entities are attached.
  for (int i = 0; i < 3; ++i) world->Step(kDt);
  ASSERT_EQ(entities->EntityCount(), 2);
  entities->AttachEntity(2, 1);
  entities->ShowEntity(3, "ProbeEntity", kCard, "Role");  // in flight
  // The teardown meets an attached pair from two groups and a load still in flight, so links,
  // pools and pending requests are all released together.
  world.reset();  // ASan checks that nothing dangles
  // The component must leave the registry along with its world, or a later lookup would return a
  // dead one.
  EXPECT_EQ(ComponentRegistry::Get<EntityComponent>(), nullptr);
}

}  // namespace
}  // namespace framework::test
