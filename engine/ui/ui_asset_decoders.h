// Decoders of the UI assets by asset-name suffix: font descriptors and
// animation clips (formats in docs/formats/ui-assets.md).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/render_asset_decoders.h"
#include "engine/ui/animation_clip.h"
#include "engine/ui/text/font_asset.h"

namespace engine {

// Folders an absolute font path may point into (the system's font folders).
const std::vector<std::string>& SystemFontFolders();

// Font descriptor JSON. Font files are absolute paths inside a system font
// folder, or asset names loaded through `load` (their bytes). Throws
// AssetFormatError naming the asset and the value.
std::shared_ptr<FontAsset> DecodeFontAsset(const std::string& assetName, std::string_view bytes,
                                           const AssetLoader& load);
// Clip JSON. Throws AssetFormatError.
std::shared_ptr<AnimationClip> DecodeAnimationClip(const std::string& assetName, std::string_view bytes);

// ".font" (font descriptor) and ".clip" (animation clip).
std::vector<SuffixDecoder> UiAssetDecoders(AssetLoader load);

}  // namespace engine
