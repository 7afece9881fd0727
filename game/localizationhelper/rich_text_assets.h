// The rich-text assets of the UI: the main font of a language and the emoji
// sprite sheet, both "<name>.asset" files under the rich-text font folder.
// A font asset is a font descriptor, the emoji sheet a sprite atlas
// (docs/formats/ui-assets.md); the content tells which.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/asset.h"
#include "engine/render/asset_json.h"
#include "framework/resource/resource_manager.h"

namespace Brackenly {

class RichTextAssets {
 public:
  // The folder AssetUtility::GetRichTextFontAsset names.
  static constexpr std::string_view Folder = "Assets/GameMain/FontRichText/";

  // Decodes one ".asset" file: under Folder, a JSON object with "file" is a
  // FontAsset and one with "sprites" a SpriteAtlas (anything else throws
  // engine::AssetFormatError naming the asset); outside Folder the bytes
  // stay an engine::BytesAsset, as for any other ".asset".
  static std::shared_ptr<engine::Asset> Decode(const std::string& assetName, std::string bytes,
                                               const engine::AssetLoader& load);
  // Registers Decode for ".asset" on `resources`, loading the files an asset
  // names (font files, the sheet's texture) through `load`.
  static void RegisterDecoder(framework::ResourceManager& resources, engine::AssetLoader load);
};

}  // namespace Brackenly
