// The entity manager: shows entities built from object templates, keeps
// hidden instances in per-group pools for reuse, drives the entities' life
// cycle and their attachments to each other.
#pragma once

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/scene/world.h"
#include "framework/entity/entity.h"
#include "framework/entity/entity_group.h"

namespace framework {

class EventPool;
class GameEventArgs;
class ResourceManager;

// Where the manager finds its services. They are looked up at each use, so
// a service that goes away before the manager is simply not used any more.
struct EntityManagerServices {
  engine::World* World = nullptr;                     // required; outlives the manager
  std::function<ResourceManager*()> Resources;        // required for ShowEntity
  std::function<EventPool*()> Events;                 // optional: events are dropped (failures logged)
  engine::Transform* InstanceRootParent = nullptr;    // parent of "Entity Instances"; null: a world root
};

// Main-thread only. Errors of the caller (unknown group, duplicate ids, ids
// that are not shown, bad attachments) throw FrameworkException naming the
// id, group, type or path; a show that fails once accepted (missing or broken
// template, a logic type that is not an entity) is reported by a
// ShowEntityFailure event instead. Events are fired on the event pool
// (delivered at its next Update) with the manager as sender.
class EntityManager {
 public:
  EntityManager() = default;
  ~EntityManager();  // Shutdown()
  EntityManager(const EntityManager&) = delete;
  EntityManager& operator=(const EntityManager&) = delete;

  // Connects the manager; must come before anything else (a second call
  // throws). Creates the "Entity Instances" root object.
  void Initialize(EntityManagerServices services);
  bool IsInitialized() const { return m_World != nullptr; }

  // --- groups -------------------------------------------------------------
  // Adds a group with its root "Entity Group - <name>". False when a group of
  // that name exists. Throws for an empty name or negative pool settings.
  bool AddEntityGroup(const std::string& entityGroupName, float instanceAutoReleaseInterval, int instanceCapacity,
                      float instanceExpireTime, int instancePriority);
  bool HasEntityGroup(const std::string& entityGroupName) const;
  // The group, or null.
  EntityGroup* GetEntityGroup(const std::string& entityGroupName) const;
  // Every group in the order they were added.
  std::vector<EntityGroup*> GetAllEntityGroups() const;
  int EntityGroupCount() const { return static_cast<int>(m_Groups.size()); }
  // The root object "Entity Instances", or null before Initialize.
  engine::SceneObject* InstanceRoot() const;

  // --- showing and hiding -------------------------------------------------
  // Shows entity `entityId` built from the template `entityAssetName` with
  // the logic component type `entityLogicTypeName` (a registered component
  // type derived from Entity), in `entityGroupName`. A hidden instance of
  // that template in the group is reused at once; otherwise the template is
  // loaded through the resource manager at `priority` and the entity is
  // shown when it arrives. Throws when the id is shown or loading, the group
  // is unknown, the type is not registered or the asset name is empty.
  void ShowEntity(int entityId, const std::string& entityLogicTypeName, const std::string& entityAssetName,
                  const std::string& entityGroupName, int priority = 0, std::any userData = {});
  // Hides a shown entity (its children first) and puts the instance back in
  // its group's pool; a loading one is cancelled (its template, when it
  // arrives, is given back unused). Throws when the id is neither.
  void HideEntity(int entityId, std::any userData = {});
  void HideEntity(const Entity& entity, std::any userData = {});
  void HideAllLoadedEntities(std::any userData = {});
  void HideAllLoadingEntities();

  // --- queries ------------------------------------------------------------
  // Shown entities (an entity being loaded is not one yet).
  bool HasEntity(int entityId) const;
  bool HasEntity(const std::string& entityAssetName) const;
  // The shown entity, or null.
  Entity* GetEntity(int entityId) const;
  // The first shown entity of that template, or null.
  Entity* GetEntity(const std::string& entityAssetName) const;
  std::vector<Entity*> GetEntities(const std::string& entityAssetName) const;
  // Every shown entity in show order.
  std::vector<Entity*> GetAllLoadedEntities() const;
  std::vector<int> GetAllLoadingEntityIds() const;
  bool IsLoadingEntity(int entityId) const;
  // The user data of the show request that is loading entity `entityId`,
  // or null when none is loading.
  const std::any* GetLoadingUserData(int entityId) const;
  // True when `entity` is a shown entity of this manager. Never dereferences
  // the pointer, so a pointer to a torn-down entity is safe to ask about.
  bool IsValidEntity(const Entity* entity) const;
  int EntityCount() const { return static_cast<int>(m_Shown.size()); }
  int LoadingEntityCount() const { return static_cast<int>(m_Loading.size()); }

  // --- attachments --------------------------------------------------------
  // Moves the child's instance under the parent's transform at
  // `parentTransformPath` ("" for the parent's root; see Transform::Find),
  // keeping its world placement. A child attached elsewhere is detached
  // first. Throws when either is not shown, they are the same, the parent
  // is below the child, or the path names no transform.
  void AttachEntity(int childEntityId, int parentEntityId, const std::string& parentTransformPath = "",
                    std::any userData = {});
  void AttachEntity(const Entity& childEntity, const Entity& parentEntity, const std::string& parentTransformPath = "",
                    std::any userData = {});
  // The same under an explicit transform of the parent's instance.
  void AttachEntity(int childEntityId, int parentEntityId, engine::Transform& parentTransform, std::any userData = {});
  // Moves the child back under its group root (world placement kept). Does
  // nothing for an entity without a parent; throws when it is not shown.
  void DetachEntity(int childEntityId, std::any userData = {});
  void DetachEntity(const Entity& childEntity, std::any userData = {});
  void DetachChildEntities(int parentEntityId, std::any userData = {});
  // The parent entity, or null. Throws when the child is not shown.
  Entity* GetParentEntity(int childEntityId) const;
  // The attached children in attach order. Throws when the parent is not shown.
  std::vector<Entity*> GetChildEntities(int parentEntityId) const;

  // --- frame --------------------------------------------------------------
  // OnUpdate of every shown entity (in show order), then the groups' pools.
  void Update(float elapseSeconds, float realElapseSeconds);
  // Hides every shown entity with OnHide(isShutdown = true), cancels loads,
  // releases every instance and removes the groups and the instance root.
  void Shutdown();

 private:
  friend class Entity;
  friend class EntityGroup;

  struct ShownEntity {
    std::weak_ptr<Entity> logic;
    Entity* raw = nullptr;  // identity for IsValidEntity; dereferenced only while `logic` is alive
    EntityInstance* instance = nullptr;
    EntityGroup* group = nullptr;
    std::string logicTypeName;
    int parentId = 0;
    bool hasParent = false;
    std::vector<int> childIds;  // attach order
  };
  struct LoadingEntity {
    int entityId = 0;
    std::string logicTypeName;
    std::string assetName;
    std::string groupName;
    std::any userData;
  };

  void RequireInitialized(const char* operation) const;
  const ShownEntity& RequireShown(int entityId, const char* operation) const;
  ShownEntity* FindShown(int entityId);
  const ShownEntity* FindShown(int entityId) const;
  Entity* LiveLogic(const ShownEntity& shown) const;
  engine::Transform* GroupRoot(EntityGroup& group);
  ResourceManager* Resources() const;
  void FireEvent(GameEventArgs* e);

  // Load completion (called through the resource manager's callbacks).
  void OnTemplateLoaded(int serial, const std::shared_ptr<engine::Asset>& asset, float duration);
  void OnTemplateFailed(int serial, const std::string& errorMessage);
  void ReportFailure(int entityId, const std::string& logicTypeName, const std::string& assetName,
                     const std::string& groupName, const std::string& reason, const std::any& userData);
  // Puts a spawned instance on show; false (failure reported, instance back
  // in the pool) when the logic type is not an entity.
  bool ShowInstance(int entityId, const std::string& logicTypeName, EntityGroup& group, EntityInstance& instance,
                    float duration, const std::any& userData);
  Entity* PrepareLogic(const std::string& logicTypeName, EntityInstance& instance, std::string& error);
  void HideShown(int entityId, bool isShutdown, const std::any& userData);
  void ReturnToPool(EntityGroup& group, EntityInstance& instance, Entity* logic);
  void Attach(int childEntityId, int parentEntityId, engine::Transform& parentTransform, const std::any& userData);
  void Detach(int childEntityId, const std::any& userData);
  // The world tore down a logic component of this manager.
  void OnEntityDestroyed(Entity& entity);
  void ForgetShown(int entityId);
  // Takes an instance out of its pool for good (destroying what is left of it).
  void DiscardInstance(EntityGroup& group, EntityInstance& instance);
  // Runs a hook; std::exception is logged with the entity id. A template,
  // so the per-frame OnUpdate calls allocate nothing.
  template <class Hook>
  void RunHook(Entity& entity, const char* hookName, Hook&& hook) const {
    try {
      hook();
    } catch (const std::exception& e) {
      LogHookFailure(entity, hookName, e);
    }
  }
  static void LogHookFailure(const Entity& entity, const char* hookName, const std::exception& e);

  engine::World* m_World = nullptr;
  EntityManagerServices m_Services;
  std::weak_ptr<engine::SceneObject> m_InstanceRoot;
  std::vector<std::unique_ptr<EntityGroup>> m_Groups;
  std::unordered_map<int, ShownEntity> m_Shown;           // by entity id
  std::vector<int> m_ShownOrder;                          // ids in show order
  std::vector<int> m_UpdateOrder;                         // Update's copy of m_ShownOrder, kept for its capacity
  std::unordered_map<const Entity*, int> m_IdOfEntity;    // shown entities by identity
  std::map<int, LoadingEntity> m_Loading;                 // by load serial, in request order
  std::unordered_map<int, int> m_LoadingSerialOfId;       // entity id -> serial
  int m_NextSerial = 1;
  // Lets load callbacks outlive the manager: they hold it weakly.
  std::shared_ptr<EntityManager*> m_Life = std::make_shared<EntityManager*>(this);
};

}  // namespace framework
