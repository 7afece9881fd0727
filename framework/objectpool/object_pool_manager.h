// The object-pool manager: named pools per object type.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "framework/objectpool/object_pool.h"

namespace framework {

// Main-thread only. A pool is known by its object type and name (the empty
// name is the type's default pool). Pools may be created and destroyed from
// object hooks and from Update; a destroyed pool is not updated again.
class ObjectPoolManager {
 public:
  ObjectPoolManager() = default;
  ~ObjectPoolManager();
  ObjectPoolManager(const ObjectPoolManager&) = delete;
  ObjectPoolManager& operator=(const ObjectPoolManager&) = delete;

  // A pool whose objects are spawned by one user at a time. Throws
  // FrameworkException when a pool of T with that name exists, or for a
  // negative capacity or expire time.
  template <class T>
  ObjectPool<T>* CreateSingleSpawnObjectPool(std::string name = std::string(),
                                             int capacity = ObjectPoolBase::kDefaultCapacity,
                                             float expireTime = ObjectPoolBase::kDefaultExpireTime, int priority = 0) {
    return Create<T>(std::move(name), false, capacity, expireTime, priority);
  }
  // A pool whose objects may be spawned by several users at once.
  template <class T>
  ObjectPool<T>* CreateMultiSpawnObjectPool(std::string name = std::string(),
                                            int capacity = ObjectPoolBase::kDefaultCapacity,
                                            float expireTime = ObjectPoolBase::kDefaultExpireTime, int priority = 0) {
    return Create<T>(std::move(name), true, capacity, expireTime, priority);
  }

  template <class T>
  bool HasObjectPool(std::string_view name = std::string_view()) const {
    return GetObjectPool(typeid(T), name) != nullptr;
  }
  // The pool of T with that name, or null.
  template <class T>
  ObjectPool<T>* GetObjectPool(std::string_view name = std::string_view()) const {
    return static_cast<ObjectPool<T>*>(GetObjectPool(typeid(T), name));
  }
  ObjectPoolBase* GetObjectPool(std::type_index type, std::string_view name) const;

  // Releases every object of the pool (OnRelease(true)) and forgets it;
  // false when there is no such pool.
  template <class T>
  bool DestroyObjectPool(std::string_view name = std::string_view()) {
    return DestroyObjectPool(GetObjectPool(typeid(T), name));
  }
  bool DestroyObjectPool(ObjectPoolBase* pool);

  int Count() const { return static_cast<int>(m_Pools.size()); }
  // Every pool, in creation order or, when asked, by priority (higher first).
  std::vector<ObjectPoolBase*> GetAllObjectPools(bool sortByPriority = false) const;

  // Release / ReleaseAllUnused on every pool.
  void Release();
  void ReleaseAllUnused();

  // Updates every pool, higher priority first (creation order on ties).
  void Update(float elapseSeconds, float realElapseSeconds);
  // Destroys every pool.
  void Shutdown();

 private:
  template <class T>
  ObjectPool<T>* Create(std::string name, bool allowMultiSpawn, int capacity, float expireTime, int priority) {
    RequireNew(typeid(T), name);
    auto pool = std::make_shared<ObjectPool<T>>(std::move(name), allowMultiSpawn, capacity, expireTime, priority);
    ObjectPool<T>* raw = pool.get();
    m_Pools.push_back(std::move(pool));
    return raw;
  }
  void RequireNew(std::type_index type, const std::string& name) const;
  std::vector<std::shared_ptr<ObjectPoolBase>> Snapshot(bool sortByPriority) const;

  // shared_ptr: Update keeps a pool alive while it runs even if a hook destroys it.
  std::vector<std::shared_ptr<ObjectPoolBase>> m_Pools;
};

}  // namespace framework
