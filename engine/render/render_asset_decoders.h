// Decoders of the render assets by asset-name suffix, for the resource
// manager's decoder table: textures, sprite atlases, materials.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/asset_json.h"
#include "engine/render/material.h"
#include "engine/render/sprite_atlas.h"

namespace engine {

// Decodes one asset from its bytes.
using AssetDecodeFunction = std::function<std::shared_ptr<Asset>(const std::string& assetName, std::string bytes)>;

struct SuffixDecoder {
  std::string suffix;
  AssetDecodeFunction decode;
};

// Sprite atlas JSON (docs/formats/ui-assets.md); the texture is loaded
// through `load`. Throws AssetFormatError naming the asset and the value.
std::shared_ptr<SpriteAtlas> DecodeSpriteAtlas(const std::string& assetName, std::string_view bytes,
                                               const AssetLoader& load);
// Material JSON; textures are loaded through `load`. Throws AssetFormatError.
std::shared_ptr<Material> DecodeMaterial(const std::string& assetName, std::string_view bytes,
                                         const AssetLoader& load);

// ".png", ".rawtex", "_scriptable.asset" (atlas), ".spritesheet" (atlas),
// ".mat" (material). `load` resolves the assets they refer to.
std::vector<SuffixDecoder> RenderAssetDecoders(AssetLoader load);

}  // namespace engine
