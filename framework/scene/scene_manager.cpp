/*
 * Takes scenes from a load request through asset loading and instantiation to teardown, and
 * reports the results later from Update. LoadScene records the request in m_Loading and asks the
 * resource manager for the asset; OnAssetLoaded builds the scene and moves it to m_Loaded.
 * UnloadScene only records a request, which Update carries out through PerformUnload. Results go
 * through Queue into m_Notifications, and Update passes them to Deliver, which fires the pool
 * event and then calls the matching callback.
 */
#include "framework/scene/scene_manager.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "engine/core/log.h"
#include "framework/core/exception.h"
#include "framework/event/event_pool.h"
#include "framework/resource/asset_name.h"
#include "framework/scene/scene_events.h"

namespace framework {
namespace {

// Ends the sentence itself, so reasons are passed without a full stop: "load", "X" and "it is
// already loaded" give "Failed to load scene 'X': it is already loaded."
std::string Refused(const std::string& operation, const std::string& sceneAssetName, const char* reason) {
  return fmt::format("Failed to {} scene '{}': {}.", operation, PrintableAssetName(sceneAssetName), reason);
}

}  // namespace

// m_Self points at this object, which stays correct because the manager cannot be copied.
SceneManager::SceneManager(ResourceManager& resources)
    : m_Resources(resources), m_Self(std::make_shared<SceneManager*>(this)) {}

// m_Self is still alive while Shutdown runs. A load callback arriving then reaches the manager,
// finds no m_Loading entry and gives its asset back.
SceneManager::~SceneManager() { Shutdown(); }

void SceneManager::SetSceneInstantiator(SceneInstantiator instantiator) {
  // Checked before the assignment, so a refused call keeps the previous instantiator. An empty
  // Destroy is accepted. Scenes already loaded will be torn down with the new Destroy.
  if (!instantiator.Instantiate) throw FrameworkException("Failed to set the scene instantiator: Instantiate is empty.");
  m_Instantiator = std::move(instantiator);
}

// Replaces the whole set. Notifications already queued go to the new callbacks, because Deliver
// looks them up at delivery time.
void SceneManager::SetSceneCallbacks(SceneCallbacks callbacks) { m_Callbacks = std::move(callbacks); }

// Covers requests waiting for the next Update. Such a scene is still in m_Loaded, so it counts as
// loaded and unloading at once.
bool SceneManager::SceneIsUnloading(const std::string& sceneAssetName) const {
  return std::any_of(m_Unloading.begin(), m_Unloading.end(),
                     [&](const UnloadRequest& request) { return request.sceneAssetName == sceneAssetName; });
}

// Names come in ascending order, the order of the map, not in the order of the requests.
std::vector<std::string> SceneManager::GetLoadingSceneAssetNames() const {
  std::vector<std::string> names;
  for (const auto& [name, loading] : m_Loading) names.push_back(name);
  return names;
}

// Names come in the order the unloads were requested.
std::vector<std::string> SceneManager::GetUnloadingSceneAssetNames() const {
  std::vector<std::string> names;
  for (const auto& request : m_Unloading) names.push_back(request.sceneAssetName);
  return names;
}

void SceneManager::RequireName(const std::string& sceneAssetName, const char* operation) const {
  if (sceneAssetName.empty()) {
    throw FrameworkException(fmt::format("Failed to {} a scene: the scene asset name is empty.", operation));
  }
}

// Throws for an empty name or a missing instantiator before anything is recorded. Other refusals
// become queued failures, so the caller hears of them in Update.
void SceneManager::LoadScene(const std::string& sceneAssetName, int priority, UserData userData) {
  RequireName(sceneAssetName, "load");
  if (!m_Instantiator.Instantiate) {
    throw FrameworkException(Refused("load", sceneAssetName, "no scene instantiator is set"));
  }
  // Unloading is tested first because a scene awaiting teardown is also still loaded; the other
  // order would report "it is already loaded" instead.
  const char* refusal = nullptr;
  if (SceneIsUnloading(sceneAssetName)) {
    refusal = "it is being unloaded";
  } else if (SceneIsLoaded(sceneAssetName)) {
    refusal = "it is already loaded";
  } else if (SceneIsLoading(sceneAssetName)) {
    refusal = "it is already being loaded";
  }
  if (refusal != nullptr) {
    Queue({Kind::LoadFailure, sceneAssetName, 0.0F, Refused("load", sceneAssetName, refusal), 0, 0,
           std::move(userData)});
    return;
  }
  // Tells this load apart from an earlier one of the same name whose callback may still arrive.
  const std::uint64_t loadId = m_NextLoadId++;
  // Recorded before LoadAsset is called, so the callbacks find the entry whenever they run.
  m_Loading.emplace(sceneAssetName, Loading{loadId, std::chrono::steady_clock::now()});

  std::weak_ptr<SceneManager*> self = m_Self;
  // Captured apart from the manager, because the asset must still be given back once the manager
  // is gone.
  ResourceManager* resources = &m_Resources;
  LoadAssetCallbacks callbacks;
  callbacks.LoadAssetSuccess = [self, resources, loadId](const std::string& name,
                                                         const std::shared_ptr<engine::Asset>& asset, float,
                                                         const UserData& data) {
    if (auto owner = self.lock()) {
      (*owner)->OnAssetLoaded(loadId, name, asset, data);
    } else {
      resources->UnloadAsset(asset);  // nobody will unload this scene
    }
  };
  callbacks.LoadAssetFailure = [self, loadId](const std::string& name, LoadResourceStatus status,
                                              const std::string& message, const UserData& data) {
    // A failed load brings no asset, so nothing is left to do when the manager is gone.
    if (auto owner = self.lock()) (*owner)->OnAssetFailed(loadId, name, status, message, data);
  };
  m_Resources.LoadAsset(sceneAssetName, priority, std::move(callbacks), std::move(userData));
}

void SceneManager::OnAssetLoaded(std::uint64_t loadId, const std::string& sceneAssetName,
                                 const std::shared_ptr<engine::Asset>& asset, const UserData& userData) {
  auto loading = m_Loading.find(sceneAssetName);
  // The name alone is not enough. If load 1 of "A" is forgotten by Shutdown and "A" is requested
  // again as load 2, the callback of load 1 finds an entry with id 2. Its asset is returned and
  // load 2 stays pending.
  if (loading == m_Loading.end() || loading->second.loadId != loadId) {
    m_Resources.UnloadAsset(asset);  // a load from before Shutdown
    return;
  }
  // Copied out first, because the erase below invalidates the iterator.
  const auto requestTime = loading->second.requestTime;
  m_Loading.erase(loading);

  SceneHandle handle;
  std::string error;
  // Marks the scene being built for ReportLoadDependencyAsset. The pointers refer to the arguments
  // of OnAssetLoaded, so they must be cleared when Instantiate ends, by return or by exception.
  struct InstantiatingScope {
    SceneManager& manager;
    InstantiatingScope(SceneManager& m, const std::string& name, const UserData& data) : manager(m) {
      manager.m_Instantiating = &name;
      manager.m_InstantiatingUserData = &data;
    }
    ~InstantiatingScope() {
      manager.m_Instantiating = nullptr;
      manager.m_InstantiatingUserData = nullptr;
    }
  };
  try {
    InstantiatingScope scope(*this, sceneAssetName, userData);
    handle = m_Instantiator.Instantiate(sceneAssetName, asset, userData);
    if (!handle) error = "the scene instantiator returned no scene";
  } catch (const std::exception& e) {
    // A non-empty error is what marks failure below; the fixed prefix keeps it non-empty even if
    // what() returns an empty string.
    error = std::string("the scene instantiator failed: ") + e.what();
  } catch (...) {
    m_Resources.UnloadAsset(asset);
    throw;  // not ours to swallow; the load simply did not happen
  }
  if (!error.empty()) {
    // The failed scene is not entered in m_Loaded, so no later unload would return this asset.
    m_Resources.UnloadAsset(asset);
    Queue({Kind::LoadFailure, sceneAssetName, 0.0F, Refused("load", sceneAssetName, error.c_str()), 0, 0, userData});
    return;
  }
  // m_Loaded and m_LoadedOrder must change together: the map serves lookups, the vector keeps
  // completion order for listing and for teardown in reverse. The asset is kept so that unloading
  // can give it back.
  m_Loaded.emplace(sceneAssetName, LoadedScene{std::move(handle), asset});
  m_LoadedOrder.push_back(sceneAssetName);
  // Runs from LoadScene to the end of Instantiate, so it includes waiting and building but not the
  // wait for delivery.
  const float duration =
      std::chrono::duration<float>(std::chrono::steady_clock::now() - requestTime).count();
  // The asset is read in one step, so the only progress report is 1.
  Queue({Kind::LoadUpdate, sceneAssetName, 1.0F, std::string(), 0, 0, userData});
  // Queued last, so handlers see dependencies first, then the update, then success.
  Queue({Kind::LoadSuccess, sceneAssetName, duration, std::string(), 0, 0, userData});
}

void SceneManager::ReportLoadDependencyAsset(const std::string& sceneAssetName,
                                             const std::string& dependencyAssetName, int loadedCount,
                                             int totalCount) {
  // The pointer is null outside Instantiate, and must be tested before the name is compared.
  if (m_Instantiating == nullptr || *m_Instantiating != sceneAssetName) {
    throw FrameworkException(Refused("report a dependency of", sceneAssetName, "it is not being instantiated"));
  }
  // The dependency name travels in the text field, and the user data is copied from the load in
  // progress.
  Queue({Kind::LoadDependency, sceneAssetName, 0.0F, dependencyAssetName, loadedCount, totalCount,
         *m_InstantiatingUserData});
}

void SceneManager::OnAssetFailed(std::uint64_t loadId, const std::string& sceneAssetName, LoadResourceStatus status,
                                 const std::string& errorMessage, const UserData& userData) {
  auto loading = m_Loading.find(sceneAssetName);
  // A failure of a forgotten or replaced load is dropped, leaving a newer load of the same name
  // untouched.
  if (loading == m_Loading.end() || loading->second.loadId != loadId) return;
  m_Loading.erase(loading);
  Queue({Kind::LoadFailure, sceneAssetName, 0.0F,
         fmt::format("Failed to load scene '{}' ({}): {}", PrintableAssetName(sceneAssetName),
                     LoadResourceStatusName(status), errorMessage),
         0, 0, userData});
}

// Only records the request; the scene stays loaded and usable until Update tears it down.
void SceneManager::UnloadScene(const std::string& sceneAssetName, UserData userData) {
  RequireName(sceneAssetName, "unload");
  // The order picks the most exact reason. A loading scene is not in m_Loaded, so testing that
  // first would report "it is not loaded" for it.
  const char* refusal = nullptr;
  if (SceneIsUnloading(sceneAssetName)) {
    refusal = "it is already being unloaded";
  } else if (SceneIsLoading(sceneAssetName)) {
    refusal = "it is being loaded";
  } else if (!SceneIsLoaded(sceneAssetName)) {
    refusal = "it is not loaded";
  }
  if (refusal != nullptr) {
    Queue({Kind::UnloadFailure, sceneAssetName, 0.0F, Refused("unload", sceneAssetName, refusal), 0, 0,
           std::move(userData)});
    return;
  }
  m_Unloading.push_back({sceneAssetName, std::move(userData)});
}

// Destroy runs first, while the handle and asset are still held, and the scene is removed only if
// it succeeds. An exception not derived from std::exception passes on to Update with the scene
// still loaded.
void SceneManager::PerformUnload(UnloadRequest& request) {
  auto loaded = m_Loaded.find(request.sceneAssetName);
  if (loaded == m_Loaded.end()) return;  // gone through Shutdown meanwhile
  if (m_Instantiator.Destroy) {
    try {
      m_Instantiator.Destroy(request.sceneAssetName, loaded->second.handle, request.userData);
    } catch (const std::exception& e) {
      // The scene stays loaded; the caller may try again.
      Queue({Kind::UnloadFailure, request.sceneAssetName, 0.0F,
             Refused("unload", request.sceneAssetName, (std::string("the scene destroyer failed: ") + e.what()).c_str()),
             0, 0, std::move(request.userData)});
      return;
    }
  }
  // Moved out before the erase, which destroys the entry and with it the manager's hold on the
  // handle.
  std::shared_ptr<engine::Asset> asset = std::move(loaded->second.asset);
  m_Loaded.erase(loaded);
  std::erase(m_LoadedOrder, request.sceneAssetName);
  if (asset) m_Resources.UnloadAsset(asset);
  // The user data is moved only now, after Destroy has had its use of it.
  Queue({Kind::UnloadSuccess, request.sceneAssetName, 0.0F, std::string(), 0, 0, std::move(request.userData)});
}

// Unloads come before notifications, so the result of a teardown is delivered in the same Update.
void SceneManager::Update(float elapseSeconds, float realElapseSeconds) {
  (void)elapseSeconds;
  (void)realElapseSeconds;
  // Requests made from hooks below wait for the next Update.
  std::vector<UnloadRequest> unloads;
  unloads.swap(m_Unloading);
  for (std::size_t i = 0; i < unloads.size(); ++i) {
    // With requests A, B and C, if B throws, A is done, B is not retried, and C goes back ahead of
    // requests made meanwhile. The exception then leaves Update, and the queued notifications wait
    // for the next one.
    try {
      PerformUnload(unloads[i]);
    } catch (...) {
      // Keep the requests not yet done for the next Update.
      m_Unloading.insert(m_Unloading.begin(), std::make_move_iterator(unloads.begin() + static_cast<std::ptrdiff_t>(i) + 1),
                         std::make_move_iterator(unloads.end()));
      throw;
    }
  }
  std::vector<Notification> batch;
  // Swapped out so that notifications queued by callbacks go to the next Update and do not extend
  // the batch being walked.
  batch.swap(m_Notifications);
  for (std::size_t i = 0; i < batch.size(); ++i) {
    try {
      Deliver(batch[i]);
    } catch (...) {
      // Puts the undelivered rest ahead of newer notifications to keep their order. The one that
      // threw is left out, so it is not delivered twice.
      m_Notifications.insert(m_Notifications.begin(),
                             std::make_move_iterator(batch.begin() + static_cast<std::ptrdiff_t>(i) + 1),
                             std::make_move_iterator(batch.end()));
      throw;
    }
  }
}

void SceneManager::Deliver(const Notification& n) {
  // Outside the try block: an exception from firing the event skips the callback and reaches
  // Update.
  Fire(n);
  try {
    switch (n.kind) {
      case Kind::LoadSuccess:
        if (m_Callbacks.LoadSceneSuccess) m_Callbacks.LoadSceneSuccess(n.sceneAssetName, n.number, n.userData);
        break;
      case Kind::LoadFailure:
        if (m_Callbacks.LoadSceneFailure) {
          m_Callbacks.LoadSceneFailure(n.sceneAssetName, n.text, n.userData);
        } else {
          // A failure without a callback is logged so that it does not pass unnoticed, even when
          // an event pool is set.
          engine::LogWarning("{}", n.text);
        }
        break;
      case Kind::LoadUpdate:
        if (m_Callbacks.LoadSceneUpdate) m_Callbacks.LoadSceneUpdate(n.sceneAssetName, n.number, n.userData);
        break;
      case Kind::LoadDependency:
        if (m_Callbacks.LoadSceneDependencyAsset) {
          m_Callbacks.LoadSceneDependencyAsset(n.sceneAssetName, n.text, n.loadedCount, n.totalCount, n.userData);
        }
        break;
      case Kind::UnloadSuccess:
        if (m_Callbacks.UnloadSceneSuccess) m_Callbacks.UnloadSceneSuccess(n.sceneAssetName, n.userData);
        break;
      case Kind::UnloadFailure:
        if (m_Callbacks.UnloadSceneFailure) {
          m_Callbacks.UnloadSceneFailure(n.sceneAssetName, n.text, n.userData);
        } else {
          engine::LogWarning("{}", n.text);
        }
        break;
    }
  } catch (const std::exception& e) {
    // A callback's std::exception stops here, so the rest of the batch is still delivered.
    engine::LogError("Scene callback for '{}' failed: {}", PrintableAssetName(n.sceneAssetName), e.what());
  }
}

void SceneManager::Fire(const Notification& n) {
  if (m_EventPool == nullptr) return;
  GameEventArgs* e = nullptr;
  // A new Kind needs a case here and in Deliver; without one, e would stay null.
  switch (n.kind) {
    case Kind::LoadSuccess:
      e = LoadSceneSuccessEventArgs::Create(n.sceneAssetName, n.number, n.userData);
      break;
    case Kind::LoadFailure:
      e = LoadSceneFailureEventArgs::Create(n.sceneAssetName, n.text, n.userData);
      break;
    case Kind::LoadUpdate:
      e = LoadSceneUpdateEventArgs::Create(n.sceneAssetName, n.number, n.userData);
      break;
    case Kind::LoadDependency:
      e = LoadSceneDependencyAssetEventArgs::Create(n.sceneAssetName, n.text, n.loadedCount, n.totalCount,
                                                    n.userData);
      break;
    case Kind::UnloadSuccess:
      e = UnloadSceneSuccessEventArgs::Create(n.sceneAssetName, n.userData);
      break;
    case Kind::UnloadFailure:
      e = UnloadSceneFailureEventArgs::Create(n.sceneAssetName, n.text, n.userData);
      break;
  }
  m_EventPool->Fire(this, e);
}

// The instantiator, the callbacks and m_NextLoadId are kept, so loads made afterwards get ids that
// differ from those of forgotten loads.
void SceneManager::Shutdown() {
  m_Notifications.clear();
  m_Unloading.clear();
  m_Loading.clear();  // their callbacks, when they come, give the asset back
  // Newest first, as scenes built on top of others go first.
  while (!m_LoadedOrder.empty()) {
    // Copied, since pop_back destroys the string.
    const std::string name = m_LoadedOrder.back();
    m_LoadedOrder.pop_back();
    auto loaded = m_Loaded.find(name);
    if (loaded == m_Loaded.end()) continue;
    // Taken out of both containers before Destroy is called, so the scene no longer counts as
    // loaded during its teardown and the loop moves on even if Destroy fails.
    LoadedScene scene = std::move(loaded->second);
    m_Loaded.erase(loaded);
    if (m_Instantiator.Destroy) {
      try {
        // No unload request stands behind this teardown, so Destroy gets empty user data.
        m_Instantiator.Destroy(name, scene.handle, UserData());
      } catch (const std::exception& e) {
        // Unlike in PerformUnload, a failure here does not keep the scene: its asset is still
        // returned and older scenes follow.
        engine::LogError("Failed to unload scene '{}' at shutdown: {}", PrintableAssetName(name), e.what());
      }
    }
    // The resource manager may have shut down first (the framework's
    // components go down in boot-scene order); it has then let go already.
    try {
      if (scene.asset) m_Resources.UnloadAsset(scene.asset);
    } catch (const FrameworkException&) {
    }
  }
}

}  // namespace framework
