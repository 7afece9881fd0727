/*
 * Keeps the pools in one vector in creation order and finds them by a linear search on object type
 * and name. Object hooks may create or destroy pools during a pass, so the batch methods walk a
 * snapshot that shares ownership and check that each pool is still registered before calling it.
 */
#include "framework/objectpool/object_pool_manager.h"

#include <fmt/format.h>

#include <algorithm>

#include "framework/core/exception.h"
#include "framework/core/type_name.h"

namespace framework {

ObjectPoolManager::~ObjectPoolManager() { Shutdown(); }

void ObjectPoolManager::RequireNew(std::type_index type, const std::string& name) const {
  if (GetObjectPool(type, name) != nullptr) {
    throw FrameworkException(fmt::format("Failed to create object pool '{}': it already exists.",
                                         name.empty() ? TypeName(type) : TypeName(type) + "." + name));
  }
}

ObjectPoolBase* ObjectPoolManager::GetObjectPool(std::type_index type, std::string_view name) const {
  for (const auto& pool : m_Pools) {
    if (pool->ObjectType() == type && pool->Name() == name) return pool.get();
  }
  return nullptr;
}

bool ObjectPoolManager::DestroyObjectPool(ObjectPoolBase* pool) {
  auto it = std::find_if(m_Pools.begin(), m_Pools.end(),
                         [pool](const std::shared_ptr<ObjectPoolBase>& p) { return p.get() == pool; });
  if (pool == nullptr || it == m_Pools.end()) return false;
  // This copy keeps the pool alive once it is erased. Erasing comes first, so a hook run by
  // Shutdown no longer finds the pool, and a nested destroy of it returns false.
  std::shared_ptr<ObjectPoolBase> keep = *it;
  m_Pools.erase(it);
  keep->Shutdown();
  return true;
}

std::vector<std::shared_ptr<ObjectPoolBase>> ObjectPoolManager::Snapshot(bool sortByPriority) const {
  std::vector<std::shared_ptr<ObjectPoolBase>> pools = m_Pools;
  if (sortByPriority) {
    // Stable, so ties keep creation order: priorities 0, 5, 5 run as second, third, first.
    std::stable_sort(pools.begin(), pools.end(),
                     [](const auto& a, const auto& b) { return a->Priority() > b->Priority(); });
  }
  return pools;
}

std::vector<ObjectPoolBase*> ObjectPoolManager::GetAllObjectPools(bool sortByPriority) const {
  std::vector<ObjectPoolBase*> pools;
  for (const auto& pool : Snapshot(sortByPriority)) pools.push_back(pool.get());
  return pools;
}

void ObjectPoolManager::Release() {
  for (const auto& pool : Snapshot(true)) {
    // The pointer is compared as well as the key, because a hook may have destroyed this pool and
    // created another with the same type and name.
    if (GetObjectPool(pool->ObjectType(), pool->Name()) == pool.get()) pool->Release();
  }
}

void ObjectPoolManager::ReleaseAllUnused() {
  for (const auto& pool : Snapshot(true)) {
    if (GetObjectPool(pool->ObjectType(), pool->Name()) == pool.get()) pool->ReleaseAllUnused();
  }
}

void ObjectPoolManager::Update(float elapseSeconds, float realElapseSeconds) {
  for (const auto& pool : Snapshot(true)) {
    // Skip pools destroyed by an earlier pool's hooks in this same Update.
    if (GetObjectPool(pool->ObjectType(), pool->Name()) == pool.get()) pool->Update(elapseSeconds, realElapseSeconds);
  }
}

// Newest first. The list is read afresh each round, so pools that hooks create or destroy
// meanwhile are handled too.
void ObjectPoolManager::Shutdown() {
  while (!m_Pools.empty()) DestroyObjectPool(m_Pools.back().get());
}

}  // namespace framework
