// Glyph atlas: glyphs rasterised by FreeType on first use and packed into
// pages of 8-bit coverage, shelf by shelf. The renderer uploads the rows a
// page gained since its last upload.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/ui/text/font_face.h"

namespace engine {

struct AtlasGlyph {
  int page = -1;  // -1: nothing to draw (no ink, or FreeType failed)
  glm::vec4 uv{0.0f};  // s0, t0 (top), s1, t1 (bottom)
  int width = 0;
  int height = 0;
  int left = 0;  // bitmap's top-left corner from the pen on the baseline, y up
  int top = 0;
};

class GlyphAtlas {
 public:
  struct Page {
    std::vector<std::uint8_t> pixels;  // kPageSize * kPageSize coverage, top row first
    int shelfX = 0, shelfY = 0, shelfHeight = 0;
    int dirtyTop = 0, dirtyBottom = 0;  // rows changed since MarkUploaded (empty when equal)
    std::uint64_t version = 0;          // bumps whenever pixels change
  };
  static constexpr int kPageSize = 1024;
  static constexpr int kMaxPages = 4;

  // The glyph of `face` at `pixelSize` (quantised to 1/4 pixel), rasterised
  // and packed on first use. When every page is full the atlas starts over
  // at the next BeginFrame; until then overflowing glyphs draw nothing.
  const AtlasGlyph& Get(FontFace& face, std::uint32_t glyphIndex, float pixelSize, bool bold);
  // Starts a frame: resets the atlas if it overflowed during the last one.
  void BeginFrame();

  const std::vector<Page>& Pages() const { return m_Pages; }
  void MarkUploaded(int page);
  // Glyphs rasterised since creation (tests, benchmarks).
  int RasterCount() const { return m_RasterCount; }
  // Times the atlas started over.
  int ResetCount() const { return m_ResetCount; }

 private:
  struct Key {
    const FontFace* face;
    std::uint32_t glyph;
    int size;  // quarter pixels
    bool bold;
    friend bool operator==(const Key&, const Key&) = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const;
  };
  bool Pack(int width, int height, int& page, int& x, int& y);
  void Reset();

  std::unordered_map<Key, AtlasGlyph, KeyHash> m_Glyphs;
  std::vector<Page> m_Pages;
  GlyphBitmap m_Scratch;
  AtlasGlyph m_Missing;  // handed out for glyphs that did not fit
  bool m_Overflowed = false;
  int m_RasterCount = 0;
  int m_ResetCount = 0;
};

}  // namespace engine
