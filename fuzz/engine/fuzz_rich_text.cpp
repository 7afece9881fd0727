// Fuzzes the rich-text markup parser and lays the result out with a real
// font, checking the invariants renderers and hit tests rely on.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/ui/text/font_asset.h"
#include "engine/ui/text/rich_text_markup.h"
#include "engine/ui/text/text_layout.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static auto font = engine::FontAsset::FromFile("DejaVuSans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  if (size < 1) return 0;
  // The first byte picks markup on/off and the rect width.
  bool markup = (data[0] & 1) != 0;
  float width = static_cast<float>(data[0] >> 1) * 4.0f;
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

  engine::ParsedText parsed = engine::ParseRichText(text, markup);
  for (const auto& link : parsed.links) {
    if (link.firstCharacter < 0 || link.characterCount < 0 ||
        link.firstCharacter + link.characterCount > static_cast<int>(parsed.elements.size())) {
      std::abort();
    }
  }
  engine::TextLayoutSettings settings;
  settings.font = font.get();
  settings.fontSize = 18;
  settings.rect = engine::Rect{0, 0, width, 100};
  engine::TextLayout layout = engine::LayoutText(parsed, settings);
  if (layout.CharacterCount() != static_cast<int>(parsed.elements.size()) || layout.lines.empty()) std::abort();
  int covered = 0;
  for (const auto& line : layout.lines) {
    if (line.firstCharacterIndex != covered || line.characterCount < 0) std::abort();
    covered += line.characterCount;
  }
  if (covered != layout.CharacterCount()) std::abort();
  return 0;
}
