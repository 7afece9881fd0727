// Object pools: reusable objects of one type, released when unused too long
// or beyond capacity.
#pragma once

#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "framework/objectpool/object_base.h"

namespace framework {

// One pooled object as statistics see it.
struct ObjectInfo {
  std::string Name;
  bool Locked = false;
  bool CustomCanReleaseFlag = true;
  int Priority = 0;
  double LastUseTime = 0.0;
  int SpawnCount = 0;
  bool IsInUse() const { return SpawnCount > 0; }
};

// Chooses what to release among `candidates` (unused, unlocked, releasable):
// `toReleaseCount` is how many the pool is over capacity, and objects last
// used at or before `expireTimeBoundary` (pool clock) have expired. Must
// return a subset of `candidates`.
using ReleaseObjectFilterCallback = std::function<std::vector<ObjectBase*>(
    const std::vector<ObjectBase*>& candidates, int toReleaseCount, double expireTimeBoundary)>;

// The type-independent part of every pool. Main-thread only. The pool's
// clock advances by the real elapse seconds each Update; use times are read
// from it. Object hooks run after the pool's state is updated; OnRelease
// runs after the object has left the pool. A pool must not be destroyed from
// the hooks of its own objects.
class ObjectPoolBase {
 public:
  static constexpr int kDefaultCapacity = std::numeric_limits<int>::max();
  static constexpr float kDefaultExpireTime = std::numeric_limits<float>::infinity();

  ObjectPoolBase(std::string name, std::type_index objectType, bool allowMultiSpawn, int capacity, float expireTime,
                 int priority);
  virtual ~ObjectPoolBase();  // releases every object with OnRelease(true)
  ObjectPoolBase(const ObjectPoolBase&) = delete;
  ObjectPoolBase& operator=(const ObjectPoolBase&) = delete;

  const std::string& Name() const { return m_Name; }
  // "<type>" or "<type>.<name>": the pool's name in messages.
  std::string FullName() const;
  std::type_index ObjectType() const { return m_ObjectType; }
  bool AllowMultiSpawn() const { return m_AllowMultiSpawn; }

  int Count() const { return static_cast<int>(m_Objects.size()); }
  // Objects that release could take now (unused, unlocked, releasable).
  int CanReleaseCount() const;

  // Seconds between automatic releases in Update; starts as the expire time.
  float AutoReleaseInterval() const { return m_AutoReleaseInterval; }
  void SetAutoReleaseInterval(float seconds);
  // Setting capacity or expire time releases at once what no longer fits.
  // Negative (or NaN) values throw FrameworkException.
  int Capacity() const { return m_Capacity; }
  void SetCapacity(int capacity);
  float ExpireTime() const { return m_ExpireTime; }
  void SetExpireTime(float seconds);
  // Higher-priority pools are updated first.
  int Priority() const { return m_Priority; }
  void SetPriority(int priority) { m_Priority = priority; }
  // The pool's clock in seconds.
  double Now() const { return m_Now; }

  // Releases expired objects and as many more as the pool is over capacity
  // (lowest priority first, then least recently used).
  void Release();
  // The same with an explicit count to release beyond the expired ones.
  void Release(int toReleaseCount);
  // Releases what `filter` picks (see ReleaseObjectFilterCallback).
  void Release(int toReleaseCount, const ReleaseObjectFilterCallback& filter);
  // Releases every object that is unused, unlocked and releasable.
  void ReleaseAllUnused();

  // Every object, in registration order.
  std::vector<ObjectInfo> GetAllObjectInfos() const;

  // Advances the clock; releases when the auto-release interval has passed.
  void Update(float elapseSeconds, float realElapseSeconds);
  // Releases every object, in use or not, with OnRelease(true).
  void Shutdown();

 protected:
  ObjectBase* RegisterObject(std::unique_ptr<ObjectBase> object, bool spawned);
  bool CanSpawnObject(std::string_view name) const;
  ObjectBase* SpawnObject(std::string_view name);
  void UnspawnObject(const void* target);
  void SetObjectLocked(const void* target, bool locked);
  void SetObjectPriority(const void* target, int priority);
  bool ReleaseObject(const void* target);
  ObjectBase* Find(const void* target) const;

 private:
  ObjectBase& Require(const void* target, const char* operation) const;
  ObjectBase* FindSpawnable(std::string_view name) const;
  std::vector<ObjectBase*> CanReleaseObjects() const;
  static std::vector<ObjectBase*> DefaultReleaseFilter(const std::vector<ObjectBase*>& candidates,
                                                       int toReleaseCount, double expireTimeBoundary);
  void ReleaseChosen(const std::vector<ObjectBase*>& chosen, bool isShutdown);
  static void RunHook(ObjectBase& object, void (ObjectBase::*hook)());

  std::string m_Name;
  std::type_index m_ObjectType;
  bool m_AllowMultiSpawn;
  int m_Capacity;
  float m_ExpireTime;
  float m_AutoReleaseInterval;
  int m_Priority;
  double m_Now = 0.0;
  double m_AutoReleaseTime = 0.0;
  std::unordered_map<const void*, std::unique_ptr<ObjectBase>> m_Objects;  // by target
  std::vector<ObjectBase*> m_Order;                                        // registration order
  std::map<std::string, std::vector<ObjectBase*>, std::less<>> m_ByName;   // registration order per name
};

// A pool of T (derived from ObjectBase).
template <class T>
class ObjectPool final : public ObjectPoolBase {
  static_assert(std::is_base_of_v<ObjectBase, T>, "pooled objects must derive from ObjectBase");

 public:
  ObjectPool(std::string name, bool allowMultiSpawn, int capacity, float expireTime, int priority)
      : ObjectPoolBase(std::move(name), typeid(T), allowMultiSpawn, capacity, expireTime, priority) {}

  // Takes ownership of `object`; when `spawned`, it counts as spawned once
  // (OnSpawn runs). Throws FrameworkException for null or a target already
  // in the pool. May release unused objects when over capacity, the new one
  // included when it is not spawned.
  T* Register(std::unique_ptr<T> object, bool spawned) {
    return static_cast<T*>(RegisterObject(std::move(object), spawned));
  }
  // True when Spawn(name) would return an object.
  bool CanSpawn(std::string_view name = std::string_view()) const { return CanSpawnObject(name); }
  // An object of that name, spawned once more: in a single-spawn pool only an
  // unused one, in a multi-spawn pool any. Null when there is none.
  T* Spawn(std::string_view name = std::string_view()) { return static_cast<T*>(SpawnObject(name)); }
  // Gives back one spawn. Throws FrameworkException when the object is not in
  // the pool or not spawned.
  void Unspawn(T* object) { UnspawnObject(object != nullptr ? object->Target() : nullptr); }
  void UnspawnTarget(const void* target) { UnspawnObject(target); }
  // Throw FrameworkException when the object is not in the pool.
  void SetLocked(T* object, bool locked) { SetObjectLocked(object != nullptr ? object->Target() : nullptr, locked); }
  void SetPriority(T* object, int priority) {
    SetObjectPriority(object != nullptr ? object->Target() : nullptr, priority);
  }
  // Releases that object now; false when it is not in the pool, in use,
  // locked or not releasable.
  bool ReleaseObject(T* object) { return ObjectPoolBase::ReleaseObject(object != nullptr ? object->Target() : nullptr); }
  // The object known by `target`, or null.
  T* FindByTarget(const void* target) const { return static_cast<T*>(Find(target)); }
};

}  // namespace framework
