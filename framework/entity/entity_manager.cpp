// Set-up, groups, queries, the frame and shutdown of the entity manager.
#include "framework/entity/entity_manager.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/scene/transform.h"
#include "framework/core/exception.h"
#include "framework/event/event_pool.h"
#include "framework/pool/reference_pool.h"

namespace framework {

// Does nothing for a manager that was never initialized; after an explicit Shutdown it finds the
// groups and shown entities already cleared.
EntityManager::~EntityManager() { Shutdown(); }

void EntityManager::Initialize(EntityManagerServices services) {
  // A set m_World is what marks the manager as initialized. Both checks come before any member is
  // written, so a refused call changes nothing.
  if (m_World) throw FrameworkException("Failed to initialize the entity manager: it is already initialized.");
  if (!services.World) throw FrameworkException("Failed to initialize the entity manager: it needs a world.");
  m_World = services.World;
  m_Services = std::move(services);
  m_InstanceRoot = engine::WeakFrom(m_World->CreateObject("Entity Instances", m_Services.InstanceRootParent));
}

void EntityManager::RequireInitialized(const char* operation) const {
  // The text completes "Failed to ...", so callers pass a verb phrase such as "add an entity
  // group".
  if (!m_World) throw FrameworkException(fmt::format("Failed to {}: the entity manager is not initialized.", operation));
}

engine::SceneObject* EntityManager::InstanceRoot() const {
  auto root = m_InstanceRoot.lock();
  return root && root->IsAlive() ? root.get() : nullptr;
}

// --- groups ---------------------------------------------------------------

bool EntityManager::AddEntityGroup(const std::string& entityGroupName, float instanceAutoReleaseInterval,
                                   int instanceCapacity, float instanceExpireTime, int instancePriority) {
  RequireInitialized("add an entity group");
  if (entityGroupName.empty()) throw FrameworkException("Failed to add an entity group: the name is empty.");
  // A second request for a name leaves the existing group and its pool settings as they are.
  if (HasEntityGroup(entityGroupName)) return false;
  // The constructor throws on negative or NaN pool settings; building the group before the push
  // keeps a failed one out of m_Groups.
  auto group = std::make_unique<EntityGroup>(*this, entityGroupName, instanceAutoReleaseInterval, instanceCapacity,
                                             instanceExpireTime, instancePriority);
  m_Groups.push_back(std::move(group));
  // Called for its side effect: the group's root object exists from now on, not only from the
  // first show.
  GroupRoot(*m_Groups.back());
  return true;
}

bool EntityManager::HasEntityGroup(const std::string& entityGroupName) const {
  return GetEntityGroup(entityGroupName) != nullptr;
}

EntityGroup* EntityManager::GetEntityGroup(const std::string& entityGroupName) const {
  for (const auto& group : m_Groups) {
    if (group->Name() == entityGroupName) return group.get();
  }
  return nullptr;
}

std::vector<EntityGroup*> EntityManager::GetAllEntityGroups() const {
  std::vector<EntityGroup*> groups;
  groups.reserve(m_Groups.size());
  for (const auto& group : m_Groups) groups.push_back(group.get());
  return groups;
}

engine::Transform* EntityManager::GroupRoot(EntityGroup& group) {
  // Roots torn down by someone else are made again: instances need a parent.
  engine::SceneObject* instanceRoot = InstanceRoot();
  if (!instanceRoot) {
    instanceRoot = m_World->CreateObject("Entity Instances", m_Services.InstanceRootParent);
    m_InstanceRoot = engine::WeakFrom(instanceRoot);
  }
  // Settled after the common root, because a new group root is parented to it.
  engine::SceneObject* root = group.Root();
  if (!root) {
    root = m_World->CreateObject("Entity Group - " + group.Name(), instanceRoot->GetTransform());
    group.m_Root = engine::WeakFrom(root);
  }
  return root->GetTransform();
}

// --- queries --------------------------------------------------------------

EntityManager::ShownEntity* EntityManager::FindShown(int entityId) {
  // The pointer leads into m_Shown itself, so it must not be used after the entry has been
  // removed, for instance by a hook that hides the entity.
  auto it = m_Shown.find(entityId);
  return it == m_Shown.end() ? nullptr : &it->second;
}

const EntityManager::ShownEntity* EntityManager::FindShown(int entityId) const {
  auto it = m_Shown.find(entityId);
  return it == m_Shown.end() ? nullptr : &it->second;
}

const EntityManager::ShownEntity& EntityManager::RequireShown(int entityId, const char* operation) const {
  const ShownEntity* shown = FindShown(entityId);
  if (!shown) throw FrameworkException(fmt::format("Failed to {} entity {}: it is not shown.", operation, entityId));
  return *shown;
}

Entity* EntityManager::LiveLogic(const ShownEntity& shown) const {
  auto logic = shown.logic.lock();
  return logic && logic->IsAlive() ? logic.get() : nullptr;
}

// Stricter than FindShown: an id still listed in m_Shown counts as absent once its logic component
// is torn down.
bool EntityManager::HasEntity(int entityId) const { return GetEntity(entityId) != nullptr; }

bool EntityManager::HasEntity(const std::string& entityAssetName) const { return GetEntity(entityAssetName) != nullptr; }

Entity* EntityManager::GetEntity(int entityId) const {
  const ShownEntity* shown = FindShown(entityId);
  return shown ? LiveLogic(*shown) : nullptr;
}

Entity* EntityManager::GetEntity(const std::string& entityAssetName) const {
  // The first match in m_ShownOrder wins, whatever the ids: if 7 and then 3 are listed with the
  // same asset, 7 is returned.
  for (int id : m_ShownOrder) {
    Entity* entity = GetEntity(id);
    if (entity && entity->EntityAssetName() == entityAssetName) return entity;
  }
  return nullptr;
}

std::vector<Entity*> EntityManager::GetEntities(const std::string& entityAssetName) const {
  std::vector<Entity*> entities;
  for (int id : m_ShownOrder) {
    Entity* entity = GetEntity(id);
    if (entity && entity->EntityAssetName() == entityAssetName) entities.push_back(entity);
  }
  return entities;
}

std::vector<Entity*> EntityManager::GetAllLoadedEntities() const {
  std::vector<Entity*> entities;
  entities.reserve(m_ShownOrder.size());
  for (int id : m_ShownOrder) {
    if (Entity* entity = GetEntity(id)) entities.push_back(entity);
  }
  return entities;
}

std::vector<int> EntityManager::GetAllLoadingEntityIds() const {
  std::vector<int> ids;
  ids.reserve(m_Loading.size());
  for (const auto& [serial, loading] : m_Loading) ids.push_back(loading.entityId);
  return ids;
}

bool EntityManager::IsLoadingEntity(int entityId) const { return m_LoadingSerialOfId.contains(entityId); }

const std::any* EntityManager::GetLoadingUserData(int entityId) const {
  // Goes from entity id to serial and from serial to the loading record. The pointer returned
  // leads into that record and is valid only as long as the record is.
  auto serial = m_LoadingSerialOfId.find(entityId);
  if (serial == m_LoadingSerialOfId.end()) return nullptr;
  auto loading = m_Loading.find(serial->second);
  return loading == m_Loading.end() ? nullptr : &loading->second.userData;
}

bool EntityManager::IsValidEntity(const Entity* entity) const {
  // The pointer serves only as a key and is never dereferenced, so a caller may pass one whose
  // entity is long gone. The entry found must also still lead to live logic at that same address.
  auto it = m_IdOfEntity.find(entity);
  if (it == m_IdOfEntity.end()) return false;
  const ShownEntity* shown = FindShown(it->second);
  return shown && LiveLogic(*shown) == entity;
}

// --- services -------------------------------------------------------------

ResourceManager* EntityManager::Resources() const {
  // Asked for on every call instead of being stored; null when no getter was supplied or the
  // getter has nothing to give.
  return m_Services.Resources ? m_Services.Resources() : nullptr;
}

void EntityManager::FireEvent(GameEventArgs* e) {
  EventPool* events = m_Services.Events ? m_Services.Events() : nullptr;
  if (!events) {
    // This method takes over the record: with no event pool to deliver it and give it back, it is
    // returned here. Callers must not touch it after the call.
    ReferencePool::Release(e);
    return;
  }
  events->Fire(this, e);
}

void EntityManager::LogHookFailure(const Entity& entity, const char* hookName, const std::exception& e) {
  engine::LogError("Failed to run {} of entity {} ('{}'): {}", hookName, entity.Id(), entity.TypeName(), e.what());
}

// --- frame ----------------------------------------------------------------

void EntityManager::Update(float elapseSeconds, float realElapseSeconds) {
  // A hook may show or hide entities: walk a copy and skip ids gone meanwhile.
  // The copy reuses its buffer from frame to frame (a nested Update, from a
  // hook, simply gets a buffer of its own).
  std::vector<int> ids = std::move(m_UpdateOrder);
  ids.assign(m_ShownOrder.begin(), m_ShownOrder.end());
  for (int id : ids) {
    // Looked up afresh for each id: if the hook of 4 hides 9, the lookup of 9 gives null and it is
    // skipped. An id first shown during the walk is not in the copy and waits for the next Update.
    Entity* entity = GetEntity(id);
    if (!entity) continue;
    RunHook(*entity, "OnUpdate", [&] { entity->OnUpdate(elapseSeconds, realElapseSeconds); });
  }
  // Handing the buffer back keeps its capacity for the next frame.
  m_UpdateOrder = std::move(ids);
  // Walked by index with the size read anew each time, so a group added while a pool updates
  // cannot invalidate the loop.
  for (std::size_t i = 0; i < m_Groups.size(); ++i) m_Groups[i]->m_Pool.Update(elapseSeconds, realElapseSeconds);
}

void EntityManager::Shutdown() {
  if (!m_World) return;
  // Children are hidden with their parents; walk a copy of the order.
  const std::vector<int> ids = m_ShownOrder;
  for (int id : ids) {
    // An earlier hide may have taken this id along: with parent 1 and child 2, hiding 1 hides 2 as
    // well, and 2 is skipped on its turn.
    if (FindShown(id)) HideShown(id, true, {});
  }
  HideAllLoadingEntities();
  m_Groups.clear();  // releases every pooled instance
  // Only after the groups: releasing an instance unbinds its logic before destroying the object.
  // Were the root destroyed first, logic still bound would call back into this manager from
  // OnDestroy.
  if (engine::SceneObject* root = InstanceRoot()) m_World->DestroyImmediate(root);
  m_InstanceRoot.reset();
  // Drops whatever entries are left, so that later queries find nothing and no old entity address
  // remains as a key.
  m_Shown.clear();
  m_ShownOrder.clear();
  m_IdOfEntity.clear();
}

}  // namespace framework
