/*
 * Sorts ".asset" files by folder and then by content into raw bytes, a font or a sprite atlas, and
 * installs that choice as the resource manager's decoder.
 */
#include "game/localizationhelper/rich_text_assets.h"

#include <utility>

#include "engine/render/render_asset_decoders.h"
#include "engine/ui/ui_asset_decoders.h"

namespace Brackenly {

std::shared_ptr<engine::Asset> RichTextAssets::Decode(const std::string& assetName, std::string bytes,
                                                      const engine::AssetLoader& load) {
  if (!std::string_view(assetName).starts_with(Folder)) {
    return std::make_shared<engine::BytesAsset>(assetName, std::move(bytes));
  }
  engine::AssetJson json("rich-text asset", assetName, bytes);
  // "file" is tested first, so an object with both keys becomes a font.
  if (json.Find(json.Root(), "file")) return engine::DecodeFontAsset(assetName, bytes, load);
  if (json.Find(json.Root(), "sprites")) return engine::DecodeSpriteAtlas(assetName, bytes, load);
  // Fail has to throw, since no return follows it.
  json.Fail("/", "expected a font descriptor (with \"file\") or a sprite atlas (with \"sprites\")");
}

void RichTextAssets::RegisterDecoder(framework::ResourceManager& resources, engine::AssetLoader load) {
  // The lambda owns `load`, so the decoder can use it after this call returns.
  resources.RegisterAssetDecoder(".asset", [load = std::move(load)](const std::string& assetName, std::string bytes) {
    return Decode(assetName, std::move(bytes), load);
  });
}

}  // namespace Brackenly
