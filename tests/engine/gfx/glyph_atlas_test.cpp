// Glyph atlas: glyphs are rasterised once per face, size and boldness, land
// where their entry says, and a full atlas starts over at the next frame.
#include <gtest/gtest.h>

#include "engine/gfx/glyph_atlas.h"
#include "tests/engine/gfx/gfx_test_support.h"

namespace engine::test {
namespace {

FontFace& Face() { return *DejaVu()->AllFaces().regular; }

std::uint32_t GlyphOf(char32_t c) { return Face().Glyph(24.0f, c).glyphIndex; }

TEST(GlyphAtlasTest, GlyphsAreRasterisedOncePerSizeAndStyle) {
  GlyphAtlas atlas;
  const AtlasGlyph first = atlas.Get(Face(), GlyphOf('A'), 24.0f, false);
  ASSERT_EQ(first.page, 0);
  EXPECT_EQ(atlas.RasterCount(), 1);
  atlas.Get(Face(), GlyphOf('A'), 24.1f, false);  // within a quarter pixel: the same entry
  EXPECT_EQ(atlas.RasterCount(), 1);
  const AtlasGlyph bigger = atlas.Get(Face(), GlyphOf('A'), 48.0f, false);
  const AtlasGlyph bold = atlas.Get(Face(), GlyphOf('A'), 24.0f, true);
  EXPECT_EQ(atlas.RasterCount(), 3);
  EXPECT_GT(bigger.height, first.height * 3 / 2);
  EXPECT_GT(bold.width, first.width) << "synthetic bold is wider";

  // The entry's rectangle holds the glyph's ink, and its padding none.
  const GlyphAtlas::Page& page = atlas.Pages()[0];
  const int x0 = int(first.uv.x * GlyphAtlas::kPageSize), y0 = int(first.uv.y * GlyphAtlas::kPageSize);
  int ink = 0;
  for (int y = y0; y < y0 + first.height; ++y) {
    for (int x = x0; x < x0 + first.width; ++x) ink += page.pixels[std::size_t(y) * GlyphAtlas::kPageSize + x] > 0;
  }
  EXPECT_GT(ink, first.width * first.height / 4);
  EXPECT_EQ(page.pixels[std::size_t(y0) * GlyphAtlas::kPageSize + x0 + first.width], 0);
}

TEST(GlyphAtlasTest, SpacesHaveNoInkAndTakeNoRoom) {
  GlyphAtlas atlas;
  EXPECT_EQ(atlas.Get(Face(), GlyphOf(' '), 24.0f, false).page, -1);
  EXPECT_TRUE(atlas.Pages().empty());
}

TEST(GlyphAtlasTest, AFullAtlasStartsOverAtTheNextFrame) {
  GlyphAtlas atlas;
  // Glyphs of 600 pixels: a few fill a page, and four pages fill the atlas.
  int size = 600;
  int overflowAt = -1;
  for (int i = 0; i < 64 && overflowAt < 0; ++i) {
    if (atlas.Get(Face(), GlyphOf(U'A' + char32_t(i % 26)), float(size + i), false).page < 0) overflowAt = i;
  }
  ASSERT_GE(overflowAt, 0) << "the atlas never filled";
  EXPECT_EQ(int(atlas.Pages().size()), GlyphAtlas::kMaxPages);
  EXPECT_EQ(atlas.ResetCount(), 0) << "nothing starts over within a frame";
  atlas.BeginFrame();
  EXPECT_EQ(atlas.ResetCount(), 1);
  const AtlasGlyph again = atlas.Get(Face(), GlyphOf('A'), float(size + overflowAt), false);
  EXPECT_EQ(again.page, 0);
  EXPECT_EQ(again.uv.x, 0.0f) << "packing starts from the first shelf again";
  atlas.BeginFrame();
  EXPECT_EQ(atlas.ResetCount(), 1) << "no reset without an overflow";
}

}  // namespace
}  // namespace engine::test
