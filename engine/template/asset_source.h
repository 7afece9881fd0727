// Where template loading gets the assets that fields and nested templates
// name. The resource manager implements it; tests use MemoryAssetSource.
#pragma once

#include <memory>
#include <string_view>

#include "engine/core/asset.h"

namespace engine {

class AssetSource {
 public:
  virtual ~AssetSource() = default;
  // The asset of that name, loaded now; null when there is none. May throw
  // (EngineException or a framework error) with the reason it failed.
  virtual std::shared_ptr<Asset> LoadAssetNow(std::string_view name) = 0;
};

}  // namespace engine
