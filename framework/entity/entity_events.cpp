/*
 * Fills and empties the pooled event records that announce the showing and hiding of entities.
 * Each Create packs its arguments into the plain value struct that the event class also inherits,
 * and hands that to AcquireEventArgs, which yields the record to fire. Clear assigns a
 * default-made value struct over the same base part, so no string, user data or entity reference
 * of the last use stays behind. The success event alone refers to the entity object, by a weak
 * reference that GetEntity checks at the time of the call.
 */
#include "framework/entity/entity_events.h"

#include "framework/entity/entity.h"
#include "framework/event/event_id.h"
#include "framework/event/event_args_record.h"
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

// The cast picks the value base alone: the id goes back to 0, the string and user data are emptied
// and the weak reference is dropped. A field added to the struct is covered without a change here.
void ShowEntitySuccessEventArgs::Clear() { static_cast<ShowEntitySuccessArgs&>(*this) = {}; }

ShowEntitySuccessEventArgs* ShowEntitySuccessEventArgs::Create(Entity& entity, const std::string& entityLogicTypeName,
                                                               float duration, const std::any& userData) {
  // The values go in by position, so they must follow the order of the struct's fields. The id is
  // copied now and stays readable after the entity is gone.
  return AcquireEventArgs<ShowEntitySuccessEventArgs>(ShowEntitySuccessArgs{
      entity.Id(), entityLogicTypeName, engine::WeakFrom(&entity), duration, userData});
}

Entity* ShowEntitySuccessEventArgs::GetEntity() const {
  // An entity can be destroyed while a shared pointer still holds its memory, so a successful lock
  // is not enough. The raw pointer returned keeps nothing alive; ask again rather than store it.
  auto entity = EntityRef.lock();
  return entity && entity->IsAlive() ? entity.get() : nullptr;
}

void ShowEntityFailureEventArgs::Clear() { static_cast<ShowEntityFailureArgs&>(*this) = {}; }

ShowEntityFailureEventArgs* ShowEntityFailureEventArgs::Create(int entityId, const std::string& entityLogicTypeName,
                                                               const std::string& entityAssetName,
                                                               const std::string& entityGroupName,
                                                               const std::string& errorMessage,
                                                               const std::any& userData) {
  // Four strings in a row: two of them swapped would still compile and mislabel the failure.
  return AcquireEventArgs<ShowEntityFailureEventArgs>(ShowEntityFailureArgs{
      entityId, entityLogicTypeName, entityAssetName, entityGroupName, errorMessage, userData});
}

void ShowEntityUpdateEventArgs::Clear() { static_cast<ShowEntityUpdateArgs&>(*this) = {}; }

ShowEntityUpdateEventArgs* ShowEntityUpdateEventArgs::Create(int entityId, const std::string& entityLogicTypeName,
                                                             const std::string& entityAssetName,
                                                             const std::string& entityGroupName, float progress,
                                                             const std::any& userData) {
  return AcquireEventArgs<ShowEntityUpdateEventArgs>(ShowEntityUpdateArgs{
      entityId, entityLogicTypeName, entityAssetName, entityGroupName, progress, userData});
}

void ShowEntityDependencyAssetEventArgs::Clear() { static_cast<ShowEntityDependencyAssetArgs&>(*this) = {}; }

ShowEntityDependencyAssetEventArgs* ShowEntityDependencyAssetEventArgs::Create(
    int entityId, const std::string& entityLogicTypeName, const std::string& entityAssetName,
    const std::string& entityGroupName, const std::string& dependencyAssetName, int loadedCount, int totalCount,
    const std::any& userData) {
  // The loaded count comes before the total; swapped, 3 of 5 would be reported as 5 of 3.
  return AcquireEventArgs<ShowEntityDependencyAssetEventArgs>(ShowEntityDependencyAssetArgs{
      entityId, entityLogicTypeName, entityAssetName, entityGroupName, dependencyAssetName, loadedCount, totalCount,
      userData});
}

void HideEntityCompleteEventArgs::Clear() { static_cast<HideEntityCompleteArgs&>(*this) = {}; }

HideEntityCompleteEventArgs* HideEntityCompleteEventArgs::Create(int entityId, const std::string& entityAssetName,
                                                                 const std::string& entityGroupName,
                                                                 const std::any& userData) {
  return AcquireEventArgs<HideEntityCompleteEventArgs>(HideEntityCompleteArgs{
      entityId, entityAssetName, entityGroupName, userData});
}

}  // namespace framework
