// The scene manager: additive scenes loaded from scene assets through the
// resource manager and built by an injected scene instantiator.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/resource/resource_manager.h"

namespace framework {

class EventPool;

// What the instantiator hands back for a loaded scene; kept until unload.
using SceneHandle = std::shared_ptr<void>;

// The engine part that turns a scene asset into live objects. Instantiate is
// required: it returns the scene's handle, or throws std::exception (or
// returns null) to fail the load. Destroy is optional: it tears the scene
// down at unload, or throws std::exception to fail the unload.
struct SceneInstantiator {
  std::function<SceneHandle(const std::string& sceneAssetName, const std::shared_ptr<engine::Asset>& asset,
                            const UserData& userData)>
      Instantiate;
  std::function<void(const std::string& sceneAssetName, const SceneHandle& handle, const UserData& userData)>
      Destroy;
};

// Notification hooks, each optional. Called on the main thread inside a
// SceneManager::Update later than the request that caused them.
struct SceneCallbacks {
  std::function<void(const std::string& sceneAssetName, float duration, const UserData& userData)> LoadSceneSuccess;
  std::function<void(const std::string& sceneAssetName, const std::string& errorMessage, const UserData& userData)>
      LoadSceneFailure;
  std::function<void(const std::string& sceneAssetName, float progress, const UserData& userData)> LoadSceneUpdate;
  std::function<void(const std::string& sceneAssetName, const std::string& dependencyAssetName, int loadedCount,
                     int totalCount, const UserData& userData)>
      LoadSceneDependencyAsset;
  std::function<void(const std::string& sceneAssetName, const UserData& userData)> UnloadSceneSuccess;
  std::function<void(const std::string& sceneAssetName, const std::string& errorMessage, const UserData& userData)>
      UnloadSceneFailure;
};

// Main-thread only. Every request ends in exactly one success or failure
// notification. Refused requests (loading a scene that is loaded, loading or
// unloading; unloading one that is not loaded or is busy) are failure
// notifications with a message naming the scene, not exceptions; only an
// empty name or a missing instantiator throws. The resource manager must
// outlive this manager.
class SceneManager {
 public:
  explicit SceneManager(ResourceManager& resources);
  ~SceneManager();
  SceneManager(const SceneManager&) = delete;
  SceneManager& operator=(const SceneManager&) = delete;

  void SetSceneInstantiator(SceneInstantiator instantiator);
  void SetSceneCallbacks(SceneCallbacks callbacks);
  // When set, every notification is also fired on `pool` as the matching
  // *EventArgs (framework/scene/scene_events.h). Null stops it.
  void SetEventPool(EventPool* pool) { m_EventPool = pool; }

  bool SceneIsLoaded(const std::string& sceneAssetName) const { return m_Loaded.count(sceneAssetName) != 0; }
  bool SceneIsLoading(const std::string& sceneAssetName) const { return m_Loading.count(sceneAssetName) != 0; }
  bool SceneIsUnloading(const std::string& sceneAssetName) const;
  // Loaded scenes in the order their loads completed.
  std::vector<std::string> GetLoadedSceneAssetNames() const { return m_LoadedOrder; }
  std::vector<std::string> GetLoadingSceneAssetNames() const;
  std::vector<std::string> GetUnloadingSceneAssetNames() const;

  // Starts loading the scene asset at `priority` (see ResourceManager).
  void LoadScene(const std::string& sceneAssetName, int priority = 0, UserData userData = UserData());
  // Asks for the scene to be torn down at the next Update.
  void UnloadScene(const std::string& sceneAssetName, UserData userData = UserData());

  // For the instantiator while it builds `sceneAssetName`: reports one more
  // asset the scene depends on, delivered as a load dependency notification
  // before the scene's success. Throws FrameworkException at any other time.
  void ReportLoadDependencyAsset(const std::string& sceneAssetName, const std::string& dependencyAssetName,
                                 int loadedCount, int totalCount);

  // Tears down the scenes asked for before this call, then delivers the
  // notifications queued before it.
  void Update(float elapseSeconds, float realElapseSeconds);
  // Tears down every loaded scene and forgets loads in flight, without
  // notifications.
  void Shutdown();

 private:
  enum class Kind { LoadSuccess, LoadFailure, LoadUpdate, LoadDependency, UnloadSuccess, UnloadFailure };
  struct Notification {
    Kind kind;
    std::string sceneAssetName;
    float number = 0.0F;  // duration or progress
    std::string text;     // error message or dependency asset name
    int loadedCount = 0;
    int totalCount = 0;
    UserData userData;
  };
  struct Loading {
    std::uint64_t loadId;
    std::chrono::steady_clock::time_point requestTime;
  };
  struct LoadedScene {
    SceneHandle handle;
    std::shared_ptr<engine::Asset> asset;
  };
  struct UnloadRequest {
    std::string sceneAssetName;
    UserData userData;
  };

  void RequireName(const std::string& sceneAssetName, const char* operation) const;
  void OnAssetLoaded(std::uint64_t loadId, const std::string& sceneAssetName,
                     const std::shared_ptr<engine::Asset>& asset, const UserData& userData);
  void OnAssetFailed(std::uint64_t loadId, const std::string& sceneAssetName, LoadResourceStatus status,
                     const std::string& errorMessage, const UserData& userData);
  void PerformUnload(UnloadRequest& request);
  void Queue(Notification notification) { m_Notifications.push_back(std::move(notification)); }
  void Deliver(const Notification& notification);
  void Fire(const Notification& notification);

  ResourceManager& m_Resources;
  SceneInstantiator m_Instantiator;
  SceneCallbacks m_Callbacks;
  EventPool* m_EventPool = nullptr;
  std::map<std::string, Loading> m_Loading;
  std::map<std::string, LoadedScene> m_Loaded;
  std::vector<std::string> m_LoadedOrder;
  std::vector<UnloadRequest> m_Unloading;  // asked for, torn down at the next Update
  std::vector<Notification> m_Notifications;
  std::uint64_t m_NextLoadId = 1;
  const std::string* m_Instantiating = nullptr;  // the scene inside Instantiate, if any
  const UserData* m_InstantiatingUserData = nullptr;
  // Resource callbacks hold a weak copy, so a load finishing after this
  // manager is gone only gives its asset back.
  std::shared_ptr<SceneManager*> m_Self;
};

}  // namespace framework
