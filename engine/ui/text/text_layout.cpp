/*
 * Turns parsed text elements into positioned characters and lines. Layouter works in three passes:
 * measuring stores one Measured per element, line breaking groups those advances into index
 * ranges, and placing turns the ranges into baselines and quads with y pointing up. Each pass
 * reads what the one before it stored, so their order is fixed. Indices are kept throughout:
 * characters[i] of the result describes elements[i] of the input. The result carries raw face and
 * sprite pointers, so it is usable only while their owners keep them alive.
 */
#include "engine/ui/text/text_layout.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr float kItalicShear = 0.2f;       // x offset per unit of height above the baseline
constexpr float kSyntheticBoldExtra = 0.04f;  // extra advance per pixel of size

// What one element measures before it is placed.
struct Measured {
  StyledFace face;
  const GlyphMetrics* glyph = nullptr;
  const Sprite* sprite = nullptr;
  float size = 0.0f;
  float advance = 0.0f;
  float ascender = 0.0f;   // relative to the baseline
  float descender = 0.0f;  // relative to the baseline (< 0)
  float lineHeight = 0.0f;
  float spriteWidth = 0.0f, spriteHeight = 0.0f;
};

FontStyle StyleOf(const TextStyle& s) {
  if (s.bold && s.italic) return FontStyle::BoldItalic;
  if (s.bold) return FontStyle::Bold;
  if (s.italic) return FontStyle::Italic;
  return FontStyle::Regular;
}

// Marks where a line may break and what may hang past its edge. A no-break space (U+00A0) is not
// among them, so it wraps like a letter.
bool IsSpace(const TextElement& e) {
  return e.kind == TextElementKind::Character && (e.codePoint == U' ' || e.codePoint == U'\t' || e.codePoint == U'\u3000');
}

// A name takes precedence; the index counts only when the name is empty.
const Sprite* ResolveSprite(const TextElement& e, const SpriteAtlas* atlas) {
  if (!atlas) return nullptr;
  if (!e.spriteName.empty()) return atlas->Find(e.spriteName).get();
  return atlas->At(e.spriteIndex).get();
}

class Layouter {
 public:
  Layouter(const ParsedText& text, const TextLayoutSettings& settings) : m_Text(text), m_Settings(settings) {
    m_BaseSize = settings.fontSize > 0 ? settings.fontSize : settings.font ? settings.font->DefaultSize() : 36.0f;
    m_BaseSize = std::min(m_BaseSize, FontFace::MaxPixelSize());
  }

  TextLayout Run() {
    Measure();
    BreakLines();
    Place();
    return std::move(m_Out);
  }

 private:
  // An absolute size beats the scale: with a base of 36, a scale of 0.5 gives 18, while a size of
  // 20 gives 20 whatever the scale.
  float SizeOf(const TextStyle& s) const {
    float size = s.size > 0 ? s.size : m_BaseSize * s.sizeScale;
    return std::clamp(size, 1.0f, FontFace::MaxPixelSize());
  }

  // Reads the regular face whatever the element's style. Line spacing scales only lineHeight, so
  // it moves later baselines but not the first one. Without a font the fields stay zero.
  void LineMetricsFor(float size, Measured& m) const {
    if (!m_Settings.font) return;
    FontFace* regular = m_Settings.font->Face(FontStyle::Regular).face;
    FaceMetrics fm = regular->Metrics(size);
    m.ascender = fm.ascender;
    m.descender = fm.descender;
    m.lineHeight = fm.lineHeight * m_Settings.font->LineSpacing();
  }

  void Measure() {
    m_Measured.resize(m_Text.elements.size());
    for (std::size_t i = 0; i < m_Text.elements.size(); ++i) {
      const TextElement& e = m_Text.elements[i];
      Measured& m = m_Measured[i];
      m.size = SizeOf(e.style);
      LineMetricsFor(m.size, m);
      if (e.kind == TextElementKind::LineBreak) continue;
      if (e.kind == TextElementKind::Sprite) {
        m.sprite = ResolveSprite(e, m_Settings.spriteAsset);
        if (m.sprite) {
          // Sprites fill the line's glyph extent and keep their aspect.
          m.spriteHeight = m.ascender - m.descender;
          // Without a font the extent is zero, so the text size is used instead.
          if (m.spriteHeight <= 0) m.spriteHeight = m.size;
          m.spriteWidth = m.spriteHeight * m.sprite->GetRect().width / m.sprite->GetRect().height;
          m.advance = m.spriteWidth;
        }
        continue;
      }
      if (!m_Settings.font) continue;
      m.face = m_Settings.font->Face(StyleOf(e.style));
      m.glyph = &m.face.face->Glyph(m.size, e.codePoint);
      // Thickened glyphs need more room: at size 50 the extra advance is 2 pixels.
      m.advance = m.glyph->advance + (m.face.syntheticBold ? m.size * kSyntheticBoldExtra : 0.0f);
      // A different face may reach higher or lower than the regular one, so the extent can only
      // grow here; lineHeight stays that of the regular face.
      if (m.face.face != m_Settings.font->Face(FontStyle::Regular).face) {
        FaceMetrics fm = m.face.face->Metrics(m.size);
        m.ascender = std::max(m.ascender, fm.ascender);
        m.descender = std::min(m.descender, fm.descender);
      }
    }
  }

  // Kerning applied before element i when it follows i - 1 on the same line.
  float KerningBefore(std::size_t i, std::size_t lineStart) const {
    if (i <= lineStart) return 0.0f;
    const Measured& a = m_Measured[i - 1];
    const Measured& b = m_Measured[i];
    // Glyph indices have meaning only within one face, and kerning depends on size, so a change of
    // either gives none.
    if (!a.glyph || !b.glyph || a.face.face != b.face.face || a.size != b.size) return 0.0f;
    return b.face.face->Kerning(b.size, a.glyph->glyphIndex, b.glyph->glyphIndex);
  }

  // Kerning into `from` is left out because that element opens the line. A split line must
  // therefore be summed afresh rather than by subtracting from the old pen.
  float Width(std::size_t from, std::size_t to) const {
    float pen = 0;
    for (std::size_t i = from; i < to; ++i) pen += KerningBefore(i, from) + m_Measured[i].advance;
    return pen;
  }

  // Greedy breaking in one pass. With a limit of 130 and 30 per character, "ab cde" overflows at
  // 'd' (120 + 30): the line ends after the space, the pen is recomputed as 30 for 'c', and 'd'
  // then fits at 60.
  void BreakLines() {
    const auto& elements = m_Text.elements;
    float limit = m_Settings.wrap && m_Settings.rect.width > 0 ? m_Settings.rect.width : -1.0f;
    std::size_t start = 0;
    float pen = 0;
    std::ptrdiff_t lastSpace = -1;
    // Leaves the pen to the caller, since text already scanned may carry over to the new line.
    auto endLine = [&](std::size_t end) {
      m_Ranges.emplace_back(start, end);
      start = end;
      lastSpace = -1;
    };
    for (std::size_t i = 0; i < elements.size(); ++i) {
      const TextElement& e = elements[i];
      if (e.kind == TextElementKind::LineBreak) {
        // The break belongs to the line it ends.
        endLine(i + 1);
        pen = 0;
        continue;
      }
      bool space = IsSpace(e);
      // Spaces hang past the edge; anything else that overflows moves down.
      if (limit >= 0 && !space && i > start) {
        float step = KerningBefore(i, start) + m_Measured[i].advance;
        // The small tolerance keeps float rounding from wrapping text that fits exactly.
        if (pen + step > limit + 0.001f) {
          if (lastSpace >= static_cast<std::ptrdiff_t>(start)) {
            endLine(static_cast<std::size_t>(lastSpace) + 1);  // after the last space
            pen = Width(start, i);
          }
          step = KerningBefore(i, start) + m_Measured[i].advance;
          // An element that opens a line stays there even when too wide, so no empty line is made
          // for it.
          if (i > start && pen + step > limit + 0.001f) {  // a word wider than the line
            endLine(i);
            pen = 0;
          }
        }
      }
      pen += KerningBefore(i, start) + m_Measured[i].advance;
      if (space) lastSpace = static_cast<std::ptrdiff_t>(i);
    }
    // Text ending in a break gets a further empty line, and empty text gets one line; Place relies
    // on having at least one range.
    if (start < elements.size() || m_Ranges.empty() ||
        elements.back().kind == TextElementKind::LineBreak) {
      m_Ranges.emplace_back(start, elements.size());
    }
  }

  // Stacks the lines downwards from the aligned top. Two lines with ascender 30, descender -10 and
  // lineHeight 48 total 30 + 48 + 10 = 88; centred in a rectangle from y 0 to 100, the top is 94,
  // the baselines are 64 and 16, and the text ends at 6.
  void Place() {
    const Rect& rect = m_Settings.rect;
    Measured base;
    LineMetricsFor(m_BaseSize, base);
    // Vertical metrics per line, relative to its baseline.
    struct Vertical {
      float ascender, descender, lineHeight, width;
    };
    std::vector<Vertical> vertical;
    float total = 0;
    for (std::size_t k = 0; k < m_Ranges.size(); ++k) {
      auto [from, to] = m_Ranges[k];
      Vertical v{0, 0, 0, 0};
      bool any = false;
      std::size_t visibleEnd = to;
      // Trailing spaces are left out of the width, so they do not shift centred or right-aligned
      // lines.
      while (visibleEnd > from && (IsSpace(m_Text.elements[visibleEnd - 1]) ||
                                   m_Text.elements[visibleEnd - 1].kind == TextElementKind::LineBreak)) {
        --visibleEnd;
      }
      for (std::size_t i = from; i < to; ++i) {
        const Measured& m = m_Measured[i];
        // A break affects the line's height only when it stands alone, as on a blank line.
        if (m_Text.elements[i].kind == TextElementKind::LineBreak && to - from > 1) continue;
        v.ascender = any ? std::max(v.ascender, m.ascender) : m.ascender;
        v.descender = any ? std::min(v.descender, m.descender) : m.descender;
        v.lineHeight = any ? std::max(v.lineHeight, m.lineHeight) : m.lineHeight;
        any = true;
      }
      if (!any) v = {base.ascender, base.descender, base.lineHeight, 0};
      v.width = Width(from, visibleEnd);
      total += k == 0 ? v.ascender : v.lineHeight;
      vertical.push_back(v);
    }
    total -= vertical.back().descender;
    m_Out.height = total;

    // Depends on TextAlignment listing its values row by row, three to a row: Right is 5, giving
    // row 1 and column 2.
    int row = static_cast<int>(m_Settings.alignment) / 3;
    int column = static_cast<int>(m_Settings.alignment) % 3;
    float top = row == 0 ? rect.y + rect.height : row == 1 ? rect.y + rect.height * 0.5f + total * 0.5f : rect.y + total;

    m_Out.characters.resize(m_Text.elements.size());
    float baseline = top;
    for (std::size_t k = 0; k < m_Ranges.size(); ++k) {
      auto [from, to] = m_Ranges[k];
      const Vertical& v = vertical[k];
      baseline -= k == 0 ? v.ascender : v.lineHeight;
      float x = column == 0 ? rect.x : column == 1 ? rect.x + (rect.width - v.width) * 0.5f : rect.x + rect.width - v.width;
      LineInfo line;
      line.firstCharacterIndex = static_cast<int>(from);
      line.characterCount = static_cast<int>(to - from);
      line.baseline = baseline;
      line.ascender = baseline + v.ascender;
      line.descender = baseline + v.descender;
      line.height = k == 0 ? v.ascender - v.descender : v.lineHeight;
      line.width = v.width;
      m_Out.width = std::max(m_Out.width, v.width);
      float pen = x;
      for (std::size_t i = from; i < to; ++i) {
        pen += KerningBefore(i, from);
        PlaceCharacter(i, static_cast<int>(k), pen, baseline, v);
        pen += m_Measured[i].advance;
      }
      m_Out.lines.push_back(line);
    }
    m_Out.links = m_Text.links;
  }

  // Fills one output character. A line break, an unresolved sprite or a character without a font
  // keeps a zero-area quad at the pen and stays invisible.
  void PlaceCharacter(std::size_t i, int line, float pen, float baseline, const auto& v) {
    const TextElement& e = m_Text.elements[i];
    const Measured& m = m_Measured[i];
    CharacterInfo& c = m_Out.characters[i];
    c.codePoint = e.codePoint;
    c.kind = e.kind;
    c.line = line;
    c.link = e.style.link;
    c.pointSize = m.size;
    c.color = e.style.color.value_or(m_Settings.color);
    c.bold = e.style.bold;
    c.italic = e.style.italic;
    c.origin = pen;
    c.xAdvance = pen + m.advance;
    c.baseline = baseline;
    c.ascender = baseline + v.ascender;
    c.descender = baseline + v.descender;
    float left = pen, right = pen, bottom = baseline, topY = baseline;
    if (m.sprite) {
      c.sprite = m.sprite;
      bottom = baseline + m.descender;
      topY = bottom + m.spriteHeight;
      right = left + m.spriteWidth;
      c.isVisible = true;
    } else if (m.glyph) {
      c.face = m.face.face;
      c.glyphIndex = m.glyph->glyphIndex;
      c.syntheticBold = m.face.syntheticBold;
      left = pen + m.glyph->bearingX;
      right = left + m.glyph->width;
      topY = baseline + m.glyph->bearingY;
      bottom = topY - m.glyph->height;
      c.isVisible = m.glyph->width > 0 && m.glyph->height > 0;
    }
    // The slant pivots on the baseline: a top edge 30 above it moves 6 right, and a bottom edge 5
    // below it moves 1 left.
    float shearTop = m.face.syntheticItalic ? kItalicShear * (topY - baseline) : 0.0f;
    float shearBottom = m.face.syntheticItalic ? kItalicShear * (bottom - baseline) : 0.0f;
    c.bottomLeft = {left + shearBottom, bottom};
    c.topLeft = {left + shearTop, topY};
    c.topRight = {right + shearTop, topY};
    c.bottomRight = {right + shearBottom, bottom};
  }

  const ParsedText& m_Text;
  const TextLayoutSettings& m_Settings;
  float m_BaseSize;
  std::vector<Measured> m_Measured;
  std::vector<std::pair<std::size_t, std::size_t>> m_Ranges;  // [from, to) per line
  TextLayout m_Out;
};

}  // namespace

TextLayout LayoutText(const ParsedText& text, const TextLayoutSettings& settings) {
  return Layouter(text, settings).Run();
}

}  // namespace engine
