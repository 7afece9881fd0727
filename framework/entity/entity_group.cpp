/*
 * Keeps the ids of a group's shown entities and the pool that holds its instances. Queries turn
 * ids into entities through the manager each time, so one that has been torn down is left out.
 * Lock and priority calls go from an entity to its pool record, once that record is known to
 * belong to this group.
 */
#include "framework/entity/entity_group.h"

#include <algorithm>

#include <fmt/format.h>

#include "framework/core/exception.h"
#include "framework/entity/entity.h"
#include "framework/entity/entity_manager.h"

namespace framework {

// The pool's name is built from m_Name, not from the moved-from parameter; this relies on m_Name
// being declared before m_Pool.
EntityGroup::EntityGroup(EntityManager& manager, std::string name, float instanceAutoReleaseInterval,
                         int instanceCapacity, float instanceExpireTime, int instancePriority)
    : m_Manager(manager),
      m_Name(std::move(name)),
      m_Pool("Entity Instance Pool (" + m_Name + ")", false, instanceCapacity, instanceExpireTime, instancePriority) {
  m_Pool.SetAutoReleaseInterval(instanceAutoReleaseInterval);
}

EntityGroup::~EntityGroup() = default;

bool EntityGroup::HasEntity(int entityId) const {
  return std::find(m_EntityIds.begin(), m_EntityIds.end(), entityId) != m_EntityIds.end();
}

std::vector<Entity*> EntityGroup::GetAllEntities() const {
  std::vector<Entity*> entities;
  entities.reserve(m_EntityIds.size());
  for (int id : m_EntityIds) {
    // Null for an id whose logic is torn down, so the result can be shorter than EntityCount().
    if (Entity* entity = m_Manager.GetEntity(id)) entities.push_back(entity);
  }
  return entities;
}

EntityInstance& EntityGroup::RequireInstance(const Entity& entity, const char* operation) const {
  // An entity that was unbound has both pointers null and is refused here too.
  if (entity.m_Group != this || entity.m_Instance == nullptr) {
    throw FrameworkException(fmt::format("Failed to {} of entity {}: it is not an instance of entity group '{}'.",
                                         operation, entity.Id(), m_Name));
  }
  return *entity.m_Instance;
}

void EntityGroup::SetInstanceLocked(const Entity& entity, bool locked) {
  m_Pool.SetLocked(&RequireInstance(entity, "lock the instance"), locked);
}

void EntityGroup::SetInstancePriority(const Entity& entity, int priority) {
  m_Pool.SetPriority(&RequireInstance(entity, "set the instance priority"), priority);
}

engine::SceneObject* EntityGroup::Root() const {
  auto root = m_Root.lock();
  return root && root->IsAlive() ? root.get() : nullptr;
}

}  // namespace framework
