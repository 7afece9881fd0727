// Rich-text markup: the label's text split into characters with their style.
// Tags: <b> <i> <color=#RRGGBB[AA]> <size=N> <size=N%> <link="id"> (each with
// its closing tag), <sprite=N>, <sprite name="x">, <br>. Tag names are not
// case-sensitive; a tag that is unknown or malformed stays in the text as
// plain characters. Closing tags of the known kinds are always consumed.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/color.h"

namespace engine {

enum class TextElementKind { Character, Sprite, LineBreak };

struct TextStyle {
  bool bold = false;
  bool italic = false;
  std::optional<Color> color;  // none: the label's colour
  float size = 0.0f;           // absolute pixel size; 0: the label's size
  float sizeScale = 1.0f;      // from <size=N%> (applies when size is 0)
  int link = -1;               // index into ParsedText::links
};

// One character of the stripped text: a code point, an inline sprite or a
// line break ('\n' and <br>). Every element counts as one character.
struct TextElement {
  TextElementKind kind = TextElementKind::Character;
  char32_t codePoint = 0;  // '\n' for line breaks, U+FFFC for sprites
  int spriteIndex = -1;    // <sprite=N>
  std::string spriteName;  // <sprite name="x">
  TextStyle style;
};

struct TextLink {
  std::string id;  // the link attribute's value
  int firstCharacter = 0;
  int characterCount = 0;
};

struct ParsedText {
  std::vector<TextElement> elements;
  std::vector<TextLink> links;
  // The stripped text as UTF-8 (sprites as U+FFFC).
  std::string PlainText() const;
};

// Splits `text` (UTF-8) into elements. With richText false only line breaks
// are interpreted and every tag stays as text.
ParsedText ParseRichText(std::string_view text, bool richText = true);

}  // namespace engine
