/*
 * Lays images out on shelves in one texture and writes their rectangles as JSON. Pack checks the
 * input, places the images from tallest to shortest, copies their pixels and only then sorts the
 * sprites by name. SpriteTableJson takes that result and lists the sprites in the order it finds
 * them.
 */
#include "apps/brk-atlas/atlas_packer.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <stdexcept>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/prettywriter.h>

namespace brk_atlas {

PackedAtlas Pack(const std::vector<std::pair<std::string, std::shared_ptr<engine::Texture2D>>>& images, int maxWidth,
                 int padding) {
  if (images.empty()) throw std::runtime_error("no images to pack");
  padding = std::max(0, padding);
  std::set<std::string> names;
  for (const auto& [name, texture] : images) {
    if (!names.insert(name).second) throw std::runtime_error("the sprite name '" + name + "' is given twice");
    if (texture->Width() > maxWidth) {
      throw std::runtime_error("the image '" + name + "' is " + std::to_string(texture->Width()) +
                               " pixels wide, wider than the atlas may be (" + std::to_string(maxWidth) + ")");
    }
  }
  std::vector<std::size_t> order(images.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Equal heights fall back to the name, and names are unique, so the layout does not depend on
  // the order of the input.
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const int ha = images[a].second->Height(), hb = images[b].second->Height();
    return ha != hb ? ha > hb : images[a].first < images[b].first;
  });
  PackedAtlas atlas;
  int x = 0, y = 0, shelf = 0, width = 0;
  for (std::size_t i : order) {
    const auto& texture = *images[i].second;
    // An image at the start of a shelf always fits, as its width was checked above. With maxWidth
    // 100 and padding 2, images of 60x30 and 40x20 do not share a shelf: 62 + 40 is 102, so the
    // second goes to (0, 32) and the atlas becomes 60x52.
    if (x > 0 && x + texture.Width() > maxWidth) {  // next shelf
      y += shelf + padding;
      x = 0;
      shelf = 0;
    }
    atlas.sprites.push_back({images[i].first, x, y, texture.Width(), texture.Height()});
    // Measured without the padding after the last image, so the atlas is only as wide as its
    // fullest shelf.
    width = std::max(width, x + texture.Width());
    shelf = std::max(shelf, texture.Height());
    x += texture.Width() + padding;
  }
  const int height = y + shelf;
  if (height > engine::Texture2D::MaxSize()) {
    throw std::runtime_error("the images need an atlas " + std::to_string(height) + " pixels high, more than " +
                             std::to_string(engine::Texture2D::MaxSize()));
  }
  // Four bytes per pixel, all zero, which leaves the gaps transparent. The casts keep the product
  // from overflowing int.
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
  for (std::size_t k = 0; k < atlas.sprites.size(); ++k) {
    const PackedSprite& s = atlas.sprites[k];
    // Sprite k came from images[order[k]], which holds only while the sprites are in packing
    // order; sorting them by name before this loop would copy the wrong pixels.
    const auto& src = images[order[k]].second->Pixels();
    for (int row = 0; row < s.height; ++row) {
      // Goes row by row because a sprite's rows lie a full atlas width apart in the target but
      // directly after each other in the source.
      std::memcpy(&pixels[(static_cast<std::size_t>(s.y + row) * width + s.x) * 4],
                  &src[static_cast<std::size_t>(row) * s.width * 4], static_cast<std::size_t>(s.width) * 4);
    }
  }
  atlas.texture = std::make_shared<engine::Texture2D>("atlas", width, height, std::move(pixels));
  std::sort(atlas.sprites.begin(), atlas.sprites.end(),
            [](const PackedSprite& a, const PackedSprite& b) { return a.name < b.name; });
  return atlas;
}

std::string SpriteTableJson(const PackedAtlas& atlas, const std::string& textureAsset, float pixelsPerUnit) {
  rapidjson::StringBuffer buffer;
  rapidjson::PrettyWriter<rapidjson::StringBuffer> w(buffer);
  w.SetFormatOptions(rapidjson::kFormatSingleLineArray);
  w.StartObject();
  w.Key("texture");
  w.String(textureAsset.c_str());
  w.Key("pixelsPerUnit");
  w.Double(pixelsPerUnit);
  w.Key("sprites");
  w.StartArray();
  for (const PackedSprite& s : atlas.sprites) {
    w.StartObject();
    w.Key("name");
    w.String(s.name.c_str());
    w.Key("rect");
    w.StartArray();
    // Readers of the table depend on this order: left, top, width, height, in pixels from the
    // atlas's top-left.
    for (int v : {s.x, s.y, s.width, s.height}) w.Int(v);
    w.EndArray();
    w.EndObject();
  }
  w.EndArray();
  w.EndObject();
  return std::string(buffer.GetString()) + "\n";
}

}  // namespace brk_atlas
