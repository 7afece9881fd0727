/*
 * Builds and resets the pooled records that carry scene load and unload results to event handlers.
 * SceneManager::Fire calls a Create with the values of one notification; Create packs them into
 * the event's plain values struct and hands that to AcquireEventArgs. Clear assigns a
 * default-built values struct over that base alone, so the GameEventArgs part is left as it is.
 * The values structs are filled by position, so the argument order here must follow their member
 * order.
 */
#include "framework/scene/scene_events.h"

#include "framework/event/event_id.h"
#include "framework/event/event_args_record.h"
#include "framework/pool/reference_pool.h"

namespace framework {

// Handlers tell the events apart by id alone; a clash must not compile.
static_assert(EventIdsAreDistinct({LoadSceneSuccessEventArgs::EventId, LoadSceneFailureEventArgs::EventId,
                                   LoadSceneUpdateEventArgs::EventId, LoadSceneDependencyAssetEventArgs::EventId,
                                   UnloadSceneSuccessEventArgs::EventId, UnloadSceneFailureEventArgs::EventId}));

// Resets the name, sets Duration back to 0 and empties UserData, so a pooled record does not keep
// the caller's data alive.
void LoadSceneSuccessEventArgs::Clear() { static_cast<LoadSceneSuccessArgs&>(*this) = {}; }

LoadSceneSuccessEventArgs* LoadSceneSuccessEventArgs::Create(const std::string& sceneAssetName, float duration,
                                                             const std::any& userData) {
  return AcquireEventArgs<LoadSceneSuccessEventArgs>(LoadSceneSuccessArgs{sceneAssetName, duration, userData});
}

void LoadSceneFailureEventArgs::Clear() { static_cast<LoadSceneFailureArgs&>(*this) = {}; }

// The name and the message are both strings, so swapping them would still compile.
LoadSceneFailureEventArgs* LoadSceneFailureEventArgs::Create(const std::string& sceneAssetName,
                                                             const std::string& errorMessage,
                                                             const std::any& userData) {
  return AcquireEventArgs<LoadSceneFailureEventArgs>(LoadSceneFailureArgs{sceneAssetName, errorMessage, userData});
}

// Progress returns to 0 through the default member initializer in LoadSceneUpdateArgs.
void LoadSceneUpdateEventArgs::Clear() { static_cast<LoadSceneUpdateArgs&>(*this) = {}; }

LoadSceneUpdateEventArgs* LoadSceneUpdateEventArgs::Create(const std::string& sceneAssetName, float progress,
                                                           const std::any& userData) {
  return AcquireEventArgs<LoadSceneUpdateEventArgs>(LoadSceneUpdateArgs{sceneAssetName, progress, userData});
}

void LoadSceneDependencyAssetEventArgs::Clear() { static_cast<LoadSceneDependencyAssetArgs&>(*this) = {}; }

// Two strings and two ints stand side by side here: scene before dependency, loaded before total.
// The compiler cannot catch a swap within either pair.
LoadSceneDependencyAssetEventArgs* LoadSceneDependencyAssetEventArgs::Create(const std::string& sceneAssetName,
                                                                             const std::string& dependencyAssetName,
                                                                             int loadedCount, int totalCount,
                                                                             const std::any& userData) {
  return AcquireEventArgs<LoadSceneDependencyAssetEventArgs>(LoadSceneDependencyAssetArgs{
      sceneAssetName, dependencyAssetName, loadedCount, totalCount, userData});
}

void UnloadSceneSuccessEventArgs::Clear() { static_cast<UnloadSceneSuccessArgs&>(*this) = {}; }

// Carries no number or text, since a finished unload has only its scene and the request's user
// data to report.
UnloadSceneSuccessEventArgs* UnloadSceneSuccessEventArgs::Create(const std::string& sceneAssetName,
                                                                 const std::any& userData) {
  return AcquireEventArgs<UnloadSceneSuccessEventArgs>(UnloadSceneSuccessArgs{sceneAssetName, userData});
}

void UnloadSceneFailureEventArgs::Clear() { static_cast<UnloadSceneFailureArgs&>(*this) = {}; }

// SceneManager passes the complete sentence it would otherwise log as errorMessage.
UnloadSceneFailureEventArgs* UnloadSceneFailureEventArgs::Create(const std::string& sceneAssetName,
                                                                 const std::string& errorMessage,
                                                                 const std::any& userData) {
  return AcquireEventArgs<UnloadSceneFailureEventArgs>(UnloadSceneFailureArgs{sceneAssetName, errorMessage, userData});
}

}  // namespace framework
