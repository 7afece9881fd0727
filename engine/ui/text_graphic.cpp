/*
 * Gives text components a cached layout. Setters only store values; a query gathers the current
 * inputs in a Key and lays the text out again when it differs from the stored one. The unwrapped
 * width has its own key and cache, so asking for it leaves the main layout untouched.
 */
#include "engine/ui/text_graphic.h"

namespace engine {

// The numbers must match the order of TextAlignment's values.
std::vector<EnumEntry> TextAlignmentNames() {
  return {{"TopLeft", 0}, {"Top", 1}, {"TopRight", 2}, {"Left", 3}, {"Center", 4},
          {"Right", 5}, {"BottomLeft", 6}, {"Bottom", 7}, {"BottomRight", 8}};
}

ComponentTypeInfo TextGraphic::TypeInfo() {
  return DescribeComponent<TextGraphic>("TextGraphic", {
      Field("text", &TextGraphic::m_Text),
      Field("font", &TextGraphic::m_Font),
      Field("fontSize", &TextGraphic::m_FontSize),
      EnumField("alignment", &TextGraphic::m_Alignment, TextAlignmentNames()),
      Field("wordWrapping", &TextGraphic::m_WordWrapping),
  }, "Graphic");
}

// Any new input that affects the layout must be added here and to Key, or changing it would leave
// a stale result.
TextGraphic::Key TextGraphic::CurrentKey() const {
  Key key;
  key.text = m_Text;
  key.font = m_Font.get();
  key.sprites = InlineSprites();
  key.fontSize = m_FontSize;
  key.alignment = m_Alignment;
  key.wrap = m_WordWrapping;
  key.markup = ParsesMarkup();
  if (RectTransform* rect = GetRectTransform()) key.rect = rect->GetRect();
  key.color = m_Color;
  return key;
}

TextLayout TextGraphic::Layout(const Key& key) const {
  TextLayoutSettings settings;
  settings.font = key.font;
  settings.spriteAsset = key.sprites;
  settings.fontSize = key.fontSize;
  settings.color = key.color;
  settings.alignment = key.alignment;
  settings.wrap = key.wrap;
  settings.rect = key.rect;
  return LayoutText(ParseRichText(key.text, key.markup), settings);
}

const TextLayout& TextGraphic::GetTextInfo() {
  Key key = CurrentKey();
  if (!m_HasLayout || !(key == m_Key)) {
    m_Layout = Layout(key);
    m_Key = std::move(key);
    m_HasLayout = true;
  }
  return m_Layout;
}

void TextGraphic::ForceMeshUpdate() {
  m_HasLayout = false;
  GetTextInfo();
}

// Wrapping, rect and alignment are set to fixed values in the key, so resizing the label does not
// cause a new measurement.
float TextGraphic::PreferredWidth() {
  Key key = CurrentKey();
  key.wrap = false;
  key.rect = Rect{};
  key.alignment = TextAlignment::TopLeft;
  if (!m_HasPreferred || !(key == m_PreferredKey)) {
    m_PreferredWidth = Layout(key).width;
    m_PreferredKey = std::move(key);
    m_HasPreferred = true;
  }
  return m_PreferredWidth;
}

// Depends on the current rect's width, because wrapping decides the number of lines.
float TextGraphic::PreferredHeight() { return GetTextInfo().height; }

}  // namespace engine
