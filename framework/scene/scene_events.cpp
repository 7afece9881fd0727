#include "framework/scene/scene_events.h"

#include "framework/event/event_id.h"
#include "framework/pool/reference_pool.h"

namespace framework {

// Handlers tell the events apart by id alone; a clash must not compile.
static_assert(EventIdsAreDistinct({LoadSceneSuccessEventArgs::EventId, LoadSceneFailureEventArgs::EventId,
                                   LoadSceneUpdateEventArgs::EventId, LoadSceneDependencyAssetEventArgs::EventId,
                                   UnloadSceneSuccessEventArgs::EventId, UnloadSceneFailureEventArgs::EventId}));

void LoadSceneSuccessEventArgs::Clear() {
  SceneAssetName.clear();
  Duration = 0.0F;
  UserData.reset();
}

LoadSceneSuccessEventArgs* LoadSceneSuccessEventArgs::Create(const std::string& sceneAssetName, float duration,
                                                             const std::any& userData) {
  auto* e = ReferencePool::Acquire<LoadSceneSuccessEventArgs>();
  e->SceneAssetName = sceneAssetName;
  e->Duration = duration;
  e->UserData = userData;
  return e;
}

void LoadSceneFailureEventArgs::Clear() {
  SceneAssetName.clear();
  ErrorMessage.clear();
  UserData.reset();
}

LoadSceneFailureEventArgs* LoadSceneFailureEventArgs::Create(const std::string& sceneAssetName,
                                                             const std::string& errorMessage,
                                                             const std::any& userData) {
  auto* e = ReferencePool::Acquire<LoadSceneFailureEventArgs>();
  e->SceneAssetName = sceneAssetName;
  e->ErrorMessage = errorMessage;
  e->UserData = userData;
  return e;
}

void LoadSceneUpdateEventArgs::Clear() {
  SceneAssetName.clear();
  Progress = 0.0F;
  UserData.reset();
}

LoadSceneUpdateEventArgs* LoadSceneUpdateEventArgs::Create(const std::string& sceneAssetName, float progress,
                                                           const std::any& userData) {
  auto* e = ReferencePool::Acquire<LoadSceneUpdateEventArgs>();
  e->SceneAssetName = sceneAssetName;
  e->Progress = progress;
  e->UserData = userData;
  return e;
}

void LoadSceneDependencyAssetEventArgs::Clear() {
  SceneAssetName.clear();
  DependencyAssetName.clear();
  LoadedCount = 0;
  TotalCount = 0;
  UserData.reset();
}

LoadSceneDependencyAssetEventArgs* LoadSceneDependencyAssetEventArgs::Create(const std::string& sceneAssetName,
                                                                             const std::string& dependencyAssetName,
                                                                             int loadedCount, int totalCount,
                                                                             const std::any& userData) {
  auto* e = ReferencePool::Acquire<LoadSceneDependencyAssetEventArgs>();
  e->SceneAssetName = sceneAssetName;
  e->DependencyAssetName = dependencyAssetName;
  e->LoadedCount = loadedCount;
  e->TotalCount = totalCount;
  e->UserData = userData;
  return e;
}

void UnloadSceneSuccessEventArgs::Clear() {
  SceneAssetName.clear();
  UserData.reset();
}

UnloadSceneSuccessEventArgs* UnloadSceneSuccessEventArgs::Create(const std::string& sceneAssetName,
                                                                 const std::any& userData) {
  auto* e = ReferencePool::Acquire<UnloadSceneSuccessEventArgs>();
  e->SceneAssetName = sceneAssetName;
  e->UserData = userData;
  return e;
}

void UnloadSceneFailureEventArgs::Clear() {
  SceneAssetName.clear();
  ErrorMessage.clear();
  UserData.reset();
}

UnloadSceneFailureEventArgs* UnloadSceneFailureEventArgs::Create(const std::string& sceneAssetName,
                                                                 const std::string& errorMessage,
                                                                 const std::any& userData) {
  auto* e = ReferencePool::Acquire<UnloadSceneFailureEventArgs>();
  e->SceneAssetName = sceneAssetName;
  e->ErrorMessage = errorMessage;
  e->UserData = userData;
  return e;
}

}  // namespace framework
