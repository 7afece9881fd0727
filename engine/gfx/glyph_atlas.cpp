/*
 * Rasterises glyphs on demand and hands out their place in square pages of coverage. Get looks up
 * a quantised key; on a miss the face draws into one shared scratch bitmap, Pack finds room, and
 * the rows are copied in and marked dirty for upload. Running out of room only raises a flag. The
 * wipe waits for BeginFrame, because quads already emitted still point at the old page positions,
 * so BeginFrame has to run before a frame's first Get.
 */
#include "engine/gfx/glyph_atlas.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace engine {
namespace {
constexpr int kPadding = 1;  // empty texels between glyphs so filtering never bleeds
}

// The glyph index takes the upper 32 bits, the size starts at bit 1 and bold is bit 0, so the
// three fields do not overlap.
std::size_t GlyphAtlas::KeyHash::operator()(const Key& k) const {
  std::size_t h = std::hash<const void*>()(k.face);
  h ^= std::hash<std::uint64_t>()((static_cast<std::uint64_t>(k.glyph) << 32) ^
                                  (static_cast<std::uint64_t>(static_cast<std::uint32_t>(k.size)) << 1) ^
                                  (k.bold ? 1u : 0u)) +
       0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  return h;
}

void GlyphAtlas::BeginFrame() {
  if (m_Overflowed) Reset();
}

// Pages keep their memory but count as wholly dirty, so the next upload replaces every stale row.
// AtlasGlyph references handed out earlier dangle after this.
void GlyphAtlas::Reset() {
  m_Glyphs.clear();
  for (Page& page : m_Pages) {
    std::fill(page.pixels.begin(), page.pixels.end(), std::uint8_t{0});
    page.shelfX = page.shelfY = page.shelfHeight = 0;
    page.dirtyTop = 0;
    page.dirtyBottom = kPageSize;
    ++page.version;
  }
  m_Overflowed = false;
  ++m_ResetCount;
}

void GlyphAtlas::MarkUploaded(int page) {
  Page& p = m_Pages[static_cast<std::size_t>(page)];
  p.dirtyTop = p.dirtyBottom = 0;
}

// The outputs are set only on success. With the padding a 1023 texel side still fits a 1024 page,
// while 1024 is refused.
bool GlyphAtlas::Pack(int width, int height, int& page, int& x, int& y) {
  const int w = width + kPadding, h = height + kPadding;
  if (w > kPageSize || h > kPageSize) return false;
  for (std::size_t i = 0;; ++i) {
    if (i == m_Pages.size()) {
      if (m_Pages.size() >= static_cast<std::size_t>(kMaxPages)) return false;
      Page fresh;
      fresh.pixels.assign(static_cast<std::size_t>(kPageSize) * kPageSize, 0);
      fresh.dirtyBottom = kPageSize;  // the first upload sends the whole page
      m_Pages.push_back(std::move(fresh));
    }
    Page& p = m_Pages[i];
    // Only the lowest shelf is open, so its height can still grow when a taller glyph joins it.
    if (p.shelfX + w > kPageSize) {  // next shelf
      p.shelfY += p.shelfHeight;
      p.shelfX = 0;
      p.shelfHeight = 0;
    }
    if (p.shelfY + h <= kPageSize) {
      page = static_cast<int>(i);
      x = p.shelfX;
      y = p.shelfY;
      p.shelfX += w;
      p.shelfHeight = std::max(p.shelfHeight, h);
      return true;
    }
  }
}

const AtlasGlyph& GlyphAtlas::Get(FontFace& face, std::uint32_t glyphIndex, float pixelSize, bool bold) {
  // A request for 12.3 pixels gives lround(49.2) = 49 and is rasterised at 12.25, so nearly equal
  // sizes share one entry.
  const int size = static_cast<int>(std::lround(std::clamp(pixelSize, 1.0f, FontFace::MaxPixelSize()) * 4.0f));
  const Key key{&face, glyphIndex, size, bold};
  auto it = m_Glyphs.find(key);
  if (it != m_Glyphs.end()) return it->second;

  AtlasGlyph glyph;
  ++m_RasterCount;
  if (face.RenderGlyph(static_cast<float>(size) / 4.0f, glyphIndex, bold, m_Scratch) && m_Scratch.width > 0 &&
      m_Scratch.height > 0) {
    int page = 0, x = 0, y = 0;
    if (Pack(m_Scratch.width, m_Scratch.height, page, x, y)) {
      Page& p = m_Pages[static_cast<std::size_t>(page)];
      for (int row = 0; row < m_Scratch.height; ++row) {
        const auto* src = m_Scratch.coverage.data() + static_cast<std::ptrdiff_t>(row) * m_Scratch.width;
        std::copy(src, src + m_Scratch.width,
                  p.pixels.begin() + static_cast<std::ptrdiff_t>(y + row) * kPageSize + x);
      }
      // An empty range is replaced outright; merging with its zeros would stretch it up to row 0.
      if (p.dirtyTop == p.dirtyBottom) {
        p.dirtyTop = y;
        p.dirtyBottom = y + m_Scratch.height;
      } else {
        p.dirtyTop = std::min(p.dirtyTop, y);
        p.dirtyBottom = std::max(p.dirtyBottom, y + m_Scratch.height);
      }
      ++p.version;
      const float inv = 1.0f / static_cast<float>(kPageSize);
      glyph.page = page;
      glyph.uv = {static_cast<float>(x) * inv, static_cast<float>(y) * inv,
                  static_cast<float>(x + m_Scratch.width) * inv, static_cast<float>(y + m_Scratch.height) * inv};
      glyph.width = m_Scratch.width;
      glyph.height = m_Scratch.height;
      glyph.left = m_Scratch.left;
      glyph.top = m_Scratch.top;
    } else {
      // Not cached, so the same glyph is tried again after the reset. Blank or failed glyphs are
      // cached below with page -1.
      m_Overflowed = true;
      return m_Missing;
    }
  }
  return m_Glyphs.emplace(key, glyph).first->second;
}

}  // namespace engine
