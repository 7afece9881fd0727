// Text layout: places the characters of parsed rich text in a rectangle
// with real glyph metrics (advances and kerning), breaking lines at the
// rectangle's width. The result is what renderers and hit tests read.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/color.h"
#include "engine/render/sprite_atlas.h"
#include "engine/scene/rect_transform.h"
#include "engine/ui/text/font_asset.h"
#include "engine/ui/text/rich_text_markup.h"

namespace engine {

enum class TextAlignment { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

struct TextLayoutSettings {
  const FontAsset* font = nullptr;           // required for glyphs
  const SpriteAtlas* spriteAsset = nullptr;  // inline sprites; none: sprites take no room
  float fontSize = 36.0f;                    // <= 0: the font's default size
  Color color{1, 1, 1, 1};
  TextAlignment alignment = TextAlignment::TopLeft;
  bool wrap = true;  // break lines at rect.width (when it is > 0)
  Rect rect;         // local-space rectangle the text is placed in
};

// One laid-out character. Positions are in the rectangle's local space, y up.
struct CharacterInfo {
  char32_t codePoint = 0;
  TextElementKind kind = TextElementKind::Character;
  int line = 0;
  int link = -1;
  float pointSize = 0.0f;
  Color color;
  bool bold = false;
  bool italic = false;
  bool isVisible = false;  // draws something (glyph ink or a resolved sprite)
  // Glyph to draw (null for sprites and line breaks) and synthesised style.
  FontFace* face = nullptr;
  std::uint32_t glyphIndex = 0;
  bool syntheticBold = false;
  // Inline sprite (kind Sprite) or null when the sheet lacks it.
  const Sprite* sprite = nullptr;
  // The drawn quad; italic without an italic face shears the top corners.
  glm::vec2 bottomLeft{0.0f}, topLeft{0.0f}, topRight{0.0f}, bottomRight{0.0f};
  float origin = 0.0f;    // pen x before the character
  float xAdvance = 0.0f;  // pen x after it
  float baseline = 0.0f;
  float ascender = 0.0f;   // absolute y of the character's ascender line
  float descender = 0.0f;  // absolute y of its descender line
};

struct LineInfo {
  int firstCharacterIndex = 0;
  int characterCount = 0;  // includes a closing line break and hanging spaces
  float baseline = 0.0f;   // absolute y
  float ascender = 0.0f;   // absolute y
  float descender = 0.0f;  // absolute y
  float height = 0.0f;     // baseline-to-baseline advance of this line
  float width = 0.0f;      // without hanging spaces
};

struct TextLayout {
  std::vector<CharacterInfo> characters;
  std::vector<LineInfo> lines;
  std::vector<TextLink> links;
  float width = 0.0f;   // widest line
  float height = 0.0f;  // first ascender to last descender
  int CharacterCount() const { return static_cast<int>(characters.size()); }
};

// Lays `text` out. Without a font every glyph takes no room. Always yields
// at least one line.
TextLayout LayoutText(const ParsedText& text, const TextLayoutSettings& settings);

}  // namespace engine
