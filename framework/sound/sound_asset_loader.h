// How the sound manager gets the bytes of a sound: the resource manager
// implements this; tests use a small file loader.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/asset.h"

namespace framework {

class SoundAssetLoader {
 public:
  // The loaded asset: an engine::AudioClip, or an engine::BytesAsset holding
  // encoded audio (WAV, MP3, OGG, FLAC; found from the bytes).
  using SuccessCallback = std::function<void(std::shared_ptr<engine::Asset> asset)>;
  // Why the load failed; the message should name the asset.
  using FailureCallback = std::function<void(const std::string& message)>;
  // One dependency of the asset is loaded (optional progress).
  using DependencyCallback =
      std::function<void(const std::string& dependencyAssetName, int loadedCount, int totalCount)>;

  virtual ~SoundAssetLoader() = default;

  // Starts loading `assetName`. Later (or before returning) exactly one of
  // `onSuccess` / `onFailure` is called, on the main thread; `onDependency`
  // any number of times before it. The callbacks stay safe to call after the
  // sound manager is gone, so the loader need not know of cancellation.
  virtual void Load(const std::string& assetName, int loadPriority, SuccessCallback onSuccess,
                    FailureCallback onFailure, DependencyCallback onDependency) = 0;
};

}  // namespace framework
