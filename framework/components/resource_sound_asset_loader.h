// The sound manager's asset loader on top of the resource manager: sound
// assets load asynchronously like every other asset.
#pragma once

#include <functional>
#include <string>

#include "framework/sound/sound_asset_loader.h"

namespace framework {

class ResourceManager;

// Hands the sound manager the asset as raw bytes (engine::BytesAsset): the
// manager decodes it with engine::AudioClip::Decode, so undecodable data is
// reported as a decode failure rather than a load failure. The resource
// manager's reference is given back as soon as the bytes arrive; the sound
// keeps its own decoded samples.
class ResourceSoundAssetLoader final : public SoundAssetLoader {
 public:
  // `resources` is asked at each load (the resource component may be torn
  // down first); null makes the load fail naming the asset.
  explicit ResourceSoundAssetLoader(std::function<ResourceManager*()> resources);

  void Load(const std::string& assetName, int loadPriority, SuccessCallback onSuccess, FailureCallback onFailure,
            DependencyCallback onDependency) override;

 private:
  std::function<ResourceManager*()> m_Resources;
};

}  // namespace framework
