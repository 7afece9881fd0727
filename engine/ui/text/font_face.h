// Font faces: one font file opened with FreeType, measured per pixel size,
// with a glyph-metrics cache per size so repeated layouts do not reload.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

// Metrics of one glyph at one size, in pixels (y up from the baseline).
struct GlyphMetrics {
  std::uint32_t glyphIndex = 0;  // 0: the font has no glyph for the code point
  float advance = 0.0f;
  float bearingX = 0.0f;  // pen position to the ink's left edge
  float bearingY = 0.0f;  // baseline to the ink's top edge
  float width = 0.0f;
  float height = 0.0f;
};

// Line metrics of a face at one size, in pixels.
struct FaceMetrics {
  float ascender = 0.0f;    // baseline to the top of the tallest glyphs (> 0)
  float descender = 0.0f;   // baseline to the bottom (< 0)
  float lineHeight = 0.0f;  // baseline-to-baseline distance
};

// A rasterised glyph: 8-bit coverage rows, top row first. left/top place
// the bitmap's top-left corner relative to the pen on the baseline (y up).
struct GlyphBitmap {
  int width = 0;
  int height = 0;
  int left = 0;
  int top = 0;
  std::vector<std::uint8_t> coverage;
};

class FreeTypeLibrary;

class FontFace {
 public:
  // Opens the font in `bytes` (kept alive by the face). `label` names it in
  // errors. Throws EngineException when FreeType cannot read it.
  static std::shared_ptr<FontFace> FromBytes(std::string label, std::shared_ptr<const std::string> bytes);
  // The face already open for the same label and the same bytes while one is
  // alive (every font asset naming a file shares its face and glyph cache),
  // else a new one as FromBytes. Safe from any thread.
  static std::shared_ptr<FontFace> Shared(const std::string& label, std::shared_ptr<const std::string> bytes);
  // The open shared face of that label, or null: a font file named by an
  // absolute path is then not read again.
  static std::shared_ptr<FontFace> FindShared(const std::string& label);
  // Faces alive in the shared set (tests).
  static int SharedCount();
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  const std::string& Label() const { return m_Label; }
  // Sizes are clamped to 1..MaxPixelSize() and quantised to 1/64 pixel.
  static constexpr float MaxPixelSize() { return 1000.0f; }

  FaceMetrics Metrics(float pixelSize);
  // The glyph for a code point (glyphIndex 0 and the font's missing-glyph
  // box when it has none).
  const GlyphMetrics& Glyph(float pixelSize, char32_t codePoint);
  // Horizontal kerning between two glyph indices (0 without kerning data).
  float Kerning(float pixelSize, std::uint32_t left, std::uint32_t right);
  bool HasKerning() const;
  // Rasterises a glyph at a size (emboldened for synthetic bold) into
  // `out`. False when FreeType cannot render it; `out` is then empty.
  bool RenderGlyph(float pixelSize, std::uint32_t glyphIndex, bool embolden, GlyphBitmap& out);

  // Cache statistics (tests): sizes opened, glyphs loaded from the font.
  int SizeCount() const { return static_cast<int>(m_Sizes.size()); }
  int GlyphLoads() const { return m_GlyphLoads; }

 private:
  struct Sized;
  FontFace() = default;
  static std::shared_ptr<FontFace> OpenLocked(std::string label, std::shared_ptr<const std::string> bytes);
  Sized& At(float pixelSize);

  std::string m_Label;
  std::shared_ptr<FreeTypeLibrary> m_Library;
  std::shared_ptr<const std::string> m_Bytes;  // FreeType reads the file from here
  void* m_Face = nullptr;                      // FT_Face
  std::map<int, std::unique_ptr<Sized>> m_Sizes;  // by size in 1/64 pixel
  int m_GlyphLoads = 0;
};

}  // namespace engine
