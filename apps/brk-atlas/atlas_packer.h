// Packs images into one texture and writes the sprite table that names
// their rectangles (the "_scriptable.asset" sprite atlas format).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/render/texture2d.h"

namespace brk_atlas {

struct PackedSprite {
  std::string name;
  int x = 0;  // top-left corner in the atlas, from its top-left
  int y = 0;
  int width = 0;
  int height = 0;
};

struct PackedAtlas {
  std::shared_ptr<engine::Texture2D> texture;
  std::vector<PackedSprite> sprites;  // in name order
};

// Shelf packing, tallest images first, `padding` transparent pixels
// between images; the atlas is at most `maxWidth` wide and as tall as
// needed. Throws std::runtime_error naming the image that does not fit, or
// for no images or a name given twice.
PackedAtlas Pack(const std::vector<std::pair<std::string, std::shared_ptr<engine::Texture2D>>>& images, int maxWidth,
                 int padding);

// The sprite table JSON for `atlas`, whose texture is the asset `textureAsset`.
std::string SpriteTableJson(const PackedAtlas& atlas, const std::string& textureAsset, float pixelsPerUnit);

}  // namespace brk_atlas
