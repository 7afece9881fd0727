// Where the boot scene and its asset fields come from: names under
// "Builtin/" are files compiled into the program, everything else is read
// from the asset root.
#pragma once

#include <memory>
#include <string_view>

#include "engine/template/asset_source.h"
#include "framework/resource/resource_manager.h"

namespace runner {

inline constexpr std::string_view kBuiltinPrefix = "Builtin/";
// An asset root may bring its own boot scene under this name.
inline constexpr std::string_view kBootSceneAssetName = "Boot.scene";

class BootAssetSource final : public engine::AssetSource {
 public:
  explicit BootAssetSource(framework::ResourceManager& resources) : m_Resources(resources) {}
  // Throws with the asset's name when it does not exist.
  std::shared_ptr<engine::Asset> LoadAssetNow(std::string_view name) override;

 private:
  framework::ResourceManager& m_Resources;
};

// The built-in file of that base name, or null.
const std::string_view* FindBuiltinFile(std::string_view baseName);

}  // namespace runner
