// World-space rich-text labels: text drawn in the scene (not on a canvas),
// with the rich-text markup of canvas labels, placed in a box of `size`
// world units centred on the object and drawn on a sorting layer.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/core/color.h"
#include "engine/render/sprite_atlas.h"
#include "engine/scene/component_types.h"
#include "engine/ui/text/font_asset.h"
#include "engine/ui/text/rich_text_markup.h"
#include "engine/ui/text/text_layout.h"

namespace engine {

class WorldTextLabel : public Component {
 public:
  const char* TypeName() const override { return "WorldTextLabel"; }
  static ComponentTypeInfo TypeInfo();

  const std::string& GetText() const { return m_Text; }
  void SetText(std::string_view text);
  // The text with its markup removed (inline sprites as U+FFFC).
  std::string PlainText() const { return ParseRichText(m_Text, m_RichText).PlainText(); }

  const std::shared_ptr<FontAsset>& GetFont() const { return m_Font; }
  void SetFont(std::shared_ptr<FontAsset> font);
  float FontSize() const { return m_FontSize; }
  void SetFontSize(float size);
  Color GetColor() const { return m_Color; }
  void SetColor(const Color& color);
  TextAlignment Alignment() const { return m_Alignment; }
  void SetAlignment(TextAlignment alignment);
  bool RichText() const { return m_RichText; }
  void SetRichText(bool value);
  // Width and height of the text box; a width of 0 never wraps.
  glm::vec2 Size() const { return m_Size; }
  void SetSize(glm::vec2 size);
  const std::shared_ptr<SpriteAtlas>& GetSpriteAsset() const { return m_SpriteAsset; }
  void SetSpriteAsset(std::shared_ptr<SpriteAtlas> sprites);

  int SortingOrder() const { return m_SortingOrder; }
  void SetSortingOrder(int order) { m_SortingOrder = order; }
  const std::string& SortingLayerName() const { return m_SortingLayerName; }
  void SetSortingLayerName(std::string_view name) { m_SortingLayerName = name; }
  int SortingLayerID() const;

  // The laid-out text in the object's local space; redone only after a change.
  const TextLayout& GetTextInfo();
  int CharacterCount() { return GetTextInfo().CharacterCount(); }

 private:
  std::string m_Text;
  std::shared_ptr<FontAsset> m_Font;
  float m_FontSize = 1.0f;
  Color m_Color{1, 1, 1, 1};
  TextAlignment m_Alignment = TextAlignment::Center;
  bool m_RichText = true;
  glm::vec2 m_Size{0.0f};
  std::shared_ptr<SpriteAtlas> m_SpriteAsset;
  int m_SortingOrder = 0;
  std::string m_SortingLayerName = "Default";
  bool m_LayoutValid = false;
  TextLayout m_Layout;
};

}  // namespace engine
