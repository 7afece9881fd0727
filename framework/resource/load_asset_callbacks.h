// Callback set of an asynchronous asset load.
#pragma once

#include <any>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/asset.h"

namespace framework {

// Why a load failed.
enum class LoadResourceStatus {
  Success = 0,
  NotExist,    // no such file under the asset root
  NotReady,    // the manager was shut down
  TypeError,   // the decoder did not produce an asset
  AssetError,  // refused name, read error or decoder error
};

// Readable name of a status ("NotExist").
const char* LoadResourceStatusName(LoadResourceStatus status);

// Opaque value handed to LoadAsset and carried back to its callback as is.
using UserData = std::any;

// Called on the main thread inside ResourceManager::Update.
using LoadAssetSuccessCallback =
    std::function<void(const std::string& assetName, const std::shared_ptr<engine::Asset>& asset, float duration,
                       const UserData& userData)>;
using LoadAssetFailureCallback = std::function<void(const std::string& assetName, LoadResourceStatus status,
                                                    const std::string& errorMessage, const UserData& userData)>;

struct LoadAssetCallbacks {
  LoadAssetSuccessCallback LoadAssetSuccess;  // required
  LoadAssetFailureCallback LoadAssetFailure;  // optional: failures are logged when absent
};

// Turns the bytes of a loaded file into an asset; may throw std::exception.
using AssetDecoder = std::function<std::shared_ptr<engine::Asset>(const std::string& assetName, std::string bytes)>;

}  // namespace framework
