/*
 * Keeps sprites in the order they were added and finds them by index or name. Names are unique
 * because Add looks each one up before appending, so a name leads to one index.
 */
#include "engine/render/sprite_atlas.h"

#include <fmt/format.h>

#include "engine/core/exception.h"

namespace engine {

void SpriteAtlas::Add(std::shared_ptr<Sprite> sprite) {
  if (!sprite || sprite->GetName().empty()) {
    throw EngineException(fmt::format("Sprite atlas '{}' refuses a sprite without a name.", GetName()));
  }
  if (IndexOf(sprite->GetName()) >= 0) {
    throw EngineException(fmt::format("Sprite atlas '{}' already has a sprite '{}'.", GetName(), sprite->GetName()));
  }
  m_Sprites.push_back(std::move(sprite));
}

std::shared_ptr<Sprite> SpriteAtlas::At(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return m_Sprites[static_cast<std::size_t>(index)];
}

// A name that is not found gives index -1, which At turns into null.
std::shared_ptr<Sprite> SpriteAtlas::Find(std::string_view name) const { return At(IndexOf(name)); }

int SpriteAtlas::IndexOf(std::string_view name) const {
  for (std::size_t i = 0; i < m_Sprites.size(); ++i) {
    if (m_Sprites[i]->GetName() == name) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace engine
