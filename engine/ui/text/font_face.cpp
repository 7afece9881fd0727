/*
 * Opens font files with FreeType and turns glyphs into pixel metrics and coverage bitmaps. Every
 * measuring or rendering call that needs a size goes through At, which makes that size the face's
 * active one before FreeType is asked anything. Metrics are cached per size and glyph for the life
 * of the face, while bitmaps are rendered anew on each call. One lock guards opening, sharing and
 * closing; measuring and rendering take none although they change the caches and the active size,
 * so calls on one face must not overlap.
 */
#include "engine/ui/text/font_face.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <mutex>

#include <fmt/format.h>

#include "engine/core/exception.h"

namespace engine {

// One FreeType library shared by every face alive; faces keep it alive.
class FreeTypeLibrary {
 public:
  static std::shared_ptr<FreeTypeLibrary> Shared() {
    // Held weakly, so FreeType shuts down with the last face and is started again by the next one
    // opened.
    static std::weak_ptr<FreeTypeLibrary> shared;  // under the face lock
    auto library = shared.lock();
    if (!library) {
      library = std::shared_ptr<FreeTypeLibrary>(new FreeTypeLibrary());
      shared = library;
    }
    return library;
  }
  ~FreeTypeLibrary() { FT_Done_FreeType(m_Library); }
  FT_Library Get() const { return m_Library; }

 private:
  FreeTypeLibrary() {
    if (FT_Init_FreeType(&m_Library) != 0) throw EngineException("Failed to start FreeType.");
  }
  FT_Library m_Library = nullptr;
};

// One opened size with its caches. The FT_Size belongs to the FT_Face, so nothing is freed here.
struct FontFace::Sized {
  FT_Size size = nullptr;
  FaceMetrics metrics;
  std::unordered_map<char32_t, GlyphMetrics> glyphs;
};

namespace {

// FreeType's 26.6 fixed point has 64 units to the pixel: 96 becomes 1.5.
float FromFixed(FT_Pos value) { return static_cast<float>(value) / 64.0f; }

int SizeKey(float pixelSize) {
  // NaN and infinity fall back to 1 pixel, since they could not be rounded to a key. A size of
  // 12.5 gives key 800.
  float clamped = std::isfinite(pixelSize) ? std::clamp(pixelSize, 1.0f, FontFace::MaxPixelSize()) : 1.0f;
  return static_cast<int>(std::lround(clamped * 64.0f));
}

}  // namespace

namespace {

// Fonts are decoded on asset loader threads too: opening and closing faces
// of the one FreeType library, and the shared set, take this lock.
std::recursive_mutex& FaceMutex() {
  static std::recursive_mutex mutex;  // a face may die while the lock is held
  return mutex;
}

}  // namespace

std::shared_ptr<FontFace> FontFace::FromBytes(std::string label, std::shared_ptr<const std::string> bytes) {
  std::lock_guard lock(FaceMutex());
  return OpenLocked(std::move(label), std::move(bytes));
}

// The caller holds FaceMutex, which guards the library's weak pointer and the opening of the face.
std::shared_ptr<FontFace> FontFace::OpenLocked(std::string label, std::shared_ptr<const std::string> bytes) {
  std::shared_ptr<FontFace> face(new FontFace());
  face->m_Label = std::move(label);
  face->m_Library = FreeTypeLibrary::Shared();
  face->m_Bytes = std::move(bytes);
  FT_Face ft = nullptr;
  FT_Error error = FT_New_Memory_Face(face->m_Library->Get(), reinterpret_cast<const FT_Byte*>(face->m_Bytes->data()),
                                      static_cast<FT_Long>(face->m_Bytes->size()), 0, &ft);
  if (error != 0 || !ft) {
    throw EngineException(fmt::format("Failed to open font '{}': FreeType error {}.", face->m_Label, error));
  }
  // Stored before the scalable check, so that the throw below destroys `face` and its destructor
  // closes the FreeType face.
  face->m_Face = ft;
  if (!FT_IS_SCALABLE(ft)) {
    throw EngineException(fmt::format("Failed to open font '{}': not a scalable font.", face->m_Label));
  }
  return face;
}

namespace {

// Open faces by label; the bytes decide whether a face is the same file.
std::unordered_multimap<std::string, std::weak_ptr<FontFace>>& SharedFaces() {
  static std::unordered_multimap<std::string, std::weak_ptr<FontFace>> faces;
  return faces;
}

}  // namespace

std::shared_ptr<FontFace> FontFace::FindShared(const std::string& label) {
  std::lock_guard lock(FaceMutex());
  auto [first, last] = SharedFaces().equal_range(label);
  for (auto it = first; it != last; ++it) {
    // Only the label is compared, so with several files open under one label any of them may be
    // returned. Faces made by FromBytes are never in this set.
    if (std::shared_ptr<FontFace> open = it->second.lock()) return open;
  }
  return nullptr;
}

std::shared_ptr<FontFace> FontFace::Shared(const std::string& label, std::shared_ptr<const std::string> bytes) {
  std::lock_guard lock(FaceMutex());
  auto& faces = SharedFaces();
  auto [first, last] = faces.equal_range(label);
  for (auto it = first; it != last;) {
    std::shared_ptr<FontFace> open = it->second.lock();
    if (!open) {
      // Dead entries are dropped only here, while their label is searched; erasing leaves the
      // other iterators, `last` included, valid.
      it = faces.erase(it);
      continue;
    }
    // The pointer test spares comparing whole files when the caller passes the very same buffer.
    if (open->m_Bytes == bytes || *open->m_Bytes == *bytes) return open;
    ++it;
  }
  std::shared_ptr<FontFace> face = OpenLocked(label, std::move(bytes));
  faces.emplace(label, face);
  return face;
}

int FontFace::SharedCount() {
  std::lock_guard lock(FaceMutex());
  int alive = 0;
  for (const auto& [label, face] : SharedFaces()) alive += face.expired() ? 0 : 1;
  return alive;
}

FontFace::~FontFace() {
  m_Sizes.clear();  // FT_Done_Face frees the sizes itself
  std::lock_guard lock(FaceMutex());
  // Runs before the members are released, as FreeType still needs the library and the font bytes
  // to close the face. m_Face is null when opening failed.
  if (m_Face) FT_Done_Face(static_cast<FT_Face>(m_Face));
}

FontFace::Sized& FontFace::At(float pixelSize) {
  int key = SizeKey(pixelSize);
  auto it = m_Sizes.find(key);
  FT_Face ft = static_cast<FT_Face>(m_Face);
  if (it != m_Sizes.end()) {
    // A face has one active size, which glyph loading and kerning read, so a cached size must be
    // activated again too.
    FT_Activate_Size(it->second->size);
    return *it->second;
  }
  auto sized = std::make_unique<Sized>();
  if (FT_New_Size(ft, &sized->size) != 0) {
    throw EngineException(fmt::format("Failed to size font '{}'.", m_Label));
  }
  FT_Activate_Size(sized->size);
  // At 72 dpi a point equals a pixel, so the key serves directly as the 26.6 size; width 0 means
  // the same as the height.
  if (FT_Set_Char_Size(ft, 0, key, 72, 72) != 0) {
    throw EngineException(fmt::format("Failed to size font '{}' at {} pixels.", m_Label, key / 64.0f));
  }
  // Unhinted design metrics scaled to the size, so positions scale smoothly.
  float scale = static_cast<float>(key) / 64.0f / static_cast<float>(ft->units_per_EM);
  // At 32 pixels with 2048 units per em the scale is 1/64, so an ascender of 1600 units becomes 25
  // pixels.
  sized->metrics.ascender = static_cast<float>(ft->ascender) * scale;
  sized->metrics.descender = static_cast<float>(ft->descender) * scale;
  sized->metrics.lineHeight = static_cast<float>(ft->height) * scale;
  Sized& out = *sized;
  m_Sizes.emplace(key, std::move(sized));
  return out;
}

FaceMetrics FontFace::Metrics(float pixelSize) { return At(pixelSize).metrics; }

const GlyphMetrics& FontFace::Glyph(float pixelSize, char32_t codePoint) {
  Sized& sized = At(pixelSize);
  auto it = sized.glyphs.find(codePoint);
  if (it != sized.glyphs.end()) return it->second;
  FT_Face ft = static_cast<FT_Face>(m_Face);
  GlyphMetrics metrics;
  metrics.glyphIndex = FT_Get_Char_Index(ft, codePoint);
  ++m_GlyphLoads;
  // A glyph that fails to load is cached with zero metrics, so it is not tried again.
  if (FT_Load_Glyph(ft, metrics.glyphIndex, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0) {
    const FT_Glyph_Metrics& m = ft->glyph->metrics;
    // 10.5 pixels are 688128 in 16.16; the shift gives 672, and 672 / 64 is 10.5 again.
    metrics.advance = FromFixed(ft->glyph->linearHoriAdvance >> 10);  // 16.16 -> 26.6
    metrics.bearingX = FromFixed(m.horiBearingX);
    metrics.bearingY = FromFixed(m.horiBearingY);
    metrics.width = FromFixed(m.width);
    metrics.height = FromFixed(m.height);
  }
  return sized.glyphs.emplace(codePoint, metrics).first->second;
}

float FontFace::Kerning(float pixelSize, std::uint32_t left, std::uint32_t right) {
  if (!HasKerning() || left == 0 || right == 0) return 0.0f;
  // Called to activate the size, because FT_Get_Kerning scales by the active one.
  At(pixelSize);
  FT_Vector delta{0, 0};
  if (FT_Get_Kerning(static_cast<FT_Face>(m_Face), left, right, FT_KERNING_UNFITTED, &delta) != 0) return 0.0f;
  return FromFixed(delta.x);
}

bool FontFace::HasKerning() const { return FT_HAS_KERNING(static_cast<FT_Face>(m_Face)); }

bool FontFace::RenderGlyph(float pixelSize, std::uint32_t glyphIndex, bool embolden, GlyphBitmap& out) {
  out = GlyphBitmap{};
  At(pixelSize);
  FT_Face ft = static_cast<FT_Face>(m_Face);
  // Unhinted like the metrics, so ink lands where layout measured it; bold
  // grows by the extra advance layout gives synthetic bold (4% of the size).
  if (FT_Load_Glyph(ft, glyphIndex, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return false;
  FT_GlyphSlot slot = ft->glyph;
  if (embolden && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
    // Must precede rendering, which replaces the outline with a bitmap. At 50 pixels per em the
    // strength is 3200 / 25 = 128 units, or 2 pixels.
    FT_Outline_Embolden(&slot->outline, std::max<FT_Pos>(1, ft->size->metrics.y_ppem * 64 / 25));
  }
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return false;
  const FT_Bitmap& bitmap = slot->bitmap;
  if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return false;
  out.width = static_cast<int>(bitmap.width);
  out.height = static_cast<int>(bitmap.rows);
  out.left = slot->bitmap_left;
  out.top = slot->bitmap_top;
  out.coverage.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
  for (int y = 0; y < out.height; ++y) {
    // FreeType's rows lie `pitch` bytes apart, which may be more than the width; `coverage` is
    // packed without gaps.
    const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
    std::copy(row, row + out.width, out.coverage.begin() + static_cast<std::ptrdiff_t>(y) * out.width);
  }
  return true;
}

}  // namespace engine
