// Sprite atlases: named sprites cut from one texture, in authored order.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/sprite.h"

namespace engine {

// Used for UI sprite tables and for the inline sprite sheets of rich text
// (<sprite=N> picks by index, <sprite name="x"> by name).
class SpriteAtlas : public Asset {
 public:
  SpriteAtlas(std::string name, std::shared_ptr<Texture2D> texture) : Asset(std::move(name)), m_Texture(std::move(texture)) {}
  const char* TypeName() const override { return "SpriteAtlas"; }

  // Appends a sprite. Throws EngineException naming the atlas when the name
  // is empty or already used.
  void Add(std::shared_ptr<Sprite> sprite);

  const std::shared_ptr<Texture2D>& GetTexture() const { return m_Texture; }
  int Count() const { return static_cast<int>(m_Sprites.size()); }
  // The sprite at index, or null out of range.
  std::shared_ptr<Sprite> At(int index) const;
  // The sprite of that name (exact), or null.
  std::shared_ptr<Sprite> Find(std::string_view name) const;
  // Index of the sprite of that name, or -1.
  int IndexOf(std::string_view name) const;
  const std::vector<std::shared_ptr<Sprite>>& Sprites() const { return m_Sprites; }
  // "atlas#Sprite" references name one sprite.
  std::shared_ptr<Asset> SubAsset(std::string_view name) const override { return Find(name); }

 private:
  std::shared_ptr<Texture2D> m_Texture;
  std::vector<std::shared_ptr<Sprite>> m_Sprites;
};

}  // namespace engine
