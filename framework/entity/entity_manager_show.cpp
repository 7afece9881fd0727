// Showing (reuse or asynchronous load and build) and hiding of entities.
#include <algorithm>
#include <set>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/scene/transform.h"
#include "engine/template/template_asset.h"
#include "framework/core/exception.h"
#include "framework/entity/entity_events.h"
#include "framework/entity/entity_manager.h"
#include "framework/event/event_pool.h"
#include "framework/resource/resource_manager.h"

namespace framework {

namespace {

// Carries an entity from a show request to the screen and back into its pool. ShowEntity reuses a
// pooled instance at once or files a request under a serial and loads the template, from which
// OnTemplateLoaded builds and registers an instance; both ways end in ShowInstance, which binds
// the logic, fills the tables and runs OnInit and OnShow. HideShown goes the other way: children,
// attachment, tables, OnHide, then ReturnToPool. m_Shown, m_ShownOrder, m_IdOfEntity and the
// group's id list must agree, so ShowInstance fills them together and ForgetShown empties them
// together. Hooks can hide or destroy entities, so state is checked again after them.
void CollectDependencies(const engine::TemplateNode& node, std::set<std::string>& seen, std::vector<std::string>& out) {
  auto add = [&](const std::string& name) {
    if (!name.empty() && seen.insert(name).second) out.push_back(name);
  };
  if (node.nested) {
    add(node.nested->GetName());
    CollectDependencies(node.nested->Root(), seen, out);
  }
  for (const auto& component : node.components) {
    for (const auto& field : component.fields) {
      if (const auto* asset = std::get_if<std::shared_ptr<engine::Asset>>(&field.value); asset && *asset) {
        add((*asset)->GetName());
      }
    }
  }
  for (const auto& child : node.children) CollectDependencies(child, seen, out);
}

// The assets a template pulled in while it was read (nested templates and
// asset fields), in tree order, each once.
std::vector<std::string> DependencyAssetNames(const engine::TemplateAsset& asset) {
  // Seeded with the template's own name, so it is not listed as its own dependency. If A nests B,
  // B has a field holding C and A has one holding C too, the result is B, C.
  std::set<std::string> seen{asset.GetName()};
  std::vector<std::string> names;
  CollectDependencies(asset.Root(), seen, names);
  return names;
}

}  // namespace

void EntityManager::ShowEntity(int entityId, const std::string& entityLogicTypeName,
                               const std::string& entityAssetName, const std::string& entityGroupName, int priority,
                               std::any userData) {
  RequireInitialized("show an entity");
  auto fail = [entityId](const std::string& reason) {
    throw FrameworkException(fmt::format("Failed to show entity {}: {}.", entityId, reason));
  };
  if (FindShown(entityId)) fail("it is already shown");
  if (IsLoadingEntity(entityId)) fail("it is already being loaded");
  if (entityAssetName.empty()) fail("the entity asset name is empty");
  EntityGroup* group = GetEntityGroup(entityGroupName);
  if (!group) fail(fmt::format("entity group '{}' does not exist", entityGroupName));
  if (!m_World->Types().Find(entityLogicTypeName)) {
    fail(fmt::format("logic type '{}' is not a registered component type", entityLogicTypeName));
  }

  // Each round takes one record from the pool and stops at the first whose object still exists.
  // Dead ones must be discarded here, or they could be handed out again.
  while (EntityInstance* instance = group->m_Pool.Spawn(entityAssetName)) {
    if (instance->Object()) {
      // A reused instance reports a duration of 0. If its logic type turns out not to be an
      // entity, ShowInstance reports that by event and no load is tried.
      ShowInstance(entityId, entityLogicTypeName, *group, *instance, 0.0F, userData);
      return;
    }
    DiscardInstance(*group, *instance);  // torn down by the world while pooled, without a logic to tell us
  }

  ResourceManager* resources = Resources();
  // Asked only after the pool had nothing to offer, so reuse works without a resource manager.
  if (!resources) fail("there is no resource manager to load its template");
  // The serial, not the entity id, names the request. If entity 7 is hidden while loading under
  // serial 1 and shown again under serial 2, the callback for 1 finds no entry and leaves request
  // 2 alone.
  const int serial = m_NextSerial++;
  // Both tables are filled before LoadAsset is called, so a callback finds its entry however early
  // it comes.
  m_Loading[serial] = LoadingEntity{entityId, entityLogicTypeName, entityAssetName, entityGroupName, userData};
  m_LoadingSerialOfId[entityId] = serial;

  // The callbacks may run after the manager is gone; the asset reference a
  // successful load takes is then given straight back.
  std::weak_ptr<EntityManager*> life = m_Life;
  LoadAssetCallbacks callbacks;
  callbacks.LoadAssetSuccess = [life, serial, resources](const std::string&, const std::shared_ptr<engine::Asset>& asset,
                                                         float duration, const UserData&) {
    if (auto self = life.lock(); self && *self) {
      (*self)->OnTemplateLoaded(serial, asset, duration);
    } else {
      resources->UnloadAsset(asset);
    }
  };
  callbacks.LoadAssetFailure = [life, serial](const std::string&, LoadResourceStatus,
                                              const std::string& errorMessage, const UserData&) {
    if (auto self = life.lock(); self && *self) (*self)->OnTemplateFailed(serial, errorMessage);
  };
  try {
    resources->LoadAsset(entityAssetName, priority, std::move(callbacks));
  } catch (...) {
    // A load refused on the spot must not leave the id marked as loading, or the next ShowEntity
    // for it would throw.
    m_Loading.erase(serial);
    m_LoadingSerialOfId.erase(entityId);
    throw;
  }
}

// The load has taken a reference on the asset. The early returns give it back; the normal way
// hands it to the instance record, which releases it later.
void EntityManager::OnTemplateLoaded(int serial, const std::shared_ptr<engine::Asset>& asset, float duration) {
  ResourceManager* resources = Resources();
  auto giveBack = [resources](const std::shared_ptr<engine::Asset>& loaded) {
    if (resources) resources->UnloadAsset(loaded);
  };
  auto it = m_Loading.find(serial);
  if (it == m_Loading.end()) {  // cancelled while loading
    giveBack(asset);
    return;
  }
  LoadingEntity loading = std::move(it->second);
  // The request leaves both tables before any hook runs. HideEntity looks at the loading table
  // first, so with a stale entry a hide from OnShow would cancel a finished load instead of hiding
  // the entity.
  m_Loading.erase(it);
  m_LoadingSerialOfId.erase(loading.entityId);

  auto report = [&](const std::string& reason) {
    giveBack(asset);
    ReportFailure(loading.entityId, loading.logicTypeName, loading.assetName, loading.groupName, reason,
                  loading.userData);
  };
  // Looked up by name again, because the group may have been removed while the template was
  // loading.
  EntityGroup* group = GetEntityGroup(loading.groupName);
  if (!group) return report(fmt::format("entity group '{}' no longer exists", loading.groupName));
  auto templateAsset = std::dynamic_pointer_cast<engine::TemplateAsset>(asset);
  if (!templateAsset) return report("the asset is not an object template");

  engine::SceneObject* object = nullptr;
  try {
    object = engine::Instantiate(*templateAsset, *m_World, GroupRoot(*group));
  } catch (const std::exception& e) {
    return report(fmt::format("the template could not be built: {}", e.what()));
  }

  const std::vector<std::string> dependencies = DependencyAssetNames(*templateAsset);
  for (std::size_t i = 0; i < dependencies.size(); ++i) {
    // The index counts from 1: with two dependencies the events say 1 of 2 and 2 of 2.
    FireEvent(ShowEntityDependencyAssetEventArgs::Create(
        loading.entityId, loading.logicTypeName, loading.assetName, loading.groupName, dependencies[i],
        static_cast<int>(i + 1), static_cast<int>(dependencies.size()), loading.userData));
  }
  FireEvent(ShowEntityUpdateEventArgs::Create(loading.entityId, loading.logicTypeName, loading.assetName,
                                              loading.groupName, 1.0F, loading.userData));

  // From here the instance record holds the asset reference.
  // The record may outlive this resource manager: it asks for the current one.
  auto releaseAsset = [this](const std::shared_ptr<engine::Asset>& held) {
    if (ResourceManager* current = Resources()) current->UnloadAsset(held);
  };
  auto record = std::make_unique<EntityInstance>(loading.assetName, *object, asset, releaseAsset);
  // ShowInstance expects a record that is in use. The reuse path gets one from Spawn; here it is
  // registered as spawned, to be matched by the Unspawn in ReturnToPool.
  EntityInstance* instance = group->m_Pool.Register(std::move(record), true);
  ShowInstance(loading.entityId, loading.logicTypeName, *group, *instance, duration, loading.userData);
}

void EntityManager::OnTemplateFailed(int serial, const std::string& errorMessage) {
  auto it = m_Loading.find(serial);
  if (it == m_Loading.end()) return;  // cancelled while loading
  // Moved out before the erase, which would destroy the strings and user data the report needs.
  LoadingEntity loading = std::move(it->second);
  m_Loading.erase(it);
  m_LoadingSerialOfId.erase(loading.entityId);
  ReportFailure(loading.entityId, loading.logicTypeName, loading.assetName, loading.groupName, errorMessage,
                loading.userData);
}

void EntityManager::ReportFailure(int entityId, const std::string& logicTypeName, const std::string& assetName,
                                  const std::string& groupName, const std::string& reason, const std::any& userData) {
  const bool hasStop = !reason.empty() && reason.back() == '.';  // the resource manager's messages end in one
  // A reason such as "the asset is not an object template" gains a full stop here, while one that
  // already ends in a stop is left as it is.
  const std::string message = fmt::format("Failed to show entity {} from '{}' in entity group '{}': {}{}", entityId,
                                          assetName, groupName, reason, hasStop ? "" : ".");
  EventPool* events = m_Services.Events ? m_Services.Events() : nullptr;
  if (!events) {
    engine::LogWarning("{}", message);
    return;
  }
  events->Fire(this, ShowEntityFailureEventArgs::Create(entityId, logicTypeName, assetName, groupName, message,
                                                        userData));
}

// Keeps the bound logic if its type is, or derives from, the wanted one. Otherwise it drops that
// logic, looks for a fitting component on the object and adds one only if there is none. Null
// means failure, with the reason in error; exceptions are left to ShowInstance.
Entity* EntityManager::PrepareLogic(const std::string& logicTypeName, EntityInstance& instance, std::string& error) {
  engine::SceneObject* object = instance.Object();
  if (!object) {
    error = "its instance was torn down";
    return nullptr;
  }
  Entity* logic = instance.Logic();
  if (logic && !m_World->Types().IsA(logic->TypeName(), logicTypeName)) {
    // Reused with another logic type: the old logic goes, unbound, so its
    // teardown does not look like the instance's.
    logic->Unbind();
    instance.SetLogic(nullptr);
    m_World->DestroyImmediate(logic);
    logic = nullptr;
  }
  if (logic) return logic;
  engine::Component* component = object->GetComponent(logicTypeName);
  const bool added = component == nullptr;
  if (added) component = object->AddComponent(logicTypeName);
  logic = dynamic_cast<Entity*>(component);
  if (!logic) {
    if (added) m_World->DestroyImmediate(component);  // leaves the pooled instance as it was built
    error = fmt::format("logic type '{}' is not an entity type", logicTypeName);
    return nullptr;
  }
  instance.SetLogic(logic);
  return logic;
}

bool EntityManager::ShowInstance(int entityId, const std::string& logicTypeName, EntityGroup& group,
                                 EntityInstance& instance, float duration, const std::any& userData) {
  std::string error;
  Entity* logic = nullptr;
  try {
    logic = PrepareLogic(logicTypeName, instance, error);
  } catch (const std::exception& e) {
    error = e.what();
  }
  if (!logic) {
    ReturnToPool(group, instance, nullptr);
    ReportFailure(entityId, logicTypeName, instance.Name(), group.Name(), error, userData);
    return false;
  }

  // Pinned: a hook may tear its own instance down.
  std::shared_ptr<Entity> keep = engine::WeakFrom(logic).lock();
  // Set anew at each show, since a pooled logic still carries the id of its last one.
  logic->m_Manager = this;
  logic->m_Instance = &instance;
  logic->m_Group = &group;
  logic->m_EntityAssetName = instance.Name();
  logic->m_Id = entityId;
  ShownEntity shown;
  shown.logic = engine::WeakFrom(logic);
  shown.raw = logic;
  shown.instance = &instance;
  shown.group = &group;
  shown.logicTypeName = logicTypeName;
  // The tables are filled before the hooks, so OnInit and OnShow can already query, attach or hide
  // this entity by its id.
  m_Shown[entityId] = std::move(shown);
  m_ShownOrder.push_back(entityId);
  m_IdOfEntity[logic] = entityId;
  group.m_EntityIds.push_back(entityId);

  if (engine::SceneObject* object = instance.Object()) object->SetActive(true);
  if (!logic->m_Initialized) {
    // Belongs to the logic component, not to the show: a reused logic skips OnInit, a newly added
    // one gets it. The flag is set first, so an OnInit that throws is not run again at the next
    // show.
    logic->m_Initialized = true;
    RunHook(*logic, "OnInit", [&] { logic->OnInit(userData); });
  }
  if (!IsValidEntity(logic)) return false;  // its OnInit hid or destroyed it
  logic->m_Available = true;
  logic->m_Visible = true;
  RunHook(*logic, "OnShow", [&] { logic->OnShow(userData); });
  // Left out when OnShow hid or destroyed the entity, because the event is made from the live
  // logic.
  if (IsValidEntity(logic)) FireEvent(ShowEntitySuccessEventArgs::Create(*logic, logicTypeName, duration, userData));
  return true;
}

void EntityManager::HideEntity(int entityId, std::any userData) {
  RequireInitialized("hide an entity");
  // Cancelling only forgets the request. The load itself goes on, and no hook or hide event
  // follows, since nothing was shown.
  if (auto it = m_LoadingSerialOfId.find(entityId); it != m_LoadingSerialOfId.end()) {
    m_Loading.erase(it->second);  // the arriving template is given back unused
    m_LoadingSerialOfId.erase(it);
    return;
  }
  if (!FindShown(entityId)) {
    throw FrameworkException(
        fmt::format("Failed to hide entity {}: it is neither shown nor being loaded.", entityId));
  }
  HideShown(entityId, false, userData);
}

void EntityManager::HideEntity(const Entity& entity, std::any userData) {
  // The object is checked before its id is used, because that id may by now belong to another
  // shown entity.
  if (!IsValidEntity(&entity)) {
    throw FrameworkException(fmt::format("Failed to hide entity {}: it is not a shown entity.", entity.Id()));
  }
  HideEntity(entity.Id(), std::move(userData));
}

void EntityManager::HideAllLoadedEntities(std::any userData) {
  // A copy, because HideShown erases from m_ShownOrder. With 2 attached to 1, hiding 1 hides 2 as
  // well, so the loop must skip 2 when it gets there.
  const std::vector<int> ids = m_ShownOrder;
  for (int id : ids) {
    if (FindShown(id)) HideShown(id, false, userData);
  }
}

void EntityManager::HideAllLoadingEntities() {
  // Clearing the tables is enough: m_NextSerial is not reset, so a late callback cannot hit the
  // serial of a newer request.
  m_Loading.clear();
  m_LoadingSerialOfId.clear();
}

void EntityManager::HideShown(int entityId, bool isShutdown, const std::any& userData) {
  // Children first: they live under this instance and would be pooled with it.
  while (true) {
    ShownEntity* shown = FindShown(entityId);
    if (!shown || shown->childIds.empty()) break;
    // The child attached last goes first. Its own HideShown detaches it, which takes the id off
    // this list and lets the loop come to an end.
    const int childId = shown->childIds.back();
    if (FindShown(childId)) {
      HideShown(childId, isShutdown, userData);
    } else {
      // An id without a record would otherwise stay at the back and keep the loop running for
      // ever.
      std::erase(shown->childIds, childId);
    }
  }
  // Done while the entity is still in the tables, so both detach hooks run; ForgetShown would cut
  // the link silently.
  if (ShownEntity* shown = FindShown(entityId); shown && shown->hasParent) Detach(entityId, userData);
  ShownEntity* shown = FindShown(entityId);
  if (!shown) return;  // a detach hook hid it already

  // Pinned: a hook may tear its own instance down.
  std::shared_ptr<Entity> logic = shown->logic.lock();
  if (logic && !logic->IsAlive()) logic.reset();
  EntityInstance* instance = shown->instance;
  EntityGroup* group = shown->group;
  // Copied because ReturnToPool may release the record before the hide event is made.
  const std::string assetName = instance->Name();
  // Out of every table before the hooks run, so a hook cannot hide it twice.
  ForgetShown(entityId);
  if (logic) {
    RunHook(*logic, "OnHide", [&] { logic->OnHide(isShutdown, userData); });
    // Changed only after OnHide, so the hook still sees the entity as available.
    logic->m_Available = false;
    logic->m_Visible = false;
  }
  // Torn down by its hook: the instance record went with it.
  const bool instanceGone = logic && logic->m_Instance != instance;
  if (!instanceGone) ReturnToPool(*group, *instance, logic.get());
  FireEvent(HideEntityCompleteEventArgs::Create(entityId, assetName, group->Name(), userData));
}

void EntityManager::ReturnToPool(EntityGroup& group, EntityInstance& instance, Entity* logic) {
  if (engine::SceneObject* object = instance.Object()) {
    object->SetActive(false);
    // A pooled object goes back under the group root, so it does not move or vanish with whatever
    // it hung under.
    engine::Transform* root = group.Root() ? group.Root()->GetTransform() : nullptr;
    if (root && object->GetTransform()->GetParent() != root) object->GetTransform()->SetParent(root);
  }
  if (logic) {
    RunHook(*logic, "OnRecycle", [&] { logic->OnRecycle(); });
    if (logic->m_Instance != &instance) return;  // torn down by its hook, record and all
  }
  if (!instance.Object()) {
    DiscardInstance(group, instance);  // torn down by the world: of no further use
    return;
  }
  // May release the record at once when the group is over capacity.
  group.m_Pool.Unspawn(&instance);
}

void EntityManager::DiscardInstance(EntityGroup& group, EntityInstance& instance) {
  // Kept as a key for the lookup below, because instance must not be touched once Unspawn may have
  // deleted it.
  const void* target = instance.Target();
  if (instance.IsInUse()) group.m_Pool.Unspawn(&instance);
  // Unspawn may have released (deleted) it already when over capacity.
  if (EntityInstance* still = group.m_Pool.FindByTarget(target)) {
    // The lock is lifted first, so it cannot hold a discarded record in the pool.
    group.m_Pool.SetLocked(still, false);
    group.m_Pool.ReleaseObject(still);
  }
}

// Cuts the links on both sides and empties the tables, without hooks and without moving
// transforms. An unknown id is ignored, so a second call does no harm.
void EntityManager::ForgetShown(int entityId) {
  auto it = m_Shown.find(entityId);
  if (it == m_Shown.end()) return;
  ShownEntity& shown = it->second;
  if (shown.hasParent) {
    if (ShownEntity* parent = FindShown(shown.parentId)) std::erase(parent->childIds, entityId);
  }
  for (int childId : shown.childIds) {
    // The children stay shown but lose their parent, so none of them points at an id that a later
    // entity may take over.
    if (ShownEntity* child = FindShown(childId)) child->hasParent = false;
  }
  std::erase(shown.group->m_EntityIds, entityId);
  m_IdOfEntity.erase(shown.raw);
  // Comes after the last use of shown, which refers into this entry.
  m_Shown.erase(it);
  std::erase(m_ShownOrder, entityId);
}

}  // namespace framework
