/*
 * Checks a static registry that finds shared instances by their exact dynamic type. It does not
 * keep instances alive, so an entry counts only while someone else holds the object and it is not
 * marked destroyed. The fixture resets the registry around each test because its state is shared
 * by the whole process.
 */
#include "framework/registry/component_registry.h"

#include <gtest/gtest.h>

#include "framework/core/exception.h"

namespace framework {
namespace {

struct Manager {
  virtual ~Manager() = default;
};
struct EventManager : Manager {};
struct SoundManager : Manager {};

// A component that can be destroyed while still held.
struct Component : engine::Object {
  // Marks the object as destroyed without freeing it, so a shared_ptr can still hold a dead
  // component.
  void Destroy() { MarkDestroyed(); }
};
struct CameraComponent : Component {};

// Second base first, so the Manager subobject does not start the object.
struct Padding {
  virtual ~Padding() = default;
  long pad = 0;
};
struct MixedManager : Padding, Manager {};

class ComponentRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override { ComponentRegistry::ResetForTests(); }
  void TearDown() override { ComponentRegistry::ResetForTests(); }
};

TEST_F(ComponentRegistryTest, FindsTheInstanceByItsDynamicType) {
  auto events = std::make_shared<EventManager>();
  std::shared_ptr<Manager> asBase = std::make_shared<SoundManager>();
  ComponentRegistry::Register(events);
  ComponentRegistry::Register(asBase);  // registered as SoundManager, not Manager
  EXPECT_EQ(ComponentRegistry::Get<EventManager>(), events);
  EXPECT_EQ(ComponentRegistry::Get<SoundManager>().get(), asBase.get());
  // Lookup needs the exact type: two classes derived from Manager are registered, yet asking for
  // the base finds neither.
  EXPECT_EQ(ComponentRegistry::Get<Manager>(), nullptr);
  EXPECT_EQ(ComponentRegistry::Count(), 2);

  std::shared_ptr<Manager> mixed = std::make_shared<MixedManager>();
  ComponentRegistry::Register(mixed);
  // A Manager pointer and a MixedManager pointer to this object differ in address. Casting the
  // result back must give the original pointer, which fails if the registry hands out the stored
  // address without adjusting it.
  EXPECT_EQ(static_cast<Manager*>(ComponentRegistry::Get<MixedManager>().get()), mixed.get());
}

TEST_F(ComponentRegistryTest, OneLiveInstancePerType) {
  auto first = std::make_shared<EventManager>();
  ComponentRegistry::Register(first);
  ComponentRegistry::Register(first);  // same object again: fine
  try {
    // `first` is still alive, so another object of its type is refused.
    ComponentRegistry::Register(std::make_shared<EventManager>());
    FAIL();
  } catch (const FrameworkException& e) {
    EXPECT_STREQ(e.what(),
                 "Framework component type 'framework::(anonymous namespace)::EventManager' is already registered.");
  }
  EXPECT_THROW(ComponentRegistry::Register(std::shared_ptr<EventManager>()), FrameworkException);
}

TEST_F(ComponentRegistryTest, FreedOrDestroyedInstancesAreNeverReturned) {
  auto events = std::make_shared<EventManager>();
  ComponentRegistry::Register(events);
  events.reset();
  EXPECT_EQ(ComponentRegistry::Get<EventManager>(), nullptr);
  // The temporary dies at the end of this statement, so its entry is dead again at once. That is
  // why Count is 0 below, once the camera is destroyed too.
  ComponentRegistry::Register(std::make_shared<EventManager>());  // its place is free again

  auto camera = std::make_shared<CameraComponent>();
  ComponentRegistry::Register(camera);
  EXPECT_EQ(ComponentRegistry::Get<CameraComponent>(), camera);
  camera->Destroy();  // still held, but dead
  EXPECT_EQ(ComponentRegistry::Get<CameraComponent>(), nullptr);
  EXPECT_EQ(ComponentRegistry::Count(), 0);
}

TEST_F(ComponentRegistryTest, UnregisterRemovesOnlyItsOwnInstance) {
  auto events = std::make_shared<EventManager>();
  auto impostor = std::make_shared<EventManager>();
  ComponentRegistry::Register(events);
  // Same type but another object: Unregister compares the instance, so the entry for `events`
  // stays.
  EXPECT_FALSE(ComponentRegistry::Unregister(impostor));
  EXPECT_EQ(ComponentRegistry::Get<EventManager>(), events);
  EXPECT_TRUE(ComponentRegistry::Unregister(events));
  EXPECT_EQ(ComponentRegistry::Get<EventManager>(), nullptr);
  EXPECT_FALSE(ComponentRegistry::Unregister(events));
}

}  // namespace
}  // namespace framework
