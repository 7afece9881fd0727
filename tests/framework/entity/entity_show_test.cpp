// Showing and hiding through a boot-like scene: events, reuse, life cycle
// order, cancellation and caller errors.
#include "tests/framework/entity/entity_test_fixture.h"

namespace framework::test {
namespace {

using ::testing::HasSubstr;

class EntityShowTest : public EntityFixture {};

TEST_F(EntityShowTest, ShowLoadsTemplateAndReportsSuccessWithUserData) {
  Boot();
  Entities()->ShowEntity(7, "ProbeEntity", kCard, "Role", 5, std::string("hello"));
  // ShowEntity only starts the load: the id counts as loading, not as shown, until a later Step
  // delivers the asset.
  EXPECT_TRUE(Entities()->IsLoadingEntity(7));
  EXPECT_FALSE(Entities()->HasEntity(7));
  EXPECT_EQ(Entities()->GetAllLoadingEntityIds(), std::vector<int>{7});
  StepUntilDelivered(7);

  Entity* entity = Entities()->GetEntity(7);
  ASSERT_NE(entity, nullptr);
  EXPECT_FALSE(Entities()->IsLoadingEntity(7));
  EXPECT_EQ(entity->Id(), 7);
  EXPECT_EQ(entity->EntityAssetName(), kCard);
  ASSERT_NE(entity->EntityGroup(), nullptr);
  EXPECT_EQ(entity->EntityGroup()->Name(), "Role");
  EXPECT_TRUE(entity->Available());
  EXPECT_TRUE(entity->Visible());
  // The template's own logic component is used, with its configured field.
  auto* probe = dynamic_cast<ProbeEntity*>(entity);
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(probe->Tag(), "from template");
  EXPECT_EQ(entity->GetSceneObject()->GetComponents<Entity>().size(), 1U);
  // Placed under its group root, which sits under "Entity Instances" on the component's object.
  EXPECT_EQ(m_World.FindObject("Root/Entity Instances/Entity Group - Role/Card(Clone)"), entity->GetSceneObject());
  EXPECT_EQ(Entities()->GetEntityGroup("Role")->GetAllEntities(), std::vector<Entity*>{entity});

  EXPECT_EQ(HookLog(), (std::vector<std::string>{"OnInit ProbeEntity 7 hello", "OnShow ProbeEntity 7 hello"}));
  auto updates = EventsOf(ShowEntityUpdateEventArgs::EventId);
  ASSERT_EQ(updates.size(), 1U);
  EXPECT_EQ(updates[0].Number, 1.0F);
  auto successes = EventsOf(ShowEntitySuccessEventArgs::EventId);
  ASSERT_EQ(successes.size(), 1U);
  EXPECT_EQ(successes[0].EntityId, 7);
  EXPECT_EQ(successes[0].Shown, entity);
  EXPECT_EQ(successes[0].UserData, "hello");
  EXPECT_EQ(successes[0].Text, "ProbeEntity");
  // The duration depends on the machine and the load, so only its lower bound is checked.
  EXPECT_GE(successes[0].Number, 0.0F);
  EXPECT_TRUE(EventsOf(ShowEntityFailureEventArgs::EventId).empty());
}

TEST_F(EntityShowTest, LogicComponentIsAddedWhenTheTemplateHasNone) {
  Boot();
  Entity* entity = ShowNow(1, kPlain, "Line", "ProbeEntity");
  ASSERT_NE(entity, nullptr);
  // TypeName returns a C string; wrapping it compares the characters instead of two addresses.
  EXPECT_EQ(std::string(entity->TypeName()), "ProbeEntity");
  EXPECT_EQ(entity->GetSceneObject()->GetName(), "Plain(Clone)");
  // A plain entity needs no logic type of its own.
  Entity* plain = ShowNow(2, kPlain, "Line", "Entity");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(std::string(plain->TypeName()), "Entity");
}

TEST_F(EntityShowTest, FailedShowsReportIdAssetGroupReasonAndUserData) {
  WriteAsset("Assets/Entities/Broken.template", R"({"name": )");
  WriteAsset("Assets/Entities/Bytes.txt", "not a template");
  // Each row fails at another point: no file, text that does not parse, an asset of the wrong
  // kind, a registered component that is not an entity, and a path that leaves the asset root. The
  // reason is a fragment to look for, not the whole message.
  struct Case {
    std::string asset;
    std::string type;
    std::string reason;
  } cases[] = {
      {"Assets/Entities/Missing.template", "ProbeEntity", "Missing.template"},
      {"Assets/Entities/Broken.template", "ProbeEntity", "Failed to load template 'Assets/Entities/Broken.template'"},
      {"Assets/Entities/Bytes.txt", "ProbeEntity", "the asset is not an object template"},
      {kPlain, "NotAnEntity", "logic type 'NotAnEntity' is not an entity type."},
      {"../outside.template", "ProbeEntity", "outside.template"},
  };
  Boot();
  // Incremented before use, so the cases run as ids 101 to 105 and no id is shared between them.
  int id = 100;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asset);
    // Without this the size checks below would also count the failures of earlier rows.
    m_Events.clear();
    // These failures come back as events from a later Step; the mistakes in
    // CallerErrorsThrowNamingTheIdGroupOrType throw from the call itself.
    Entities()->ShowEntity(++id, c.type, c.asset, "Line", 0, std::string("ud"));
    StepUntilDelivered(id);
    auto failures = EventsOf(ShowEntityFailureEventArgs::EventId);
    ASSERT_EQ(failures.size(), 1U);
    EXPECT_EQ(failures[0].EntityId, id);
    EXPECT_EQ(failures[0].UserData, "ud");
    EXPECT_THAT(failures[0].Text, HasSubstr("Failed to show entity " + std::to_string(id)));
    EXPECT_THAT(failures[0].Text, HasSubstr("entity group 'Line'"));
    EXPECT_THAT(failures[0].Text, HasSubstr(c.reason));
    EXPECT_TRUE(EventsOf(ShowEntitySuccessEventArgs::EventId).empty());
    EXPECT_FALSE(Entities()->HasEntity(id));
    EXPECT_FALSE(Entities()->IsLoadingEntity(id));
  }
  // Nothing failed is held: the refused templates gave their asset back, the
  // non-entity logic left no component and no shown entity behind.
  EXPECT_EQ(Resources()->GetAssetReferenceCount("Assets/Entities/Bytes.txt"), 0);
  // No probe was initialised for any of the five refused shows, so not even an OnInit may be
  // logged.
  EXPECT_TRUE(HookLog().empty());
  // The same id may be shown again once its show failed.
  EXPECT_NE(ShowNow(id, kPlain, "Line", "ProbeEntity"), nullptr);
  // The NotAnEntity row used the same template and group, so a component it left on an instance
  // would turn up here.
  EXPECT_EQ(m_World.FindObject("Root/Entity Instances/Entity Group - Line/Plain(Clone)")->GetComponent<NotAnEntity>(),
            nullptr);
}

TEST_F(EntityShowTest, HiddenInstanceIsReusedAndInitRunsOncePerInstance) {
  Boot();
  Entity* first = ShowNow(1, kCard, "Role", "ProbeEntity", std::string("a"));
  ASSERT_NE(first, nullptr);
  engine::SceneObject* object = first->GetSceneObject();
  Entities()->HideEntity(1, std::string("bye"));
  EXPECT_FALSE(Entities()->HasEntity(1));
  EXPECT_FALSE(object->ActiveSelf());
  EXPECT_FALSE(first->Available());
  // InstanceCount includes hidden instances: no entity is shown now, yet the group still owns one.
  EXPECT_EQ(Entities()->GetEntityGroup("Role")->InstanceCount(), 1);

  // The hidden instance is taken at once, without a load.
  Entities()->ShowEntity(2, "ProbeEntity", kCard, "Role", 0, std::string("b"));
  EXPECT_FALSE(Entities()->IsLoadingEntity(2));
  Entity* second = Entities()->GetEntity(2);
  ASSERT_EQ(second, first);
  EXPECT_EQ(second->Id(), 2);
  EXPECT_TRUE(object->ActiveSelf());
  // Another show of the same template while it is in use builds a second instance.
  Entity* third = ShowNow(3, kCard, "Role", "ProbeEntity", std::string("c"));
  ASSERT_NE(third, nullptr);
  EXPECT_NE(third, second);
  EXPECT_EQ(Entities()->GetEntityGroup("Role")->InstanceCount(), 2);
  EXPECT_EQ(Entities()->GetEntities(kCard), (std::vector<Entity*>{second, third}));

  // The first instance is initialised once, for id 1; showing it again as id 2 logs OnShow alone.
  // OnHide and OnRecycle still carry the old id, so the id changes only with the next show. The
  // second instance gets an OnInit of its own for id 3.
  EXPECT_EQ(HookLog(), (std::vector<std::string>{
                           "OnInit ProbeEntity 1 a", "OnShow ProbeEntity 1 a", "OnHide ProbeEntity 1 bye",
                           "OnRecycle ProbeEntity 1", "OnShow ProbeEntity 2 b", "OnInit ProbeEntity 3 c",
                           "OnShow ProbeEntity 3 c"}));
  Step(2);
  auto hides = EventsOf(HideEntityCompleteEventArgs::EventId);
  ASSERT_EQ(hides.size(), 1U);
  EXPECT_EQ(hides[0].EntityId, 1);
  EXPECT_EQ(hides[0].UserData, "bye");
  EXPECT_EQ(hides[0].Text, std::string(kCard) + " in Role");
  auto successes = EventsOf(ShowEntitySuccessEventArgs::EventId);
  ASSERT_EQ(successes.size(), 3U);
  EXPECT_EQ(successes[1].EntityId, 2);
  EXPECT_EQ(successes[1].Number, 0.0F);  // no load
  EXPECT_EQ(successes[1].UserData, "b");
}

TEST_F(EntityShowTest, ReusedInstanceTakesTheRequestedLogicType) {
  Boot();
  Entity* probe = ShowNow(1, kPlain, "Line", "ProbeEntity");
  ASSERT_NE(probe, nullptr);
  engine::SceneObject* object = probe->GetSceneObject();
  Entities()->HideEntity(1);
  Entities()->ShowEntity(2, "OtherEntity", kPlain, "Line");
  Entity* other = Entities()->GetEntity(2);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->GetSceneObject(), object);
  EXPECT_EQ(std::string(other->TypeName()), "OtherEntity");
  // The old logic is replaced rather than joined by a second one, so from here on the test goes
  // through object and other and leaves probe alone.
  EXPECT_EQ(object->GetComponents<Entity>().size(), 1U);
  EXPECT_EQ(LogCount("OnInit OtherEntity 2"), 1);
  // A derived logic type satisfies a request for its base: no new logic.
  Entities()->HideEntity(2);
  Entities()->ShowEntity(3, "ProbeEntity", kPlain, "Line");
  EXPECT_EQ(Entities()->GetEntity(3), other);
  // One OnInit came from id 1 and one from id 2. A third would mean that OtherEntity had been
  // replaced although it derives from ProbeEntity.
  EXPECT_EQ(LogCount("OnInit"), 2);
}

TEST_F(EntityShowTest, HidingWhileLoadingCancelsTheShow) {
  Boot();
  Entities()->ShowEntity(1, "ProbeEntity", kCard, "Role");
  // For an id that is still loading, HideEntity drops the request instead of throwing.
  Entities()->HideEntity(1);
  EXPECT_FALSE(Entities()->IsLoadingEntity(1));
  Step(4);
  EXPECT_TRUE(m_Events.empty());
  EXPECT_TRUE(HookLog().empty());
  EXPECT_FALSE(Entities()->HasEntity(1));
  EXPECT_EQ(Entities()->GetEntityGroup("Role")->InstanceCount(), 0);
  // The cancelled load must also give its asset back; a count of 1 here would keep the template
  // referenced with no instance using it.
  EXPECT_EQ(Resources()->GetAssetReferenceCount(kCard), 0);
  EXPECT_EQ(m_World.FindObject("Root/Entity Instances/Entity Group - Role/Card(Clone)"), nullptr);

  // Cancelled and asked again before the first load arrives: only the
  // second request is shown.
  Entities()->ShowEntity(2, "ProbeEntity", kCard, "Role", 0, std::string("first"));
  Entities()->HideEntity(2);
  // Both requests carry the same id, so a load result matched by id alone could show the entity
  // with "first" or deliver two outcomes.
  Entities()->ShowEntity(2, "ProbeEntity", kCard, "Role", 0, std::string("second"));
  Step(4);
  auto successes = EventsOf(ShowEntitySuccessEventArgs::EventId);
  ASSERT_EQ(successes.size(), 1U);
  EXPECT_EQ(successes[0].UserData, "second");
  EXPECT_EQ(Entities()->GetEntityGroup("Role")->InstanceCount(), 1);
  // The one live instance accounts for the single reference; whatever the first request held is
  // gone.
  EXPECT_EQ(Resources()->GetAssetReferenceCount(kCard), 1);

  Entities()->ShowEntity(3, "ProbeEntity", kCard, "Role");
  Entities()->ShowEntity(4, "ProbeEntity", kCard, "Role");
  Entities()->HideAllLoadingEntities();
  EXPECT_EQ(Entities()->LoadingEntityCount(), 0);
  Step(3);
  EXPECT_EQ(Entities()->EntityCount(), 1);
}

TEST_F(EntityShowTest, CallerErrorsThrowNamingTheIdGroupOrType) {
  Boot();
  // Passes only if the call throws a FrameworkException whose text holds the fragment. An
  // exception of another type is not caught here and fails the test by itself.
  auto expectThrow = [](const std::function<void()>& call, const std::string& fragment) {
    try {
      call();
      ADD_FAILURE() << "no exception; expected " << fragment;
    } catch (const FrameworkException& e) {
      EXPECT_THAT(e.what(), HasSubstr(fragment));
    }
  };
  // Left loading on purpose: the next call must meet an id with a pending request, and the one
  // after StepUntilDelivered an id already shown.
  Entities()->ShowEntity(1, "ProbeEntity", kCard, "Role");
  expectThrow([&] { Entities()->ShowEntity(1, "ProbeEntity", kCard, "Role"); },
              "Failed to show entity 1: it is already being loaded.");
  StepUntilDelivered(1);
  expectThrow([&] { Entities()->ShowEntity(1, "ProbeEntity", kPlain, "Line"); },
              "Failed to show entity 1: it is already shown.");
  expectThrow([&] { Entities()->ShowEntity(2, "ProbeEntity", kCard, "Nope"); }, "entity group 'Nope' does not exist");
  // Unknown was not registered, so the name is refused at the call. NotAnEntity is registered and
  // fails later, through an event.
  expectThrow([&] { Entities()->ShowEntity(2, "Unknown", kCard, "Role"); },
              "logic type 'Unknown' is not a registered component type");
  expectThrow([&] { Entities()->ShowEntity(2, "ProbeEntity", "", "Role"); }, "the entity asset name is empty");
  expectThrow([&] { Entities()->HideEntity(9); }, "Failed to hide entity 9: it is neither shown nor being loaded.");
  expectThrow([&] { Entities()->GetChildEntities(9); }, "entity 9: it is not shown");
  // Nothing above left a load or an entity behind.
  EXPECT_EQ(Entities()->LoadingEntityCount(), 0);
  EXPECT_EQ(Entities()->EntityCount(), 1);
  EXPECT_FALSE(Entities()->AddEntityGroup("Role", 1, 1, 1, 0));
  expectThrow([&] { Entities()->AddEntityGroup("", 1, 1, 1, 0); }, "the name is empty");
}

TEST_F(EntityShowTest, UpdateReachesShownEntitiesOnlyAndHooksMayHide) {
  Boot();
  auto* a = dynamic_cast<ProbeEntity*>(ShowNow(1));
  auto* b = dynamic_cast<ProbeEntity*>(ShowNow(2));
  ASSERT_TRUE(a && b);
  // The frames spent waiting for id 2 have already updated the first entity, so the test measures
  // from here rather than from zero.
  const int before = a->UpdateCount();
  const float secondsBefore = a->UpdateSeconds();
  Step(3);
  EXPECT_EQ(a->UpdateCount(), before + 3);
  // Three frames of 0.1 add up to 0.3; float sums of 0.1 are inexact, hence the tolerance.
  EXPECT_NEAR(a->UpdateSeconds() - secondsBefore, 3 * kDt, 1e-5);
  // An entity hiding itself and its neighbour from its own update.
  a->OnNextUpdate = [this](ProbeEntity&) {
    // Runs while the entities are being updated. Id 2 was shown second and has not had its turn
    // yet, so hiding it here must keep it out of this same frame.
    Entities()->HideEntity(1);
    Entities()->HideEntity(2);
  };
  const int bBefore = b->UpdateCount();
  Step();
  EXPECT_EQ(Entities()->EntityCount(), 0);
  EXPECT_EQ(b->UpdateCount(), bBefore);  // hidden before its turn
  // After these frames at most three steps of 0.1 have passed since the hide, less than the
  // instanceExpireTime of 1.0, so the hidden instance still exists and b can be read.
  Step(2);
  EXPECT_EQ(b->UpdateCount(), bBefore);
}

TEST_F(EntityShowTest, ThrowingHookIsLoggedAndTheShowGoesOn) {
  Boot();
  auto* probe = dynamic_cast<ProbeEntity*>(ShowNow(1));
  ASSERT_NE(probe, nullptr);
  // Showing and hiding once yields an idle instance whose OnNextShow can be armed before its next
  // OnShow.
  Entities()->HideEntity(1);
  probe->OnNextShow = [](ProbeEntity&) { throw std::runtime_error("no luck"); };
  LogCapture log;
  Entities()->ShowEntity(2, "ProbeEntity", kCard, "Role");
  // The reused instance runs OnShow inside ShowEntity, so the log is checked without a Step, and
  // the exception has not reached the caller.
  EXPECT_TRUE(log.Contains({"Failed to run OnShow of entity 2 ('ProbeEntity')", "no luck"}));
  EXPECT_EQ(Entities()->GetEntity(2), probe);
  StepUntilDelivered(2);
  EXPECT_EQ(EventsOf(ShowEntitySuccessEventArgs::EventId).back().EntityId, 2);
}

TEST_F(EntityShowTest, NestedTemplatesAreReportedAsDependencies) {
  Boot();
  ASSERT_NE(ShowNow(1, kNested, "Line", "ProbeEntity", std::string("n")), nullptr);
  auto dependencies = EventsOf(ShowEntityDependencyAssetEventArgs::EventId);
  ASSERT_EQ(dependencies.size(), 1U);
  // The nested template has one child template, so loaded over total reads 1/1.
  EXPECT_EQ(dependencies[0].Text, std::string(kPlain) + " 1/1");
  EXPECT_EQ(dependencies[0].UserData, "n");
}

}  // namespace
}  // namespace framework::test
