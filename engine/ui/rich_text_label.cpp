/*
 * Answers which characters are visible and which link lies under a point, both from the layout
 * that GetTextInfo returns. A point is taken into the label's local space and compared with
 * character cells there. Link indices refer to that layout, so they hold only while it stays the
 * same.
 */
#include "engine/ui/rich_text_label.h"

namespace engine {

ComponentTypeInfo RichTextLabel::TypeInfo() {
  return DescribeComponent<RichTextLabel>("RichTextLabel", {
      Field("spriteAsset", &RichTextLabel::m_SpriteAsset),
      Field("richText", &RichTextLabel::m_RichText),
      Field("maxVisibleCharacters", &RichTextLabel::m_MaxVisibleCharacters),
  }, "TextGraphic");
}

bool RichTextLabel::IsCharacterVisible(int index) {
  const TextLayout& layout = GetTextInfo();
  // The range is checked before the array is read; a limit of 0 or less hides every character.
  if (index < 0 || index >= layout.CharacterCount() || index >= m_MaxVisibleCharacters) return false;
  return layout.characters[static_cast<std::size_t>(index)].isVisible;
}

int RichTextLabel::FindIntersectingLink(glm::vec2 screenPoint) {
  Transform* transform = GetTransform();
  if (!transform) return -1;
  glm::vec3 local = transform->WorldToLocalPoint({screenPoint, 0.0f});
  const TextLayout& layout = GetTextInfo();
  for (std::size_t l = 0; l < layout.links.size(); ++l) {
    const TextLink& link = layout.links[l];
    // Cells are tested one by one rather than as one box, so a link wrapped over two lines does
    // not claim the empty space beside it.
    for (int i = link.firstCharacter; i < link.firstCharacter + link.characterCount; ++i) {
      if (i < 0 || i >= layout.CharacterCount()) break;
      const CharacterInfo& c = layout.characters[static_cast<std::size_t>(i)];
      if (c.kind == TextElementKind::LineBreak) continue;
      // The character's cell: pen advance across, the line's extent up and down.
      const LineInfo& line = layout.lines[static_cast<std::size_t>(c.line)];
      // Edges count as inside, so on an edge shared by two links the earlier one wins.
      if (local.x >= c.origin && local.x <= c.xAdvance && local.y >= line.descender && local.y <= line.ascender) {
        return static_cast<int>(l);
      }
    }
  }
  return -1;
}

std::string RichTextLabel::LinkIdAt(glm::vec2 screenPoint) {
  int index = FindIntersectingLink(screenPoint);
  return index < 0 ? std::string() : GetTextInfo().links[static_cast<std::size_t>(index)].id;
}

}  // namespace engine
