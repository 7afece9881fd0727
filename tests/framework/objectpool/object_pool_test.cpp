/*
 * Drives object pools through an ObjectPoolManager and checks which objects are handed out, kept
 * or destroyed. The fixture holds one manager and one log, and the Thing objects registered
 * through Add write their hooks into that log, so a test can compare the exact order of events.
 * Pool time moves only when a test calls Update, which makes expiry repeatable. Pools own what is
 * registered with them, so a raw Thing pointer may be used only until a release destroys its
 * object.
 */
#include "framework/objectpool/object_pool_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/exception.h"

namespace framework {
namespace {

// Logs its hooks as "<name>:<hook>"; optionally wraps a target of its own.
class Thing : public ObjectBase {
 public:
  Thing(std::string name, std::vector<std::string>& log, const void* target = nullptr)
      : ObjectBase(std::move(name)), m_Log(log), m_Target(target) {}
  // Without a wrapped target the object is its own target, so two Things with the same name still
  // have different targets and can share a pool.
  const void* Target() const override { return m_Target != nullptr ? m_Target : this; }
  bool CustomCanReleaseFlag() const override { return releasable; }
  bool releasable = true;
  // Runs inside OnRelease, after the log entry is written, so a test can call back into the
  // manager in the middle of a release.
  std::function<void()> onRelease;

 protected:
  void OnSpawn() override { m_Log.push_back(Name() + ":spawn"); }
  void OnUnspawn() override { m_Log.push_back(Name() + ":unspawn"); }
  void OnRelease(bool isShutdown) override {
    m_Log.push_back(Name() + (isShutdown ? ":release-shutdown" : ":release"));
    if (onRelease) onRelease();
  }

 private:
  // Held by reference, so the log has to outlive each Thing, including those released when their
  // pool is destroyed.
  std::vector<std::string>& m_Log;
  const void* m_Target;
};

// A second element type, used only to show that pools with equal names but different types are
// separate.
class Other : public ObjectBase {};

class ObjectPoolTest : public ::testing::Test {
 protected:
  // The priority is set before Register because registering may already release objects by
  // priority when the pool is over capacity. With `spawned` true the object starts in use and logs
  // a spawn.
  Thing* Add(ObjectPool<Thing>* pool, const std::string& name, bool spawned = false, int priority = 0) {
    auto thing = std::make_unique<Thing>(name, log);
    thing->SetPriority(priority);
    return pool->Register(std::move(thing), spawned);
  }
  std::vector<std::string> Names(const ObjectPoolBase& pool) const {
    std::vector<std::string> names;
    for (const ObjectInfo& info : pool.GetAllObjectInfos()) names.push_back(info.Name);
    return names;
  }
  // Declared before the manager so that it is destroyed after it; hooks that run while the manager
  // goes away still find a live log.
  std::vector<std::string> log;
  ObjectPoolManager manager;
};

TEST_F(ObjectPoolTest, SingleSpawnHandsEachObjectToOneUser) {
  auto* pool = manager.CreateSingleSpawnObjectPool<Thing>("Bullets");
  EXPECT_FALSE(pool->AllowMultiSpawn());
  Thing* first = Add(pool, "bullet");
  Thing* second = Add(pool, "bullet");
  EXPECT_TRUE(pool->CanSpawn("bullet"));
  EXPECT_FALSE(pool->CanSpawn("shell"));
  EXPECT_EQ(pool->Spawn("bullet"), first);
  EXPECT_EQ(pool->Spawn("bullet"), second);
  EXPECT_EQ(pool->Spawn("bullet"), nullptr);
  EXPECT_FALSE(pool->CanSpawn("bullet"));
  EXPECT_EQ(pool->CanReleaseCount(), 0);
  // Only "first" is free now, so the next Spawn has to return it. Its count goes 1, 0, 1.
  pool->Unspawn(first);
  EXPECT_EQ(pool->Spawn("bullet"), first);
  EXPECT_EQ(first->SpawnCount(), 1);
  // Registering unspawned objects and the failed Spawn leave no entry; only the three successful
  // spawns and the one unspawn do.
  EXPECT_EQ(log, (std::vector<std::string>{"bullet:spawn", "bullet:spawn", "bullet:unspawn", "bullet:spawn"}));
}

TEST_F(ObjectPoolTest, MultiSpawnCountsEverySpawn) {
  auto* pool = manager.CreateMultiSpawnObjectPool<Thing>("Shared");
  // Registering as spawned counts as the first use. Spawn makes it 2, the two Unspawn calls bring
  // it to 0, and a third has nothing left to undo.
  Thing* shared = Add(pool, "atlas", true);
  EXPECT_EQ(pool->Spawn("atlas"), shared);
  EXPECT_EQ(shared->SpawnCount(), 2);
  pool->Unspawn(shared);
  pool->Unspawn(shared);
  EXPECT_FALSE(shared->IsInUse());
  EXPECT_THROW(pool->Unspawn(shared), FrameworkException);  // not spawned
}

TEST_F(ObjectPoolTest, OverCapacityReleasesLowPriorityThenLeastRecentlyUsed) {
  auto* pool = manager.CreateSingleSpawnObjectPool<Thing>("Cap", 2);
  Add(pool, "low", false, -1);
  Add(pool, "in-use", true, -5);  // in use: never released
  // Moves the clock to 1, so objects registered from here on have a later use time than "low".
  pool->Update(1.0F, 1.0F);
  Add(pool, "newer", false, 0);  // three objects, capacity 2: "low" goes
  EXPECT_EQ(Names(*pool), (std::vector<std::string>{"in-use", "newer"}));
  EXPECT_EQ(log.back(), "low:release");

  Add(pool, "later", false, 0);  // same priority and use time as "newer"
  // On a tie the first in registration order goes.
  EXPECT_EQ(Names(*pool), (std::vector<std::string>{"in-use", "later"}));

  Thing* locked = Add(pool, "locked");
  pool->SetLocked(locked, true);
  // Register released at once: "later" went, "locked" was not locked yet but registered after it.
  EXPECT_EQ(pool->Count(), 2);
  EXPECT_EQ(Names(*pool), (std::vector<std::string>{"in-use", "locked"}));

  // Capacity is a goal and not a hard limit: one object is in use and the other locked, so two
  // stay in a pool of capacity 0.
  pool->SetCapacity(0);  // nothing left that may go
  EXPECT_EQ(pool->Count(), 2);
  pool->SetLocked(locked, false);
  // With the lock gone "locked" may be released, while "in-use" stays although the pool is still
  // over capacity.
  pool->Release();
  EXPECT_EQ(Names(*pool), (std::vector<std::string>{"in-use"}));
}

TEST_F(ObjectPoolTest, UnusedObjectsExpireOnThePoolClock) {
  auto* pool = manager.CreateSingleSpawnObjectPool<Thing>("Expire", ObjectPoolBase::kDefaultCapacity, 10.0F);
  EXPECT_EQ(pool->AutoReleaseInterval(), 10.0F);
  // The interval starts out equal to the expire time of 10. At 1, every forward step below is long
  // enough to start a release pass.
  pool->SetAutoReleaseInterval(1.0F);
  Thing* a = Add(pool, "a", true);
  Thing* b = Add(pool, "b", true);
  pool->Unspawn(a);  // last used at 0
  manager.Update(5.0F, 5.0F);
  pool->Unspawn(b);  // last used at 5
  EXPECT_DOUBLE_EQ(b->LastUseTime(), 5.0);
  manager.Update(4.0F, 4.0F);  // t = 9: nothing expired yet
  EXPECT_EQ(pool->Count(), 2);
  // "a" has been idle for 10 - 0 = 10, which already counts as expired, while "b" has been idle
  // for only 10 - 5 = 5.
  manager.Update(1.0F, 1.0F);  // t = 10: "a" expired
  EXPECT_EQ(Names(*pool), (std::vector<std::string>{"b"}));
  Thing* c = Add(pool, "c", true);  // in use: never expires
  (void)c;
  manager.Update(100.0F, 100.0F);
  EXPECT_EQ(Names(*pool), (std::vector<std::string>{"c"}));
  manager.Update(-3.0F, -3.0F);  // time never runs backwards
  // The clock stands at 5 + 4 + 1 + 100 = 110; the step of -3 added nothing.
  EXPECT_DOUBLE_EQ(pool->Now(), 110.0);
}

TEST_F(ObjectPoolTest, ExplicitReleasesRespectUseLocksAndCustomFlags) {
  auto* pool = manager.CreateSingleSpawnObjectPool<Thing>();
  Thing* used = Add(pool, "used", true);
  Thing* locked = Add(pool, "locked");
  Thing* pinned = Add(pool, "pinned");
  Thing* free = Add(pool, "free");
  Thing* loose = Add(pool, "loose");
  locked->SetLocked(true);
  pinned->releasable = false;
  // Of five objects, one is in use, one locked and one refused by its custom flag, which leaves
  // "free" and "loose".
  EXPECT_EQ(pool->CanReleaseCount(), 2);
  EXPECT_FALSE(pool->ReleaseObject(used));
  EXPECT_FALSE(pool->ReleaseObject(locked));
  EXPECT_FALSE(pool->ReleaseObject(pinned));
  // The object is destroyed here, so `free` must not be dereferenced afterwards. The same holds
  // for `loose` after ReleaseAllUnused.
  EXPECT_TRUE(pool->ReleaseObject(free));
  EXPECT_FALSE(pool->ReleaseObject(nullptr));
  pool->ReleaseAllUnused();
  EXPECT_EQ(Names(*pool), (std::vector<std::string>{"used", "locked", "pinned"}));
  (void)loose;

  // A filter may only choose candidates.
  Thing* fresh = Add(pool, "fresh");
  // `used` is in use and so not a candidate. The throw releases nothing: the next filter is still
  // offered "fresh".
  EXPECT_THROW(pool->Release(1, [&](const std::vector<ObjectBase*>&, int, double) {
    return std::vector<ObjectBase*>{used};
  }),
               FrameworkException);
  // The filter's answer decides, not the count: 0 is requested, yet the returned candidate is
  // released and four objects become three.
  pool->Release(0, [&](const std::vector<ObjectBase*>& candidates, int count, double) {
    EXPECT_EQ(count, 0);
    EXPECT_EQ(candidates, (std::vector<ObjectBase*>{fresh}));
    return candidates;
  });
  EXPECT_EQ(pool->Count(), 3);
}

TEST_F(ObjectPoolTest, TargetsIdentifyWrappedObjectsAndMisuseThrows) {
  auto* pool = manager.CreateSingleSpawnObjectPool<Thing>("Wrapped");
  int instanceA = 0;
  int instanceB = 0;
  pool->Register(std::make_unique<Thing>("a", log, &instanceA), true);
  // Refused because of the shared target; the different name does not help.
  EXPECT_THROW(pool->Register(std::make_unique<Thing>("a2", log, &instanceA), false), FrameworkException);
  EXPECT_THROW(pool->Register(nullptr, false), FrameworkException);
  pool->UnspawnTarget(&instanceA);
  // Unspawning only ends the use. The object stays registered and can still be found by its
  // target.
  EXPECT_NE(pool->FindByTarget(&instanceA), nullptr);
  EXPECT_THROW(pool->UnspawnTarget(&instanceB), FrameworkException);
  EXPECT_THROW(pool->UnspawnTarget(nullptr), FrameworkException);
  Thing stray("stray", log);
  EXPECT_THROW(pool->SetLocked(&stray, true), FrameworkException);
  try {
    pool->Unspawn(&stray);
    ADD_FAILURE() << "unspawned a foreign object";
  } catch (const FrameworkException& e) {
    // The message has to name the element type and the pool, so the failing pool can be told from
    // others.
    EXPECT_NE(std::string(e.what()).find("Thing.Wrapped"), std::string::npos) << e.what();
  }
  EXPECT_THROW(pool->SetCapacity(-1), FrameworkException);
  EXPECT_THROW(pool->SetExpireTime(-1.0F), FrameworkException);
}

TEST_F(ObjectPoolTest, ManagerKeysPoolsByTypeAndName) {
  auto* bullets = manager.CreateSingleSpawnObjectPool<Thing>("Bullets", 4, 1.0F, 3);
  // The spawn mode is not part of the key, so a multi-spawn pool cannot reuse the type and name of
  // a single-spawn one.
  EXPECT_THROW(manager.CreateMultiSpawnObjectPool<Thing>("Bullets"), FrameworkException);
  auto* otherBullets = manager.CreateSingleSpawnObjectPool<Other>("Bullets");
  auto* defaults = manager.CreateMultiSpawnObjectPool<Thing>();
  EXPECT_EQ(manager.Count(), 3);
  EXPECT_EQ(manager.GetObjectPool<Thing>("Bullets"), bullets);
  EXPECT_EQ(manager.GetObjectPool<Other>("Bullets"), otherBullets);
  EXPECT_EQ(manager.GetObjectPool<Thing>(), defaults);
  EXPECT_FALSE(manager.HasObjectPool<Other>());
  EXPECT_EQ(bullets->Capacity(), 4);
  EXPECT_EQ(bullets->ExpireTime(), 1.0F);
  EXPECT_EQ(manager.GetAllObjectPools(true).front(), bullets);  // highest priority first
  EXPECT_THROW(manager.CreateSingleSpawnObjectPool<Thing>("Bad", -1), FrameworkException);

  Add(bullets, "b", true);
  Add(bullets, "c");
  EXPECT_TRUE(manager.DestroyObjectPool<Thing>("Bullets"));
  EXPECT_FALSE(manager.DestroyObjectPool<Thing>("Bullets"));
  // Destroying a pool releases spawned objects too. "b" gets no unspawn entry, and both hooks see
  // isShutdown as true.
  EXPECT_EQ(log, (std::vector<std::string>{"b:spawn", "b:release-shutdown", "c:release-shutdown"}));
  manager.Shutdown();
  EXPECT_EQ(manager.Count(), 0);
}

TEST_F(ObjectPoolTest, APoolDestroyedDuringUpdateIsNotUpdatedAgain) {
  // Priority 10 against 0 puts First ahead of Second in the update order, so Second is destroyed
  // before its own turn comes.
  auto* first = manager.CreateSingleSpawnObjectPool<Thing>("First", ObjectPoolBase::kDefaultCapacity, 1.0F, 10);
  auto* second = manager.CreateSingleSpawnObjectPool<Thing>("Second", ObjectPoolBase::kDefaultCapacity, 1.0F, 0);
  Thing* expiring = Add(first, "expiring", true);
  first->Unspawn(expiring);
  Add(second, "victim", true);
  // This hook fires during manager.Update, so the manager loses a pool while it is still working
  // through them.
  expiring->onRelease = [this] { manager.DestroyObjectPool<Thing>("Second"); };
  (void)second;
  manager.Update(2.0F, 2.0F);  // ASan reports any use of the destroyed pool
  EXPECT_EQ(manager.Count(), 1);
  // "expiring" has been idle for 2 with an expire time of 1, so it goes. Its entry precedes the
  // victim's because OnRelease logs before it calls the hook.
  EXPECT_EQ(log, (std::vector<std::string>{"expiring:spawn", "expiring:unspawn", "victim:spawn", "expiring:release",
                                           "victim:release-shutdown"}));
}

}  // namespace
}  // namespace framework
