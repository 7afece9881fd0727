/*
 * Loads sound assets through the resource manager and translates its callbacks into the sound
 * manager's. The manager is looked up anew for each load.
 */
#include "framework/components/resource_sound_asset_loader.h"

#include <utility>

#include "framework/resource/resource_manager.h"

namespace framework {

ResourceSoundAssetLoader::ResourceSoundAssetLoader(std::function<ResourceManager*()> resources)
    : m_Resources(std::move(resources)) {}

void ResourceSoundAssetLoader::Load(const std::string& assetName, int loadPriority, SuccessCallback onSuccess,
                                    FailureCallback onFailure, DependencyCallback /*onDependency*/) {
  // An empty function is treated like one that returns null. In both cases onFailure runs before
  // Load returns, so the caller must be ready for that.
  ResourceManager* resources = m_Resources ? m_Resources() : nullptr;
  if (resources == nullptr) {
    onFailure("there is no resource manager to load '" + assetName + "' from");
    return;
  }
  LoadAssetCallbacks callbacks;
  // The resource manager calls back only while it is alive, so `resources`
  // is valid inside the callback.
  callbacks.LoadAssetSuccess = [resources, onSuccess](const std::string&, const std::shared_ptr<engine::Asset>& asset,
                                                      float, const UserData&) {
    resources->UnloadAsset(asset);
    onSuccess(asset);
  };
  callbacks.LoadAssetFailure = [onFailure](const std::string&, LoadResourceStatus status,
                                           const std::string& errorMessage, const UserData&) {
    // The status name goes in front because the sound side receives a single string and would
    // otherwise lose the status.
    onFailure(std::string(LoadResourceStatusName(status)) + ": " + errorMessage);
  };
  resources->LoadAsset(assetName, loadPriority, std::move(callbacks));
}

}  // namespace framework
