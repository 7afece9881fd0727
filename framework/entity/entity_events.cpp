#include "framework/entity/entity_events.h"

#include "framework/entity/entity.h"
#include "framework/event/event_id.h"
#include "framework/pool/reference_pool.h"
#include "framework/scene/scene_events.h"

namespace framework {

// Handlers tell the events apart by id alone; a clash must not compile.
static_assert(EventIdsAreDistinct({ShowEntitySuccessEventArgs::EventId, ShowEntityFailureEventArgs::EventId,
                                   ShowEntityUpdateEventArgs::EventId, ShowEntityDependencyAssetEventArgs::EventId,
                                   HideEntityCompleteEventArgs::EventId, LoadSceneSuccessEventArgs::EventId,
                                   LoadSceneFailureEventArgs::EventId, LoadSceneUpdateEventArgs::EventId,
                                   LoadSceneDependencyAssetEventArgs::EventId, UnloadSceneSuccessEventArgs::EventId,
                                   UnloadSceneFailureEventArgs::EventId}));

void ShowEntitySuccessEventArgs::Clear() {
  EntityId = 0;
  EntityLogicTypeName.clear();
  EntityRef.reset();
  Duration = 0.0F;
  UserData.reset();
}

ShowEntitySuccessEventArgs* ShowEntitySuccessEventArgs::Create(Entity& entity, const std::string& entityLogicTypeName,
                                                               float duration, const std::any& userData) {
  auto* e = ReferencePool::Acquire<ShowEntitySuccessEventArgs>();
  e->EntityId = entity.Id();
  e->EntityLogicTypeName = entityLogicTypeName;
  e->EntityRef = engine::WeakFrom(&entity);
  e->Duration = duration;
  e->UserData = userData;
  return e;
}

Entity* ShowEntitySuccessEventArgs::GetEntity() const {
  auto entity = EntityRef.lock();
  return entity && entity->IsAlive() ? entity.get() : nullptr;
}

void ShowEntityFailureEventArgs::Clear() {
  EntityId = 0;
  EntityLogicTypeName.clear();
  EntityAssetName.clear();
  EntityGroupName.clear();
  ErrorMessage.clear();
  UserData.reset();
}

ShowEntityFailureEventArgs* ShowEntityFailureEventArgs::Create(int entityId, const std::string& entityLogicTypeName,
                                                               const std::string& entityAssetName,
                                                               const std::string& entityGroupName,
                                                               const std::string& errorMessage,
                                                               const std::any& userData) {
  auto* e = ReferencePool::Acquire<ShowEntityFailureEventArgs>();
  e->EntityId = entityId;
  e->EntityLogicTypeName = entityLogicTypeName;
  e->EntityAssetName = entityAssetName;
  e->EntityGroupName = entityGroupName;
  e->ErrorMessage = errorMessage;
  e->UserData = userData;
  return e;
}

void ShowEntityUpdateEventArgs::Clear() {
  EntityId = 0;
  EntityLogicTypeName.clear();
  EntityAssetName.clear();
  EntityGroupName.clear();
  Progress = 0.0F;
  UserData.reset();
}

ShowEntityUpdateEventArgs* ShowEntityUpdateEventArgs::Create(int entityId, const std::string& entityLogicTypeName,
                                                             const std::string& entityAssetName,
                                                             const std::string& entityGroupName, float progress,
                                                             const std::any& userData) {
  auto* e = ReferencePool::Acquire<ShowEntityUpdateEventArgs>();
  e->EntityId = entityId;
  e->EntityLogicTypeName = entityLogicTypeName;
  e->EntityAssetName = entityAssetName;
  e->EntityGroupName = entityGroupName;
  e->Progress = progress;
  e->UserData = userData;
  return e;
}

void ShowEntityDependencyAssetEventArgs::Clear() {
  EntityId = 0;
  EntityLogicTypeName.clear();
  EntityAssetName.clear();
  EntityGroupName.clear();
  DependencyAssetName.clear();
  LoadedCount = 0;
  TotalCount = 0;
  UserData.reset();
}

ShowEntityDependencyAssetEventArgs* ShowEntityDependencyAssetEventArgs::Create(
    int entityId, const std::string& entityLogicTypeName, const std::string& entityAssetName,
    const std::string& entityGroupName, const std::string& dependencyAssetName, int loadedCount, int totalCount,
    const std::any& userData) {
  auto* e = ReferencePool::Acquire<ShowEntityDependencyAssetEventArgs>();
  e->EntityId = entityId;
  e->EntityLogicTypeName = entityLogicTypeName;
  e->EntityAssetName = entityAssetName;
  e->EntityGroupName = entityGroupName;
  e->DependencyAssetName = dependencyAssetName;
  e->LoadedCount = loadedCount;
  e->TotalCount = totalCount;
  e->UserData = userData;
  return e;
}

void HideEntityCompleteEventArgs::Clear() {
  EntityId = 0;
  EntityAssetName.clear();
  EntityGroupName.clear();
  UserData.reset();
}

HideEntityCompleteEventArgs* HideEntityCompleteEventArgs::Create(int entityId, const std::string& entityAssetName,
                                                                 const std::string& entityGroupName,
                                                                 const std::any& userData) {
  auto* e = ReferencePool::Acquire<HideEntityCompleteEventArgs>();
  e->EntityId = entityId;
  e->EntityAssetName = entityAssetName;
  e->EntityGroupName = entityGroupName;
  e->UserData = userData;
  return e;
}

}  // namespace framework
