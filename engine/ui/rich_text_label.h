// Rich-text labels: markup (bold, italic, colour, size, links, inline
// sprites from a sprite sheet), link lookup under a point, and a visible
// character limit for typewriter effects.
#pragma once

#include <limits>
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/render/sprite_atlas.h"
#include "engine/ui/text_graphic.h"

namespace engine {

class RichTextLabel : public TextGraphic {
 public:
  const char* TypeName() const override { return "RichTextLabel"; }
  static ComponentTypeInfo TypeInfo();

  const std::shared_ptr<SpriteAtlas>& GetSpriteAsset() const { return m_SpriteAsset; }
  void SetSpriteAsset(std::shared_ptr<SpriteAtlas> sprites) { m_SpriteAsset = std::move(sprites); }
  // Off: tags are shown as text.
  bool RichText() const { return m_RichText; }
  void SetRichText(bool value) { m_RichText = value; }
  // Characters at this index and beyond are not drawn (layout is unchanged).
  int MaxVisibleCharacters() const { return m_MaxVisibleCharacters; }
  void SetMaxVisibleCharacters(int count) { m_MaxVisibleCharacters = count; }
  // Drawn: below the visible limit and has ink (or is a resolved sprite).
  bool IsCharacterVisible(int index);

  // Index of the link whose characters lie under the screen point (overlay
  // canvas: world x, y), or -1.
  int FindIntersectingLink(glm::vec2 screenPoint);
  // The id of that link, or "" when none.
  std::string LinkIdAt(glm::vec2 screenPoint);

 protected:
  bool ParsesMarkup() const override { return m_RichText; }
  const SpriteAtlas* InlineSprites() const override { return m_SpriteAsset.get(); }

 private:
  std::shared_ptr<SpriteAtlas> m_SpriteAsset;
  bool m_RichText = true;
  int m_MaxVisibleCharacters = std::numeric_limits<int>::max();
};

}  // namespace engine
