// Texture decoding: PNG files (through SDL2_image) and our raw RGBA format.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/render/texture2d.h"

namespace engine {

// Decodes PNG bytes to an RGBA texture. Throws EngineException naming the
// asset when the bytes are not a PNG image.
std::shared_ptr<Texture2D> DecodePngTexture(const std::string& assetName, std::string_view bytes);

// Raw format: "BRKT", width and height as little-endian uint32, then
// width * height * 4 bytes of RGBA, top row first. Throws EngineException
// naming the asset on a bad header, size or length.
std::shared_ptr<Texture2D> DecodeRawTexture(const std::string& assetName, std::string_view bytes);
// Writes a texture as a PNG file (tools). Throws EngineException naming the
// path when it cannot be written.
void SavePngTexture(const Texture2D& texture, const std::string& path);
// The raw format's bytes for a texture (tools, tests).
std::string EncodeRawTexture(const Texture2D& texture);

}  // namespace engine
