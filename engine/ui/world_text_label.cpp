/*
 * Holds the settings of a world-space label and lays its text out on demand. Each setter here
 * stores a value and clears m_LayoutValid; GetTextInfo rebuilds m_Layout on the next read if the
 * flag is clear, so several changes in a row cost one layout. Sorting order and layer are not
 * layout inputs, so changing them leaves the cached layout valid.
 */
#include "engine/ui/world_text_label.h"

#include <algorithm>

#include "engine/render/sorting_layers.h"
#include "engine/ui/text_graphic.h"

namespace engine {

ComponentTypeInfo WorldTextLabel::TypeInfo() {
  return DescribeComponent<WorldTextLabel>("WorldTextLabel", {
      Field("text", &WorldTextLabel::m_Text),
      Field("font", &WorldTextLabel::m_Font),
      Field("fontSize", &WorldTextLabel::m_FontSize),
      Field("color", &WorldTextLabel::m_Color),
      EnumField("alignment", &WorldTextLabel::m_Alignment, TextAlignmentNames()),
      Field("richText", &WorldTextLabel::m_RichText),
      Field("size", &WorldTextLabel::m_Size),
      Field("spriteAsset", &WorldTextLabel::m_SpriteAsset),
      Field("sortingOrder", &WorldTextLabel::m_SortingOrder),
      Field("sortingLayerName", &WorldTextLabel::m_SortingLayerName),
  });
}

void WorldTextLabel::SetText(std::string_view text) {
  // Equal text keeps the cached layout, so a caller may set the same string every frame without a
  // new parse.
  if (m_Text == text) return;
  m_Text = text;
  m_LayoutValid = false;
}

void WorldTextLabel::SetFont(std::shared_ptr<FontAsset> font) {
  m_Font = std::move(font);
  m_LayoutValid = false;
}

void WorldTextLabel::SetFontSize(float size) {
  m_FontSize = size;
  m_LayoutValid = false;
}

// Colour is one of the layout settings, so a colour change needs a new layout too.
void WorldTextLabel::SetColor(const Color& color) {
  m_Color = color;
  m_LayoutValid = false;
}

void WorldTextLabel::SetAlignment(TextAlignment alignment) {
  m_Alignment = alignment;
  m_LayoutValid = false;
}

void WorldTextLabel::SetRichText(bool value) {
  m_RichText = value;
  m_LayoutValid = false;
}

void WorldTextLabel::SetSize(glm::vec2 size) {
  m_Size = size;
  m_LayoutValid = false;
}

void WorldTextLabel::SetSpriteAsset(std::shared_ptr<SpriteAtlas> sprites) {
  m_SpriteAsset = std::move(sprites);
  m_LayoutValid = false;
}

// A negative ID from the name lookup is raised to 0, so callers get 0 or more.
int WorldTextLabel::SortingLayerID() const { return std::max(SortingLayers::NameToID(m_SortingLayerName), 0); }

// The reference points at m_Layout itself, so its contents change when a later call rebuilds the
// layout.
const TextLayout& WorldTextLabel::GetTextInfo() {
  if (m_LayoutValid) return m_Layout;
  TextLayoutSettings settings;
  settings.font = m_Font.get();
  settings.spriteAsset = m_SpriteAsset.get();
  settings.fontSize = m_FontSize;
  settings.color = m_Color;
  settings.alignment = m_Alignment;
  settings.wrap = m_Size.x > 0.0f;
  // Starting at minus half the size centres the box on the local origin: a size of 4 by 2 gives x
  // -2, y -1, width 4, height 2.
  settings.rect = Rect{-m_Size.x * 0.5f, -m_Size.y * 0.5f, m_Size.x, m_Size.y};
  m_Layout = LayoutText(ParseRichText(m_Text, m_RichText), settings);
  // Set only after the layout is stored, so an exception from parsing or layout leaves the cache
  // marked as stale.
  m_LayoutValid = true;
  return m_Layout;
}

}  // namespace engine
