// Text graphics: what plain and rich-text labels share — text, font, size,
// alignment, wrapping — and their laid-out text, kept up to date lazily.
#pragma once

#include <memory>
#include <string>

#include "engine/ui/graphic.h"
#include "engine/ui/layout_element.h"
#include "engine/ui/text/text_layout.h"

namespace engine {

class TextGraphic : public Graphic, public ILayoutElement {
 public:
  const char* TypeName() const override { return "TextGraphic"; }
  static ComponentTypeInfo TypeInfo();

  const std::string& GetText() const { return m_Text; }
  void SetText(std::string text) { m_Text = std::move(text); }
  const std::shared_ptr<FontAsset>& GetFont() const { return m_Font; }
  void SetFont(std::shared_ptr<FontAsset> font) { m_Font = std::move(font); }
  // 0: the font's default size.
  float FontSize() const { return m_FontSize; }
  void SetFontSize(float size) { m_FontSize = size; }
  TextAlignment Alignment() const { return m_Alignment; }
  void SetAlignment(TextAlignment alignment) { m_Alignment = alignment; }
  bool WordWrapping() const { return m_WordWrapping; }
  void SetWordWrapping(bool value) { m_WordWrapping = value; }

  // The layout for the current text, settings and rect; recomputed only
  // when one of them changed since the last call.
  const TextLayout& GetTextInfo();
  // Lays the text out now, whatever changed.
  void ForceMeshUpdate();
  // Characters after markup is removed (line breaks and spaces count; an
  // inline sprite is one character).
  int CharacterCount() { return GetTextInfo().CharacterCount(); }

  float PreferredWidth() override;
  float PreferredHeight() override;

 protected:
  // How the text reads: rich labels parse markup, plain ones do not.
  virtual bool ParsesMarkup() const { return false; }
  virtual const SpriteAtlas* InlineSprites() const { return nullptr; }

  std::string m_Text;
  std::shared_ptr<FontAsset> m_Font;
  float m_FontSize = 36.0f;
  TextAlignment m_Alignment = TextAlignment::TopLeft;
  bool m_WordWrapping = true;

 private:
  struct Key {
    std::string text;
    const FontAsset* font = nullptr;
    const SpriteAtlas* sprites = nullptr;
    float fontSize = 0;
    TextAlignment alignment = TextAlignment::TopLeft;
    bool wrap = true;
    bool markup = false;
    Rect rect;
    Color color;
    friend bool operator==(const Key&, const Key&) = default;
  };
  Key CurrentKey() const;
  TextLayout Layout(const Key& key) const;

  Key m_Key;
  bool m_HasLayout = false;
  TextLayout m_Layout;
  Key m_PreferredKey;  // rect ignored for the unwrapped width
  bool m_HasPreferred = false;
  float m_PreferredWidth = 0;
};

// Alignment names for template fields.
std::vector<EnumEntry> TextAlignmentNames();

}  // namespace engine
