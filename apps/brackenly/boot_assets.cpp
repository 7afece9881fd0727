/*
 * Turns an asset name into an asset: a name under the prefix is looked up among the embedded files
 * and never falls through to the asset root. Both routes end in a non-null asset or an exception.
 */
#include "apps/brackenly/boot_assets.h"

#include <span>
#include <string>

#include "engine/core/embedded_file.h"
#include "engine/core/exception.h"

std::span<const engine::EmbeddedFile> BuiltinFiles();

namespace runner {

const std::string_view* FindBuiltinFile(std::string_view baseName) {
  for (const auto& file : BuiltinFiles()) {
    // The pointer leads into the table entry itself, so nothing is copied until LoadAssetNow
    // builds its asset.
    if (file.name == baseName) return &file.bytes;
  }
  return nullptr;
}

std::shared_ptr<engine::Asset> BootAssetSource::LoadAssetNow(std::string_view name) {
  if (name.substr(0, kBuiltinPrefix.size()) == kBuiltinPrefix) {
    std::string_view base = name.substr(kBuiltinPrefix.size());
    if (const std::string_view* bytes = FindBuiltinFile(base)) {
      return std::make_shared<engine::BytesAsset>(std::string(name), std::string(*bytes));
    }
    throw engine::EngineException("Built-in asset '" + std::string(name) + "' does not exist.");
  }
  auto asset = m_Resources.LoadAssetNow(std::string(name));
  if (!asset) throw engine::EngineException("Asset '" + std::string(name) + "' does not exist.");
  return asset;
}

}  // namespace runner
