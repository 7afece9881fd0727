// A boot-like scene (events, resources, entities) over a temp asset folder,
// probe entity types that record their hooks, and event capture.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "engine/template/template_asset.h"
#include "framework/components/entity_component.h"
#include "framework/components/event_component.h"
#include "framework/components/register_framework_components.h"
#include "framework/components/resource_component.h"
#include "framework/core/app_environment.h"
#include "framework/entity/entity_events.h"
#include "framework/registry/component_registry.h"
#include "tests/framework/support/test_support.h"

namespace framework::test {

// Every hook call of every probe, as "<hook> <id>[ <detail>]".
inline std::vector<std::string>& HookLog() {
  // A function-local static in an inline function gives one vector for the whole binary. It
  // outlives each test, which is why SetUp clears it.
  static std::vector<std::string> log;
  return log;
}

// A stored std::string prints as itself, an empty any as "-", and another type as "?". A bare
// literal is stored as const char* and would print "?", so the tests wrap their user data in
// std::string.
inline std::string Text(const std::any& userData) {
  if (const auto* text = std::any_cast<std::string>(&userData)) return *text;
  return userData.has_value() ? "?" : "-";
}

class ProbeEntity : public Entity {
 public:
  const char* TypeName() const override { return "ProbeEntity"; }
  static engine::ComponentTypeInfo TypeInfo() {
    return engine::DescribeComponent<ProbeEntity>("ProbeEntity", {engine::Field("tag", &ProbeEntity::m_Tag)},
                                                  "Entity");
  }
  const std::string& Tag() const { return m_Tag; }
  int UpdateCount() const { return m_Updates; }
  float UpdateSeconds() const { return m_Seconds; }
  // Run from the next OnUpdate / OnShow / OnHide, once.
  std::function<void(ProbeEntity&)> OnNextUpdate;
  std::function<void(ProbeEntity&)> OnNextShow;
  std::function<void(ProbeEntity&)> OnNextHide;

 protected:
  void Record(const std::string& line) { HookLog().push_back(line); }
  // TypeName is virtual, so the hooks inherited by OtherEntity log its own name, as in "OnInit
  // OtherEntity 2".
  std::string Me() const { return std::string(TypeName()) + " " + std::to_string(Id()); }
  void OnInit(const std::any& u) override { Record("OnInit " + Me() + " " + Text(u)); }
  void OnShow(const std::any& u) override {
    // Logged before the callback runs, so a callback that throws still leaves its OnShow entry.
    Record("OnShow " + Me() + " " + Text(u));
    RunOnce(OnNextShow);
  }
  void OnHide(bool isShutdown, const std::any& u) override {
    Record("OnHide " + Me() + (isShutdown ? " shutdown " : " ") + Text(u));
    RunOnce(OnNextHide);
  }
  // Moves the callback out before calling it, so one that throws or leads back into the same hook
  // cannot run twice, and one that sets a new callback keeps it for next time. The explicit
  // nullptr is needed because a moved-from std::function has an unspecified value. An empty hook
  // does nothing.
  void RunOnce(std::function<void(ProbeEntity&)>& hook) {
    if (auto next = std::move(hook)) {
      hook = nullptr;
      next(*this);
    }
  }
  void OnRecycle() override { Record("OnRecycle " + Me()); }
  void OnAttached(Entity& child, engine::Transform* t, const std::any& u) override {
    Record("OnAttached " + Me() + " child " + std::to_string(child.Id()) + " at " + t->GetSceneObject()->GetName() +
           " " + Text(u));
  }
  void OnDetached(Entity& child, const std::any& u) override {
    Record("OnDetached " + Me() + " child " + std::to_string(child.Id()) + " " + Text(u));
  }
  void OnAttachTo(Entity& parent, engine::Transform* t, const std::any& u) override {
    Record("OnAttachTo " + Me() + " parent " + std::to_string(parent.Id()) + " at " +
           t->GetSceneObject()->GetName() + " " + Text(u));
  }
  void OnDetachFrom(Entity& parent, const std::any& u) override {
    Record("OnDetachFrom " + Me() + " parent " + std::to_string(parent.Id()) + " " + Text(u));
  }
  void OnUpdate(float elapse, float) override {
    // Counted before the callback, so the update in which an entity hides itself is included. The
    // second time value is ignored.
    ++m_Updates;
    m_Seconds += elapse;
    RunOnce(OnNextUpdate);
  }

 private:
  std::string m_Tag;
  // Neither counter is reset when the instance is reused, so tests compare with a value read
  // beforehand.
  int m_Updates = 0;
  float m_Seconds = 0.0F;
};

// A second logic type, to switch the logic of a reused instance.
class OtherEntity final : public ProbeEntity {
 public:
  const char* TypeName() const override { return "OtherEntity"; }
  static engine::ComponentTypeInfo TypeInfo() {
    return engine::DescribeComponent<OtherEntity>("OtherEntity", {}, "ProbeEntity");
  }
};

// A registered component that is not an entity.
class NotAnEntity final : public engine::Component {
 public:
  const char* TypeName() const override { return "NotAnEntity"; }
  // Registered, so its name passes the check ShowEntity makes at the call, and the show fails
  // later with an event instead of an exception.
  static engine::ComponentTypeInfo TypeInfo() { return engine::DescribeComponent<NotAnEntity>("NotAnEntity", {}); }
};

constexpr const char* kCard = "Assets/Entities/Card.template";    // has a ProbeEntity with a tag
constexpr const char* kPlain = "Assets/Entities/Plain.template";  // no logic component
constexpr const char* kNested = "Assets/Entities/Nested.template";

inline std::string BootScene(const std::string& entityFields) {
  // entityFields is pasted in after a comma as bare JSON members, so it must not be empty and must
  // not begin or end with a comma.
  return R"({"name": "Root", "components": [ { "type": "BaseComponent" }, { "type": "EventComponent" },
      { "type": "ResourceComponent" }, { "type": "EntityComponent", )" +
         entityFields + R"( } ] })";
}

inline const std::string kDefaultEntityFields =
    R"("entityGroups": ["Role", "Line"], "instanceAutoReleaseInterval": 0.5, "instanceCapacity": 8,
       "instanceExpireTime": 1.0, "instancePriority": 0)";

// What the captured events said, one record per event.
struct CapturedEvent {
  // Holds the event's kind, not a serial number: EventsOf compares it with an EventId. Capture
  // fills the struct by position, so the order of the fields matters.
  int Id = 0;
  int EntityId = 0;
  std::string Text;      // asset, dependency or error message
  std::string UserData;  // Text(userData)
  Entity* Shown = nullptr;
  float Number = 0.0F;   // duration or progress
};

class EntityFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    HookLog().clear();
    // The registry and AppEnvironment are global, so what an earlier test left in them is dropped
    // before this test boots.
    ComponentRegistry::ResetForTests();
    AppEnvironment::ClearFatalError();
    AppEnvironment::Current().AssetRoot = m_Root.Path();
    RegisterFrameworkComponentTypes(m_World.Types());
    m_World.Types().Register<ProbeEntity>();
    m_World.Types().Register<OtherEntity>();
    m_World.Types().Register<NotAnEntity>();
    WriteAsset(kCard, R"({"name": "Card", "components": [ { "type": "ProbeEntity", "tag": "from template" } ],
                          "children": [ { "name": "Slot", "position": [0, 1, 0] } ]})");
    WriteAsset(kPlain, R"({"name": "Plain"})");
    WriteAsset(kNested, R"({"name": "Nested", "children": [ { "template": "Assets/Entities/Plain.template" } ]})");
  }
  void TearDown() override {
    // Unsubscribes while the world is still alive, so events sent during its destruction cannot
    // reach Capture on a fixture that is going away.
    m_Subscriptions.clear();
    AppEnvironment::ClearFatalError();
  }

  void WriteAsset(const std::string& name, const std::string& text) { WriteFile(m_Root.Path() / name, text); }

  // Loads the boot-like scene and runs its first frame; the entity component
  // may refuse to start (then Entities() is null).
  void Boot(const std::string& entityFields = kDefaultEntityFields) {
    // The scene text is parsed directly, without an asset file. Its component types must already
    // be registered, which SetUp does.
    auto scene = engine::TemplateAsset::Parse("Boot.scene", BootScene(entityFields), m_World.TypesPtr(), nullptr);
    engine::LoadScene(*scene, m_World);
    Step();
    ASSERT_NE(Events(), nullptr);
    if (!AppEnvironment::FatalError()) {
      ASSERT_NE(Entities(), nullptr);
    }
    // Subscribed after the first frame, so m_Events holds nothing from the boot itself.
    for (int id : {ShowEntitySuccessEventArgs::EventId, ShowEntityFailureEventArgs::EventId,
                   ShowEntityUpdateEventArgs::EventId, ShowEntityDependencyAssetEventArgs::EventId,
                   HideEntityCompleteEventArgs::EventId}) {
      m_Subscriptions.emplace_back(*Events(), id, [this](const void*, const GameEventArgs& e) { Capture(e); });
    }
  }

  void Capture(const GameEventArgs& e) {
    // Copies the fields out because the record goes back to its pool after delivery and must not
    // be kept. What Text and Number mean depends on the kind: the logic type and duration for a
    // success, the asset and progress for an update.
    CapturedEvent c;
    c.Id = e.Id();
    if (const auto* s = dynamic_cast<const ShowEntitySuccessEventArgs*>(&e)) {
      c = {c.Id, s->EntityId, s->EntityLogicTypeName, Text(s->UserData), s->GetEntity(), s->Duration};
    } else if (const auto* f = dynamic_cast<const ShowEntityFailureEventArgs*>(&e)) {
      c = {c.Id, f->EntityId, f->ErrorMessage, Text(f->UserData), nullptr, 0.0F};
      EXPECT_FALSE(f->EntityAssetName.empty());
      EXPECT_FALSE(f->EntityGroupName.empty());
    } else if (const auto* u = dynamic_cast<const ShowEntityUpdateEventArgs*>(&e)) {
      c = {c.Id, u->EntityId, u->EntityAssetName, Text(u->UserData), nullptr, u->Progress};
    } else if (const auto* d = dynamic_cast<const ShowEntityDependencyAssetEventArgs*>(&e)) {
      c = {c.Id, d->EntityId, d->DependencyAssetName + " " + std::to_string(d->LoadedCount) + "/" +
                                  std::to_string(d->TotalCount),
           Text(d->UserData), nullptr, 0.0F};
    } else if (const auto* h = dynamic_cast<const HideEntityCompleteEventArgs*>(&e)) {
      c = {c.Id, h->EntityId, h->EntityAssetName + " in " + h->EntityGroupName, Text(h->UserData), nullptr, 0.0F};
    }
    m_Events.push_back(c);
  }

  // Events of one kind, in delivery order.
  std::vector<CapturedEvent> EventsOf(int id) const {
    std::vector<CapturedEvent> out;
    for (const auto& e : m_Events) {
      if (e.Id == id) out.push_back(e);
    }
    return out;
  }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) m_World.Step(kDt);
  }
  // Success and failure both end a show; progress, dependency and hide events do not count. A
  // cancelled show ends without either.
  int OutcomeCount(int entityId) const {
    int n = 0;
    for (const auto& e : m_Events) {
      const bool outcome = e.Id == ShowEntitySuccessEventArgs::EventId || e.Id == ShowEntityFailureEventArgs::EventId;
      n += outcome && e.EntityId == entityId ? 1 : 0;
    }
    return n;
  }
  // Steps (a few frames at most) until one more success or failure event of
  // the entity has been delivered. Events are only delivered inside Step, so
  // the count on entry is the count before the show being waited for.
  void StepUntilDelivered(int entityId) {
    // An id can be shown more than once: one that failed and is shown again starts with 1 here and
    // waits for 2. After five frames without a new event the helper reports a failure and returns,
    // so it cannot loop forever.
    const int before = OutcomeCount(entityId);
    for (int i = 0; i < 5 && OutcomeCount(entityId) == before; ++i) Step();
    if (OutcomeCount(entityId) == before) ADD_FAILURE() << "no show event for entity " << entityId;
  }
  // Shows and waits for the outcome.
  Entity* ShowNow(int entityId, const std::string& asset = kCard, const std::string& group = "Role",
                  const std::string& type = "ProbeEntity", std::any userData = {}) {
    // The parameter order differs: here it is asset, group, type, while ShowEntity takes type,
    // asset, group. All three are strings, so a mix-up would compile.
    Entities()->ShowEntity(entityId, type, asset, group, 0, std::move(userData));
    StepUntilDelivered(entityId);
    return Entities()->GetEntity(entityId);
  }

  EntityComponent* Entities() const { return ComponentRegistry::Get<EntityComponent>().get(); }
  EventComponent* Events() const { return ComponentRegistry::Get<EventComponent>().get(); }
  ResourceComponent* Resources() const { return ComponentRegistry::Get<ResourceComponent>().get(); }
  int LogCount(const std::string& prefix) const {
    int n = 0;
    // rfind with position 0 tests only the start of the line. It is a plain prefix match, so
    // "OnInit" counts the calls of every type and id.
    for (const auto& line : HookLog()) n += line.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }

  static constexpr double kDt = 0.1;
  // Members are destroyed in reverse order: the subscriptions before the world they listen to, and
  // the world before the folder its assets came from.
  TempDir m_Root;
  engine::World m_World;
  std::vector<EventSubscription> m_Subscriptions;
  std::vector<CapturedEvent> m_Events;
};

}  // namespace framework::test
