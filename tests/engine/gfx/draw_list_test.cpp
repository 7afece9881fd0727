// Draw lists: which elements share a batch, and what each batch binds.
#include <gtest/gtest.h>

#include "engine/gfx/draw_list.h"
#include "engine/render/texture2d.h"

namespace engine {
namespace {

// Adds quads and strips to a DrawList and checks the batches, indices and passes it builds, with
// no renderer involved. Each vertex carries the slot of its texture within the batch, or -1 for
// none, so a batch can mix up to four textures. A fifth texture, another effect, another clip or a
// new pass starts the next batch. The step table feeds a single list, so every row builds on the
// state left by the rows above it.
std::array<DrawVertex, 4> Corners() { return {DrawVertex{}, DrawVertex{}, DrawVertex{}, DrawVertex{}}; }

Texture2D MakeTexture(const char* name) { return Texture2D(name, 1, 1, {255, 255, 255, 255}); }

TEST(DrawListTest, ElementsShareABatchUntilTheStateChanges) {
  // The textures have identical pixels, so only the object's address tells them apart. They are
  // passed by pointer and have to outlive their use in the list.
  Texture2D a = MakeTexture("a"), b = MakeTexture("b"), c = MakeTexture("c"), d = MakeTexture("d"),
            e = MakeTexture("e");
  DrawEffect gray;
  gray.grayScale = true;
  DrawClip clip;
  clip.enabled = true;
  clip.rect = {0, 0, 10, 10};
  struct Step {
    DrawTexture texture;
    DrawEffect effect;
    DrawClip clip;
    std::size_t batchesAfter;
    float slot;
  };
  const Step steps[] = {
      {{&a}, {}, {}, 1, 0},        // first batch
      {{&a}, {}, {}, 1, 0},        // same texture
      {{}, {}, {}, 1, -1},         // plain white joins any batch
      {{&b}, {}, {}, 1, 1},        // second texture slot
      {{nullptr, 0}, {}, {}, 1, 2},  // a glyph page is a texture too
      {{&c}, {}, {}, 1, 3},        // fourth slot
      {{&b}, {}, {}, 1, 1},        // reuses its slot
      {{&d}, {}, {}, 2, 0},        // a fifth texture starts a batch
      {{&d}, gray, {}, 3, 0},      // another effect
      {{&d}, gray, clip, 4, 0},    // another clip
      {{&e}, gray, clip, 4, 1},
  };
  DrawList list;
  for (const Step& step : steps) {
    list.AddQuad(step.texture, step.effect, step.clip, Corners());
    // ASSERT stops at the first wrong row, since the rows after it would fail as a consequence.
    ASSERT_EQ(list.Batches().size(), step.batchesAfter);
    EXPECT_EQ(list.Vertices().back().slot, step.slot);
  }
  EXPECT_EQ(list.ElementCount(), std::size(steps));
  EXPECT_EQ(list.Indices().size(), std::size(steps) * 6);
  // The first seven rows share batch 0, at six indices per quad: 42 indices, so batch 1 starts at
  // index 42.
  EXPECT_EQ(list.Batches()[0].indexCount, 7u * 6u);
  EXPECT_EQ(list.Batches()[1].firstIndex, 7u * 6u);
  EXPECT_TRUE(list.Batches()[0].textures[2].IsGlyphPage());
}

TEST(DrawListTest, PassesSplitBatchesAndClearKeepsNothing) {
  Texture2D a = MakeTexture("a");
  DrawList list;
  list.BeginPass(glm::mat4(1.0f), {0, 0, 10, 10}, Color{1, 0, 0, 1});
  list.AddQuad({&a}, {}, {}, Corners());
  list.BeginPass(glm::mat4(1.0f), {0, 0, 10, 10}, std::nullopt);
  // Same texture, effect and clip as before, so only the new pass can split the batch.
  list.AddQuad({&a}, {}, {}, Corners());
  ASSERT_EQ(list.Passes().size(), 2u);
  EXPECT_EQ(list.Batches().size(), 2u) << "a batch never spans two passes";
  EXPECT_EQ(list.Passes()[1].firstBatch, 1u);
  EXPECT_TRUE(list.Passes()[0].clear.has_value());
  list.Clear();
  EXPECT_TRUE(list.Passes().empty());
  EXPECT_TRUE(list.Vertices().empty());
  EXPECT_EQ(list.ElementCount(), 0u);
}

TEST(DrawListTest, StripsBecomeTwoTrianglesPerSegment) {
  DrawList list;
  DrawVertex strip[6];
  list.AddStrip({}, {}, {}, strip, 6);
  // Vertices come in pairs: six make three pairs, hence two segments of two triangles, 2 * 2 * 3 =
  // 12 indices.
  EXPECT_EQ(list.Indices().size(), 12u);
  list.AddStrip({}, {}, {}, strip, 2);  // a single point pair draws nothing
  EXPECT_EQ(list.Indices().size(), 12u);
}

TEST(DrawListTest, PackColorClampsAndOrdersBytes) {
  const std::uint32_t packed = PackColor({1.0f, 0.5f, -1.0f, 2.0f});
  // Red is in the lowest byte and alpha in the highest. 0.5 * 255 = 127.5 rounds up to 128, while
  // -1 and 2 clamp to 0 and 255.
  EXPECT_EQ(packed & 0xffu, 255u);
  EXPECT_EQ((packed >> 8) & 0xffu, 128u);
  EXPECT_EQ((packed >> 16) & 0xffu, 0u);
  EXPECT_EQ(packed >> 24, 255u);
}

}  // namespace
}  // namespace engine
