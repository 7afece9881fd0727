// An entity group: a named root object for its instances and the pool that
// keeps hidden instances for reuse.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/scene_object.h"
#include "framework/entity/entity_instance.h"
#include "framework/objectpool/object_pool.h"

namespace framework {

class Entity;
class EntityManager;

// Made by EntityManager::AddEntityGroup; lives until the manager shuts down.
// The pool counts shown and hidden instances alike: hidden ones are released
// when they have not been used for the expire time (checked every
// auto-release interval, on the real-time clock) or when the group holds more
// than its capacity.
class EntityGroup {
 public:
  EntityGroup(EntityManager& manager, std::string name, float instanceAutoReleaseInterval, int instanceCapacity,
              float instanceExpireTime, int instancePriority);
  ~EntityGroup();
  EntityGroup(const EntityGroup&) = delete;
  EntityGroup& operator=(const EntityGroup&) = delete;

  const std::string& Name() const { return m_Name; }

  // Pool settings; negative or NaN values throw FrameworkException. Lowering
  // the capacity or the expire time releases at once what no longer fits.
  float InstanceAutoReleaseInterval() const { return m_Pool.AutoReleaseInterval(); }
  void SetInstanceAutoReleaseInterval(float seconds) { m_Pool.SetAutoReleaseInterval(seconds); }
  int InstanceCapacity() const { return m_Pool.Capacity(); }
  void SetInstanceCapacity(int capacity) { m_Pool.SetCapacity(capacity); }
  float InstanceExpireTime() const { return m_Pool.ExpireTime(); }
  void SetInstanceExpireTime(float seconds) { m_Pool.SetExpireTime(seconds); }
  int InstancePriority() const { return m_Pool.Priority(); }
  void SetInstancePriority(int priority) { m_Pool.ObjectPoolBase::SetPriority(priority); }

  // Instances the group holds, shown and hidden.
  int InstanceCount() const { return m_Pool.Count(); }
  // Shown entities of this group.
  int EntityCount() const { return static_cast<int>(m_EntityIds.size()); }
  bool HasEntity(int entityId) const;
  // Shown entities of this group, in show order.
  std::vector<Entity*> GetAllEntities() const;

  // A locked hidden instance is never released automatically; a lower
  // priority goes first when the group is over capacity. Throws
  // FrameworkException when the entity is not an instance of this group.
  void SetInstanceLocked(const Entity& entity, bool locked);
  void SetInstancePriority(const Entity& entity, int priority);

  // The group's root object ("Entity Group - <name>"), or null when the world
  // has torn it down.
  engine::SceneObject* Root() const;

 private:
  friend class EntityManager;

  EntityInstance& RequireInstance(const Entity& entity, const char* operation) const;

  EntityManager& m_Manager;
  std::string m_Name;
  ObjectPool<EntityInstance> m_Pool;
  std::weak_ptr<engine::SceneObject> m_Root;
  std::vector<int> m_EntityIds;  // shown, in show order
};

}  // namespace framework
