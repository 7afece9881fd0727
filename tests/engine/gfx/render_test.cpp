// Rendering on the headless context: pixels where the scene puts them,
// blending, clipping, material effects, text ink and batching.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/camera/camera.h"
#include "engine/render/material.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/rich_text_label.h"
#include "tests/engine/gfx/gfx_test_support.h"

namespace engine::test {
namespace {

using ::testing::Not;

// Draws small scenes through a headless renderer and checks single pixels of the finished picture,
// so the path from scene objects to rendered colours is tested as a whole. A test typically puts
// images on a canvas by lower-left corner and size, calls Capture, then compares pixels with
// expected colours. Pixel positions count from the bottom left with y upwards, on a screen of 160
// by 120. Capture reflects the scene at the moment of the call, so objects are set up before it,
// and the draw call and texture counts are read after it.
constexpr Color kBlack{0, 0, 0, 1};
// Two and a half steps of an 8-bit channel, which leaves room for rounding without hiding a
// visibly wrong colour.
constexpr float kTol = 2.5f / 255.0f;

class RenderTest : public GfxFixture {};

TEST_F(RenderTest, HeadlessContextIsOpenGlEs3) {
  EXPECT_THAT(Renderer().Context().Description(), ::testing::HasSubstr("OpenGL ES 3"));
}

TEST_F(RenderTest, ImagesLandOnTheirScreenRectangle) {
  SceneObject* root = MakeCanvas()->GetSceneObject();
  MakeImage("Red", root, 10, 20, 30, 40, whiteSprite, {1, 0, 0, 1});
  const PixelImage picture = Capture();
  ASSERT_EQ(picture.width, kWidth);
  // The image covers columns 10 to 39 and rows 20 to 59, since 10 + 30 = 40 is already outside.
  // The probes sit on both sides of those edges, so a shift of a single pixel fails.
  EXPECT_THAT(PixelAt(picture, 10, 20), ColorNear(Color{1, 0, 0, 1}, kTol)) << "lower-left pixel";
  EXPECT_THAT(PixelAt(picture, 39, 59), ColorNear(Color{1, 0, 0, 1}, kTol)) << "upper-right pixel";
  EXPECT_THAT(PixelAt(picture, 9, 20), ColorNear(kBlack, kTol));
  EXPECT_THAT(PixelAt(picture, 40, 59), ColorNear(kBlack, kTol));
  EXPECT_THAT(PixelAt(picture, 10, 60), ColorNear(kBlack, kTol));
}

TEST_F(RenderTest, TexturesKeepTheirOrientation) {
  SceneObject* root = MakeCanvas()->GetSceneObject();
  // Stretching 8 texels over 80 pixels puts the colour seams at 40. The probes at 25 and 55 stay
  // 15 pixels away from them, beyond the reach of texture filtering.
  MakeImage("Quadrants", root, 0, 0, 80, 80, WholeSprite(QuadrantTexture("q", 8, 8)));
  const PixelImage picture = Capture();
  EXPECT_THAT(PixelAt(picture, 25, 55), ColorNear(Color{1, 0, 0, 1}, kTol)) << "red at the top left";
  EXPECT_THAT(PixelAt(picture, 55, 55), ColorNear(Color{0, 1, 0, 1}, kTol)) << "green at the top right";
  EXPECT_THAT(PixelAt(picture, 25, 25), ColorNear(Color{0, 0, 1, 1}, kTol)) << "blue at the bottom left";
  EXPECT_THAT(PixelAt(picture, 55, 25), ColorNear(Color{1, 1, 1, 1}, kTol));
}

TEST_F(RenderTest, CanvasGroupAlphaBlendsOverWhatIsBelow) {
  SceneObject* root = MakeCanvas()->GetSceneObject();
  MakeImage("Back", root, 0, 0, 100, 100, whiteSprite, {0, 0, 1, 1});
  SceneObject* group = MakeRect("Group", root, 0, 0, 100, 100);
  // Half of red over opaque blue gives 0.5 * red + 0.5 * blue, which is (0.5, 0, 0.5). The back
  // image lies outside the group and keeps its full strength.
  group->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
  MakeImage("Front", group, 0, 0, 50, 50, whiteSprite, {1, 0, 0, 1});
  const PixelImage picture = Capture();
  // The wider tolerance allows for 0.5 falling between two 8-bit values, 127 and 128, in the alpha
  // as well as in the blended result.
  EXPECT_THAT(PixelAt(picture, 25, 25), ColorNear(Color{0.5f, 0, 0.5f, 1}, 3.0f / 255.0f));
  EXPECT_THAT(PixelAt(picture, 75, 75), ColorNear(Color{0, 0, 1, 1}, kTol));
}

TEST_F(RenderTest, RectMasksClipChildren) {
  SceneObject* root = MakeCanvas()->GetSceneObject();
  SceneObject* viewport = MakeRect("Viewport", root, 40, 40, 20, 20);
  viewport->AddComponent<RectMask>();
  // The offset is relative to the viewport, so the content starts at 40 - 40 = 0 and spans 0 to 99
  // on the screen. It would cover the black probes below if the mask did not cut it to 40 to 59.
  MakeImage("Content", viewport, -40, -40, 100, 100, whiteSprite, {0, 1, 0, 1});
  const PixelImage picture = Capture();
  EXPECT_THAT(PixelAt(picture, 40, 40), ColorNear(Color{0, 1, 0, 1}, kTol));
  EXPECT_THAT(PixelAt(picture, 59, 59), ColorNear(Color{0, 1, 0, 1}, kTol));
  EXPECT_THAT(PixelAt(picture, 39, 45), ColorNear(kBlack, kTol));
  EXPECT_THAT(PixelAt(picture, 60, 45), ColorNear(kBlack, kTol));
  EXPECT_THAT(PixelAt(picture, 45, 60), ColorNear(kBlack, kTol));
}

TEST_F(RenderTest, TextPutsInkInsideItsRectOnly) {
  SceneObject* root = MakeCanvas()->GetSceneObject();
  auto* label = MakeRect("Label", root, 20, 40, 120, 40)->AddComponent<RichTextLabel>();
  label->SetFont(DejaVu());
  label->SetFontSize(24);
  label->SetColor({1, 1, 0, 1});
  label->SetText("Hello");
  const PixelImage picture = Capture();
  int inside = 0, outside = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const Color c = PixelAt(picture, x, y);
      // Yellow on black shows in red and green. Very faint edge pixels count as background, both
      // inside and outside the rect.
      if (c.r + c.g < 0.1f) continue;
      // Blue has to stay at zero: glyph coverage must scale the label's colour and not mix in
      // white.
      EXPECT_NEAR(c.b, 0.0f, kTol);
      (x >= 20 && x < 140 && y >= 40 && y < 80 ? inside : outside)++;
    }
  }
  EXPECT_GT(inside, 100) << "five glyphs of 24 pixels leave ink";
  EXPECT_EQ(outside, 0);
}

TEST_F(RenderTest, MaterialEffectsChangeThePixels) {
  SceneObject* root = MakeCanvas()->GetSceneObject();
  auto gray = std::make_shared<Material>("gray", "UI/GrayScale");
  gray->SetInt("_IsGrayScale", 1);
  MakeImage("Grey", root, 0, 0, 20, 20, whiteSprite, {1, 0, 0, 1})->SetMaterial(gray);

  auto hole = std::make_shared<Material>("hole", "UI/GuideHole");
  // The centre matches the middle of the overlay on the screen: 80 + 60 / 2 = 110 and 30 + 60 / 2
  // = 60. With a radius of 10, the probe 15 rows above the centre is still blue.
  hole->SetVector("_Center", {110, 60, 0, 0});
  hole->SetFloat("_Slider", 10);
  MakeImage("Overlay", root, 80, 30, 60, 60, whiteSprite, {0, 0, 1, 1})->SetMaterial(hole);

  auto fill = std::make_shared<Material>("fill", "Sprite/Fill");
  // A quarter of the 40 rows is 10, counted from the bottom, so row 5 is drawn and row 15 is not.
  fill->SetFloat("_Fullnes", 0.25f);
  MakeImage("Fill", root, 30, 0, 20, 40, whiteSprite, {0, 1, 0, 1})->SetMaterial(fill);

  // A mask painted on its left half: the covering image disappears there.
  std::vector<std::uint8_t> maskPixels;
  // Both rows hold a 255 texel followed by a 0 texel, so the result does not depend on which row
  // is the top one. That makes 2 * 2 * 4 = 16 bytes.
  for (int y = 0; y < 2; ++y) {
    for (std::uint8_t v : {std::uint8_t{255}, std::uint8_t{0}}) {
      for (int c = 0; c < 4; ++c) maskPixels.push_back(v);
    }
  }
  auto mask = std::make_shared<Texture2D>("mask", 2, 2, maskPixels);
  auto scratch = std::make_shared<Material>("scratch", "UI/Scratch");
  scratch->SetTexture("_AlphaTex", mask);
  auto* cover = MakeRect("Cover", root, 0, 80, 40, 20)->AddComponent<RawImage>();
  cover->SetColor({1, 1, 1, 1});
  cover->SetMaterial(scratch);

  const PixelImage picture = Capture();
  // Red's weight in the common luma formula; pure red therefore turns into a grey of 0.299 in the
  // three colour channels.
  const float luma = 0.299f;
  EXPECT_THAT(PixelAt(picture, 10, 10), ColorNear(Color{luma, luma, luma, 1}, kTol));
  EXPECT_THAT(PixelAt(picture, 110, 60), ColorNear(kBlack, kTol)) << "inside the hole";
  EXPECT_THAT(PixelAt(picture, 110, 75), ColorNear(Color{0, 0, 1, 1}, kTol)) << "outside the hole";
  EXPECT_THAT(PixelAt(picture, 40, 5), ColorNear(Color{0, 1, 0, 1}, kTol)) << "the filled quarter";
  EXPECT_THAT(PixelAt(picture, 40, 15), ColorNear(kBlack, kTol)) << "above the fill";
  // The two mask texels have their centres at columns 10 and 30 of the 40 pixel wide cover, and
  // filtering may blend between them. Columns 2 and 37 lie beyond the centres, where the mask
  // value is plain.
  EXPECT_THAT(PixelAt(picture, 2, 90), ColorNear(kBlack, kTol)) << "scratched off";
  EXPECT_THAT(PixelAt(picture, 37, 90), ColorNear(Color{1, 1, 1, 1}, kTol)) << "still covered";
}

TEST_F(RenderTest, CameraClearsAndDrawsSpritesInTheWorld) {
  SceneObject* cameraObject = world.CreateObject("Camera");
  cameraObject->GetTransform()->SetPosition({0, 0, -10});
  auto* camera = cameraObject->AddComponent<Camera>();
  camera->SetOrthographicSize(6.0f);  // 12 units over 120 pixels: 10 pixels a unit
  camera->SetBackgroundColor({0.2f, 0.4f, 0.6f, 1});
  auto* sprite = world.CreateObject("Sprite")->AddComponent<SpriteRenderer>();
  sprite->SetSprite(WholeSprite(white, 2.0f));  // 4 pixels at 2 per unit: 2 units wide
  // Three units are 30 pixels, so the centre lands at 80 + 30 = 110. The sprite reaches 10 pixels
  // to either side, which leaves column 121 to the background.
  sprite->GetTransform()->SetPosition({3, 0, 0});
  const PixelImage picture = Capture();
  EXPECT_THAT(PixelAt(picture, 5, 5), ColorNear(Color{0.2f, 0.4f, 0.6f, 1}, kTol));
  EXPECT_THAT(PixelAt(picture, 110, 60), ColorNear(Color{1, 1, 1, 1}, kTol)) << "x = 3 units right of the centre";
  EXPECT_THAT(PixelAt(picture, 121, 60), ColorNear(Color{0.2f, 0.4f, 0.6f, 1}, kTol));
}

TEST_F(RenderTest, ManyImagesOfFewTexturesTakeOneDrawCall) {
  SceneObject* root = MakeCanvas()->GetSceneObject();
  // Created once and shared by the odd images, so the scene needs just two image textures however
  // many images it has.
  auto red = WholeSprite(SolidTexture("red", 2, 2, {1, 0, 0, 1}));
  auto* label = MakeRect("Label", root, 0, 0, 100, 20)->AddComponent<RichTextLabel>();
  label->SetFont(DejaVu());
  label->SetText("abc");
  for (int i = 0; i < 100; ++i) {
    // A grid of ten by ten whose neighbours alternate between the textures. A batch that ended at
    // each texture change would need about a hundred draw calls.
    MakeImage("I" + std::to_string(i), root, float(i % 10) * 16, float(i / 10) * 12, 8, 8,
              i % 2 ? red : whiteSprite);
  }
  Capture();
  EXPECT_EQ(Renderer().DrawCalls(), 1) << "two textures and the glyph page fit one batch";
}

TEST_F(RenderTest, TexturesAreReleasedWhenTheirAssetDies) {
  SceneObject* root = MakeCanvas()->GetSceneObject();
  // The test keeps no pointer to the sprite or its texture, so replacing the sprite below can drop
  // the last reference.
  Image* image = MakeImage("Temp", root, 0, 0, 10, 10, WholeSprite(SolidTexture("temp", 2, 2, {1, 0, 0, 1})));
  const PixelImage before = Capture();
  // Read after the first capture, when the temporary texture is already uploaded and counted.
  const std::size_t held = Renderer().Frame().Gl().TextureCount();
  EXPECT_THAT(PixelAt(before, 5, 5), ColorNear(Color{1, 0, 0, 1}, kTol));
  image->SetSprite(WholeSprite(SolidTexture("other", 2, 2, {0, 1, 0, 1})));  // the first texture dies
  const PixelImage after = Capture();
  EXPECT_THAT(PixelAt(after, 5, 5), ColorNear(Color{0, 1, 0, 1}, kTol));
  // One texture goes and one arrives, so the count must match; a texture kept by mistake would
  // give held + 1.
  EXPECT_EQ(Renderer().Frame().Gl().TextureCount(), held) << "the dead texture left the GPU";
}

TEST_F(RenderTest, SmallerTargetsFitTheScreenAndLetterbox) {
  HeadlessRenderer small(80, 80);  // a square target for a 4:3 screen
  SceneObject* root = MakeCanvas()->GetSceneObject();
  // The image fills the whole screen, so black pixels can come from the bars alone.
  MakeImage("All", root, 0, 0, 160, 120, whiteSprite, {1, 0, 0, 1});
  const PixelImage picture = small.Capture(world, screen);
  // 160x120 scaled by 0.5 is 80x60, centred: bars of 10 rows above and below.
  EXPECT_THAT(PixelAt(picture, 40, 40), ColorNear(Color{1, 0, 0, 1}, kTol));
  EXPECT_THAT(PixelAt(picture, 40, 5), ColorNear(kBlack, kTol));
  EXPECT_THAT(PixelAt(picture, 40, 75), ColorNear(kBlack, kTol));
  // Row 10 is the first above the lower bar, which pins the edge of the picture; rows 5 and 75 lie
  // inside the bars.
  EXPECT_THAT(PixelAt(picture, 40, 10), ColorNear(Color{1, 0, 0, 1}, kTol));
  // The shared renderer still works after the second context came and went.
  EXPECT_THAT(PixelAt(Capture(), 40, 40), ColorNear(Color{1, 0, 0, 1}, kTol));
}

}  // namespace
}  // namespace engine::test
