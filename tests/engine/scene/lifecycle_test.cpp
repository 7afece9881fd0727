// Component life cycle: callback order, activation, execution order and
// destruction during a frame.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/exception.h"
#include "engine/core/log.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

namespace engine {
namespace {

using Log = std::vector<std::string>;

// Writes "<tag>:<callback>" for every callback; hooks let a test act inside one.
class Recorder : public Component {
 public:
  // The log is borrowed, not owned, and must outlive the component, because teardown still writes
  // to it.
  Recorder(Log* log, std::string tag, int order = 0) : m_Log(log), m_Tag(std::move(tag)), m_Order(order) {}
  int ExecutionOrder() const override { return m_Order; }
  std::function<void(Recorder&)> onUpdate;
  std::function<void(Recorder&)> onAwake;
  std::function<void(Recorder&)> onDestroy;
  // Turns off only the records of the three per-frame callbacks; hooks still run and life-cycle
  // records stay.
  bool recordFrames = true;

 protected:
  void Awake() override {
    Write("Awake");
    // The hook runs after the record is written, so whatever the hook triggers shows up later in
    // the log than the callback itself.
    if (onAwake) onAwake(*this);
  }
  void OnEnable() override { Write("OnEnable"); }
  void Start() override { Write("Start"); }
  void FixedUpdate() override {
    if (recordFrames) Write("FixedUpdate");
  }
  void Update() override {
    if (recordFrames) Write("Update");
    if (onUpdate) onUpdate(*this);
  }
  void LateUpdate() override {
    if (recordFrames) Write("LateUpdate");
  }
  void OnDisable() override { Write("OnDisable"); }
  void OnDestroy() override {
    Write("OnDestroy");
    if (onDestroy) onDestroy(*this);
  }

 private:
  void Write(const char* what) { m_Log->push_back(m_Tag + ":" + what); }
  Log* m_Log;
  std::string m_Tag;
  int m_Order;
};

class LifecycleTest : public ::testing::Test {
 protected:
  // Declared before the world so that it is destroyed after it: the world's teardown calls back
  // into recorders that write here.
  Log log;
  World world;
  // Returns the records and empties the log in one go, so each expectation covers only what
  // happened since the last call.
  Log Take() { return std::exchange(log, {}); }
};

TEST_F(LifecycleTest, FullLifeOfOneComponent) {
  auto* object = world.CreateObject("A");
  auto* rec = object->AddComponent<Recorder>(&log, "a");
  // On an active object Awake and OnEnable run inside AddComponent, while Start waits for the
  // first frame.
  EXPECT_EQ(Take(), (Log{"a:Awake", "a:OnEnable"}));

  world.Step(0.02);  // one fixed step at the default 0.02
  EXPECT_EQ(Take(), (Log{"a:Start", "a:FixedUpdate", "a:Update", "a:LateUpdate"}));
  world.Step(0.01);  // no fixed step; Start never again
  EXPECT_EQ(Take(), (Log{"a:Update", "a:LateUpdate"}));

  // Disabling reports at once and does not wait for a frame.
  rec->SetEnabled(false);
  EXPECT_EQ(Take(), (Log{"a:OnDisable"}));
  // Fixed time keeps adding up while the component is off: 0.01 + 0.02 = 0.03 pays for one step of
  // 0.02.
  world.Step(0.02);  // one fixed step, nothing runs (0.01 stays over)
  EXPECT_EQ(Take(), Log{});
  rec->SetEnabled(true);
  EXPECT_EQ(Take(), (Log{"a:OnEnable"}));

  std::weak_ptr<Component> weak = WeakFrom<Component>(rec);
  world.Destroy(object);
  EXPECT_TRUE(IsValid(weak));  // still alive until the end of the frame
  world.Step(0.01);  // 0.01 left over from before makes a fixed step due
  EXPECT_EQ(Take(), (Log{"a:FixedUpdate", "a:Update", "a:LateUpdate", "a:OnDisable", "a:OnDestroy"}));
  // IsValid is about the object being alive and expired is about its memory. Both are checked,
  // since a destroyed object could still be held by someone.
  EXPECT_FALSE(IsValid(weak));
  EXPECT_TRUE(weak.expired());  // nothing keeps it after the frame
  EXPECT_TRUE(world.Roots().empty());
}

TEST_F(LifecycleTest, InactiveObjectsDelayAwakeUntilActivated) {
  auto* parent = world.CreateObject("P");
  parent->SetActive(false);
  auto* child = world.CreateObject("C", parent->GetTransform());
  auto* rec = child->AddComponent<Recorder>(&log, "c");
  rec->SetEnabled(false);
  EXPECT_EQ(Take(), Log{});
  // ActiveSelf is the object's own flag; ActiveInHierarchy also needs every parent to be active.
  EXPECT_FALSE(child->ActiveInHierarchy());
  EXPECT_TRUE(child->ActiveSelf());

  parent->SetActive(true);  // Awake even though disabled, no OnEnable
  EXPECT_EQ(Take(), (Log{"c:Awake"}));
  rec->SetEnabled(true);
  // The component is enabled throughout, so switching the parent alone drives OnDisable and
  // OnEnable.
  parent->SetActive(false);
  parent->SetActive(true);
  EXPECT_EQ(Take(), (Log{"c:OnEnable", "c:OnDisable", "c:OnEnable"}));

  // A destroyed object that never woke gets no OnDestroy.
  auto* sleeper = world.CreateObject("S", parent->GetTransform());
  // Switched off before the component is added, so Awake never runs and there is nothing for
  // OnDestroy to undo.
  sleeper->SetActive(false);
  sleeper->AddComponent<Recorder>(&log, "s");
  world.DestroyImmediate(sleeper);
  EXPECT_EQ(Take(), Log{});
}

TEST_F(LifecycleTest, ReparentingUnderInactiveParentDisables) {
  auto* off = world.CreateObject("Off");
  off->SetActive(false);
  auto* object = world.CreateObject("A");
  object->AddComponent<Recorder>(&log, "a");
  Take();
  // Neither the object's own flag nor the component's changes here; the new parent alone decides
  // that it is no longer active.
  object->GetTransform()->SetParent(off->GetTransform());
  EXPECT_EQ(Take(), (Log{"a:OnDisable"}));
  object->GetTransform()->SetParent(nullptr);
  EXPECT_EQ(Take(), (Log{"a:OnEnable"}));
}

TEST_F(LifecycleTest, ExecutionOrderThenCreationOrder) {
  auto* object = world.CreateObject("A");
  object->AddComponent<Recorder>(&log, "game1", 0);
  object->AddComponent<Recorder>(&log, "late", 100);
  object->AddComponent<Recorder>(&log, "manager", -100);
  world.CreateObject("B")->AddComponent<Recorder>(&log, "game2", 0);
  Take();
  // A step of 0.01 is below the fixed 0.02, so no FixedUpdate entries appear.
  world.Step(0.01);
  // Each phase runs through all components before the next phase begins. Lower order values go
  // first, and ties such as game1 and game2 keep creation order even across objects.
  EXPECT_EQ(Take(), (Log{"manager:Start", "game1:Start", "game2:Start", "late:Start",
                         "manager:Update", "game1:Update", "game2:Update", "late:Update",
                         "manager:LateUpdate", "game1:LateUpdate", "game2:LateUpdate", "late:LateUpdate"}));
}

TEST_F(LifecycleTest, ComponentsAddedDuringUpdateRunFromTheNextFrame) {
  world.GetTime().SetFixedDeltaTime(10.0);  // no fixed steps here
  auto* object = world.CreateObject("A");
  auto* spawner = object->AddComponent<Recorder>(&log, "spawner");
  spawner->recordFrames = false;
  int spawned = 0;
  spawner->onUpdate = [&](Recorder& self) {
    // Order -5 would place the new component ahead of the spawner, so its absence from the first
    // frame is due to the frame rule and not to its place in the order.
    if (spawned++ == 0) self.GetSceneObject()->AddComponent<Recorder>(&log, "new", -5);
  };
  Take();
  world.Step(0.01);
  // Awake and OnEnable run at once inside Update, but Start, Update and even the LateUpdate of
  // this same frame are held back.
  EXPECT_EQ(Take(), (Log{"spawner:Start", "new:Awake", "new:OnEnable"}));
  world.Step(0.01);
  EXPECT_EQ(Take(), (Log{"new:Start", "new:Update", "new:LateUpdate"}));
}

TEST_F(LifecycleTest, DestroyDuringUpdateIsSafe) {
  auto* a = world.CreateObject("A");
  auto* b = world.CreateObject("B");
  auto* child = world.CreateObject("BChild", b->GetTransform());
  // Order -1 makes this recorder update first and the victim's 5 makes it last, so every
  // destruction happens before the other components have had their Update.
  auto* ra = a->AddComponent<Recorder>(&log, "a", -1);
  b->AddComponent<Recorder>(&log, "b");
  child->AddComponent<Recorder>(&log, "bc");
  auto* victim = a->AddComponent<Recorder>(&log, "victim", 5);
  ra->recordFrames = false;
  // a destroys b (deferred), the victim component now, and itself (deferred)
  ra->onUpdate = [&](Recorder& self) {
    // A deferred destroy leaves b running: it and its child still get Update and LateUpdate in
    // this frame.
    self.GetWorld().Destroy(b);
    // The victim has had Start but its Update was still to come, so the frame loop has to skip a
    // component that vanished while it was running.
    self.GetWorld().DestroyImmediate(victim);
    self.GetWorld().Destroy(self.GetSceneObject());
    self.GetWorld().Destroy(self.GetSceneObject());  // twice is harmless
  };
  std::weak_ptr<SceneObject> weakB = WeakFrom(b);
  std::weak_ptr<SceneObject> weakChild = WeakFrom(child);
  Take();
  world.Step(0.01);
  // Objects queued with Destroy go in the order they were queued, b before a.
  EXPECT_EQ(Take(), (Log{"a:Start", "b:Start", "bc:Start", "victim:Start",
                         "victim:OnDisable", "victim:OnDestroy",  // immediate, inside a's Update
                         "b:Update", "bc:Update", "b:LateUpdate", "bc:LateUpdate",
                         // end of frame: b's subtree stops parent first, then dies children first
                         "b:OnDisable", "bc:OnDisable", "bc:OnDestroy", "b:OnDestroy",
                         "a:OnDisable", "a:OnDestroy"}));
  EXPECT_FALSE(IsValid(weakB));
  EXPECT_FALSE(IsValid(weakChild));
  EXPECT_TRUE(weakB.expired());
  EXPECT_TRUE(world.Roots().empty());
  world.Step(0.01);
  EXPECT_EQ(Take(), Log{});
}

TEST_F(LifecycleTest, OnDestroyMayDestroyAndCreateObjects) {
  auto* parent = world.CreateObject("P");
  auto* child = world.CreateObject("C", parent->GetTransform());
  auto* other = world.CreateObject("Other");
  auto* rc = child->AddComponent<Recorder>(&log, "c");
  other->AddComponent<Recorder>(&log, "o");
  // the child destroys its parent (already dying) and another object, and spawns one
  rc->onDestroy = [&](Recorder& self) {
    // The parent is already being torn down, so this nested call must do nothing; otherwise the
    // child would be destroyed twice.
    self.GetWorld().DestroyImmediate(parent);
    self.GetWorld().DestroyImmediate(other);
    self.GetWorld().CreateObject("Spawned");
  };
  Take();
  world.DestroyImmediate(parent);
  // The other object's teardown runs nested in c's OnDestroy, so its records come after c's own.
  EXPECT_EQ(Take(), (Log{"c:OnDisable", "c:OnDestroy", "o:OnDisable", "o:OnDestroy"}));
  // An object created during teardown is not swept away with the dying tree.
  ASSERT_EQ(world.Roots().size(), 1u);
  EXPECT_EQ(world.Roots()[0]->GetName(), "Spawned");
}

TEST_F(LifecycleTest, CallbackExceptionsAreLoggedAndTheFrameGoesOn) {
  auto* object = world.CreateObject("Thrower");
  auto* bad = object->AddComponent<Recorder>(&log, "bad");
  object->AddComponent<Recorder>(&log, "good");
  bad->recordFrames = false;
  // Only this callback is cut short: the second component's Update and LateUpdate still run in the
  // same frame.
  bad->onUpdate = [](Recorder&) { throw EngineException("boom"); };
  std::vector<std::string> errors;
  SetLogCapture([&](LogLevel level, const std::string& text) {
    if (level == LogLevel::Error) errors.push_back(text);
  });
  Take();
  world.Step(0.01);
  // The capture refers to the local errors vector, so it is removed before that goes out of scope.
  SetLogCapture({});
  EXPECT_EQ(Take(), (Log{"bad:Start", "good:Start", "good:Update", "good:LateUpdate"}));
  ASSERT_EQ(errors.size(), 1u);
  // The message says 'Component' because Recorder does not override TypeName.
  EXPECT_NE(errors[0].find("Update of 'Component' on 'Thrower': boom"), std::string::npos) << errors[0];
}

TEST_F(LifecycleTest, AwakeCanDeactivateItsObject) {
  auto* d = world.CreateObject("D");
  d->SetActive(false);
  auto* rd = d->AddComponent<Recorder>(&log, "d");
  // Awake switches the object off while it is being activated, so the activation must check again
  // before OnEnable. Since OnEnable never ran, no OnDisable is logged either.
  rd->onAwake = [](Recorder& self) { self.GetSceneObject()->SetActive(false); };
  d->SetActive(true);
  EXPECT_EQ(Take(), (Log{"d:Awake"}));
  EXPECT_FALSE(d->ActiveSelf());
  EXPECT_FALSE(rd->IsActiveAndEnabled());
  // The hook sits in Awake, which does not run again, so this time the object stays active.
  d->SetActive(true);  // awake only once
  EXPECT_EQ(Take(), (Log{"d:OnEnable"}));
}

TEST_F(LifecycleTest, ShutdownTearsEverythingDown) {
  Log shutdownLog;
  {
    // The inner block ends the world's life before the log is checked, while the log outside is
    // still there to take the teardown records.
    World local;
    auto* root = local.CreateObject("R");
    root->AddComponent<Recorder>(&shutdownLog, "r");
    local.CreateObject("C", root->GetTransform())->AddComponent<Recorder>(&shutdownLog, "c");
  }
  // Teardown goes over the tree twice: disabling runs parent first, then destruction runs children
  // first, so a child's OnDestroy still finds its parent not yet destroyed.
  EXPECT_EQ(shutdownLog, (Log{"r:Awake", "r:OnEnable", "c:Awake", "c:OnEnable", "r:OnDisable", "c:OnDisable",
                              "c:OnDestroy", "r:OnDestroy"}));
}

TEST_F(LifecycleTest, MisuseIsRefused) {
  auto* object = world.CreateObject("A");
  // A transform belongs to its object for life: it cannot be destroyed alone, and a second one
  // cannot be added.
  EXPECT_THROW(world.Destroy(object->GetTransform()), EngineException);
  EXPECT_THROW(object->AddComponent<Transform>(), EngineException);
  EXPECT_THROW(object->AddComponent("NoSuchType"), EngineException);
  // Valid layers end at 31, so 32 is the first value refused.
  EXPECT_THROW(object->SetLayer(32), EngineException);
  auto* inner = object->AddComponent<Recorder>(&log, "a");
  // Stepping the world from inside a callback would start a frame within a frame. The refusal is
  // an exception, so it surfaces as one logged error and not at the outer Step.
  inner->onUpdate = [](Recorder& self) { self.GetWorld().Step(0.1); };
  std::vector<std::string> errors;
  SetLogCapture([&](LogLevel, const std::string& text) { errors.push_back(text); });
  world.Step(0.01);  // the nested Step throws inside Update and is logged
  SetLogCapture({});
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("inside a frame"), std::string::npos);
  auto keep = WeakFrom(object).lock();  // pins the memory after teardown
  world.DestroyImmediate(object);
  // The held pointer keeps the memory readable, so the object can be asked about its state, but it
  // refuses new components once destroyed.
  EXPECT_FALSE(keep->IsAlive());
  EXPECT_THROW(keep->AddComponent<Recorder>(&log, "late"), EngineException);
}

}  // namespace
}  // namespace engine
