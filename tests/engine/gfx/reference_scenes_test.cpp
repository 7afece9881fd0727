// Fixed scenes rendered headless and compared with committed reference
// pictures: a form with every widget kind, rich text with markup and emoji,
// sprites and lines in the world, and each material effect.
// Refresh them with
//   BRK_UPDATE_REFERENCE_IMAGES=1 ctest --test-dir build/release -R engine_gfx_test
#include <gtest/gtest.h>

#include "engine/camera/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/render/sorting_layers.h"
#include "engine/render/sprite_atlas.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/rich_text_label.h"
#include "tests/engine/gfx/gfx_test_support.h"
#include "tests/engine/gfx/reference_image.h"

namespace engine::test {
namespace {

// A rounded-looking panel: a light frame 4 pixels wide around a darker
// centre, for nine-slicing.
std::shared_ptr<Texture2D> PanelTexture() {
  // Four bytes per pixel in RGBA order, row by row: 16 * 16 * 4 = 1024 bytes. The Texture2D below
  // is told the same size.
  std::vector<std::uint8_t> pixels;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      // The 4-pixel frame has to match the {4, 4, 4, 4} border that the form scene passes for
      // slicing, or the slices would cut through the frame.
      const bool frame = x < 4 || y < 4 || x >= 12 || y >= 12;
      // A 2 x 2 block at each corner gets alpha 0 and keeps the frame's colour; this is what makes
      // the panel look rounded.
      const bool corner = (x < 2 || x >= 14) && (y < 2 || y >= 14);
      for (std::uint8_t v : {std::uint8_t(frame ? 220 : 60), std::uint8_t(frame ? 200 : 70),
                             std::uint8_t(frame ? 150 : 90), std::uint8_t(corner ? 0 : 255)}) {
        pixels.push_back(v);
      }
    }
  }
  return std::make_shared<Texture2D>("panel", 16, 16, std::move(pixels));
}

// A yellow face with dark eyes: the inline emoji of the rich-text scene.
std::shared_ptr<Texture2D> SmileyTexture() {
  std::vector<std::uint8_t> pixels;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      // Pixels 0 to 15 are centred on 7.5, which keeps the face symmetric.
      const float dx = x - 7.5f, dy = y - 7.5f;
      // The radius is just under 7.5, so the outermost pixels stay clear: at (0, 7) the sum is
      // 56.25 + 0.25 = 56.5, outside, while (1, 7) gives 42.5, inside.
      const bool face = dx * dx + dy * dy < 56.0f;
      // Columns 5 and 10 are both 2.5 from the centre. Rows count from the top, so the mouth at y
      // = 11 is below the eyes.
      const bool eye = (x == 5 || x == 10) && (y == 5 || y == 6);
      const bool mouth = y == 11 && x >= 5 && x <= 10;
      const bool dark = eye || mouth;
      for (std::uint8_t v : {std::uint8_t(dark ? 60 : 255), std::uint8_t(dark ? 40 : 210), std::uint8_t(dark ? 0 : 40),
                             std::uint8_t(face ? 255 : 0)}) {
        pixels.push_back(v);
      }
    }
  }
  return std::make_shared<Texture2D>("smiley", 16, 16, std::move(pixels));
}

// Adds a label helper to the shared fixture. The pictures depend on the fixture's 160 x 120 screen
// and on the DejaVu font, so changing either means new reference pictures.
class ReferenceScenesTest : public GfxFixture {
 protected:
  RichTextLabel* MakeLabel(SceneObject* parent, float x, float y, float w, float h, const std::string& text,
                           float size, Color color = {1, 1, 1, 1}) {
    auto* label = MakeRect("Label", parent, x, y, w, h)->AddComponent<RichTextLabel>();
    label->SetFont(DejaVu());
    label->SetFontSize(size);
    label->SetColor(color);
    label->SetText(text);
    return label;
  }
};

TEST_F(ReferenceScenesTest, FormWithEveryWidgetKind) {
  // Positions are relative to the parent's lower-left corner, so they add up: the title at (8, 92)
  // in the panel at (4, 4) starts at (12, 96) on the screen. Later siblings draw over earlier
  // ones, so the order of creation is part of the picture.
  SceneObject* root = MakeCanvas()->GetSceneObject();
  auto panel = WholeSprite(PanelTexture(), 100.0f, {4, 4, 4, 4});
  Image* back = MakeImage("Panel", root, 4, 4, 152, 112, panel);
  // Slicing keeps the frame's corners undistorted while the 16 x 16 texture is stretched to 152 x
  // 112.
  back->SetType(ImageType::Sliced);
  SceneObject* form = back->GetSceneObject();
  MakeLabel(form, 8, 92, 136, 16, "<b>Settings</b>", 12)->SetAlignment(TextAlignment::Top);
  // Button: a sliced image with a centred label.
  Image* button = MakeImage("Button", form, 8, 66, 60, 20, panel, {0.6f, 0.8f, 1.0f, 1});
  button->SetType(ImageType::Sliced);
  // The label is a child of the button and has its full size, so centring in the label also
  // centres in the button.
  MakeLabel(button->GetSceneObject(), 0, 0, 60, 20, "OK", 11, {0, 0, 0, 1})->SetAlignment(TextAlignment::Center);
  // Toggle: a box with a check mark.
  MakeImage("ToggleBox", form, 76, 70, 12, 12, whiteSprite, {0.9f, 0.9f, 0.9f, 1});
  MakeImage("Check", form, 79, 73, 6, 6, whiteSprite, {0.1f, 0.6f, 0.1f, 1});
  MakeLabel(form, 92, 68, 56, 16, "Sound", 10);
  // Slider: a track, a filled part and a handle.
  MakeImage("Track", form, 8, 54, 136, 6, whiteSprite, {0.3f, 0.3f, 0.3f, 1});
  Image* fill = MakeImage("Fill", form, 8, 54, 136, 6, whiteSprite, {1.0f, 0.6f, 0.1f, 1});
  fill->SetType(ImageType::Filled);
  fill->SetFillAmount(0.6f);
  // The handle's middle, 85 + 4 = 89, sits at the slider's value: 8 + 0.6 * 136 = 89.6.
  MakeImage("Handle", form, 85, 51, 8, 12, whiteSprite);
  // Raw image: the quadrant texture's upper half.
  auto* raw = MakeRect("Raw", form, 8, 8, 40, 40)->AddComponent<RawImage>();
  raw->SetTexture(QuadrantTexture("quadrants", 16, 16));
  // The uv origin is the lower-left corner, so v from 0.5 to 1 picks the red and green quadrants.
  // These 16 x 8 texels fill a square and appear twice as tall as wide.
  raw->SetUvRect({0.0f, 0.5f, 1.0f, 0.5f});
  // A list in a masked viewport; its last row is cut by the mask.
  SceneObject* viewport = MakeRect("Viewport", form, 56, 8, 88, 40);
  viewport->AddComponent<RectMask>();
  for (int i = 0; i < 4; ++i) {
    // The rows start at y = 30, 16, 2 and -12 in a viewport 40 high. The mask takes the top 2
    // units off the first row and all of the fourth, which spans -12 to 0.
    Image* row = MakeImage("Row", viewport, 0, 30.0f - 14.0f * i, 88, 12, whiteSprite,
                           i % 2 ? Color{0.25f, 0.25f, 0.35f, 1} : Color{0.35f, 0.35f, 0.45f, 1});
    MakeLabel(row->GetSceneObject(), 2, 0, 84, 12, "Row " + std::to_string(i + 1), 9);
  }
  // A faded group over the corner.
  SceneObject* faded = MakeRect("Faded", form, 120, 66, 28, 20);
  // The group has no graphic of its own; its alpha multiplies that of its children, so the opaque
  // badge is drawn at 0.4.
  faded->AddComponent<CanvasGroup>()->SetAlpha(0.4f);
  MakeImage("Badge", faded, 0, 0, 28, 20, whiteSprite, {1, 0, 0, 1});

  // Capture must come last, as it draws the world as it stands. With the default limits, at most
  // 38 of the 19200 pixels (0.2%) may differ by more than 24 in a channel.
  EXPECT_TRUE(MatchesReference(Capture(), "tests/engine/gfx/reference/form_widgets.png"));
}

TEST_F(ReferenceScenesTest, RichTextWithMarkupAndEmoji) {
  SceneObject* root = MakeCanvas()->GetSceneObject();
  MakeImage("Back", root, 0, 0, 160, 120, whiteSprite, {0.1f, 0.12f, 0.2f, 1});
  auto sheet = SmileyTexture();
  auto atlas = std::make_shared<SpriteAtlas>("emoji", sheet);
  // The first sprite added gets index 0, the one that <sprite=0> in the text refers to.
  atlas->Add(WholeSprite(sheet));
  // The scene mixes an absolute size (20) with a relative one (70% of 13 is 9.1), and an inline
  // sprite with symbols given as ordinary characters. The last line is too long for the label, so
  // it has to wrap.
  RichTextLabel* label = MakeLabel(root, 6, 6, 148, 108,
                                   "Plain <b>bold</b> <i>italic</i>\n<color=#FF6060>red</color> <size=20>big</size> "
                                   "<size=70%>small</size>\nA smile <sprite=0> and \u263A \u2605\n"
                                   "<color=#80FF80>Wrapping goes on to the next line here</color>",
                                   13);
  label->SetSpriteAsset(atlas);
  EXPECT_TRUE(MatchesReference(Capture(), "tests/engine/gfx/reference/rich_text.png"));
}

TEST_F(ReferenceScenesTest, SpritesAndLinesInTheWorld) {
  // Sorting layers are global, so they are cleared before the scene and again after it; otherwise
  // "Front" would leak into other tests.
  SortingLayers::ResetForTests();
  SortingLayers::Add("Front");
  SceneObject* cameraObject = world.CreateObject("Camera");
  cameraObject->GetTransform()->SetPosition({0, 0, -10});
  auto* camera = cameraObject->AddComponent<Camera>();
  // Size 6 makes the view 12 units high and 12 * 160 / 120 = 16 wide, so x runs from -8 to 8 and
  // one unit is 10 pixels.
  camera->SetOrthographicSize(6.0f);
  camera->SetBackgroundColor({0.15f, 0.3f, 0.2f, 1});
  auto quadrants = WholeSprite(QuadrantTexture("quadrants", 16, 16), 4.0f);  // 4 units wide
  struct Placed {
    const char* layer;
    int order;
    glm::vec3 position;
    Color color;
    float angle;
  };
  // The rows run from the topmost sprite to the lowest, so drawing in order of creation would give
  // a visibly wrong picture.
  const Placed sprites[] = {
      {"Front", 0, {-1, 1, 0}, {1, 1, 1, 1}, 15},   // on top of both others
      {"Default", 5, {-3, 0, 0}, {1, 1, 1, 1}, 0},  // over the next one by order
      {"Default", 1, {-4, -2, 0}, {1, 1, 1, 0.6f}, 0},
      {"Default", 0, {4, 2, 0}, {0.5f, 0.5f, 1, 1}, 45},
  };
  for (const Placed& p : sprites) {
    auto* renderer = world.CreateObject("Sprite")->AddComponent<SpriteRenderer>();
    renderer->SetSprite(quadrants);
    renderer->SetSortingLayerName(p.layer);
    renderer->SetSortingOrder(p.order);
    renderer->SetColor(p.color);
    renderer->GetTransform()->SetPosition(p.position);
    renderer->GetTransform()->SetLocalEulerAngles({0, 0, p.angle});
  }
  auto* flipped = world.CreateObject("Flipped")->AddComponent<SpriteRenderer>();
  flipped->SetSprite(quadrants);
  // The four differently coloured quadrants make the mirroring visible: red moves to the top
  // right.
  flipped->SetFlipX(true);
  flipped->GetTransform()->SetPosition({4, -3, 0});
  auto* line = world.CreateObject("Line")->AddComponent<LineRenderer>();
  const glm::vec3 points[] = {{-7, -5, 0}, {-3, -3, 0}, {0, -5, 0}, {3, -2, 0}, {7, -4, 0}};
  line->SetPositions(points);
  // At 10 pixels per unit the line narrows from 6 pixels to 1.5.
  line->SetStartWidth(0.6f);
  line->SetEndWidth(0.15f);
  line->SetColors({1, 0.9f, 0.2f, 1}, {0.9f, 0.2f, 1, 1});
  line->SetSortingLayerName("Front");

  // EXPECT rather than ASSERT, so the reset below still runs when the picture does not match.
  EXPECT_TRUE(MatchesReference(Capture(), "tests/engine/gfx/reference/world_sprites_lines.png"));
  SortingLayers::ResetForTests();
}

TEST_F(ReferenceScenesTest, EachMaterialEffect) {
  SceneObject* root = MakeCanvas()->GetSceneObject();
  MakeImage("Back", root, 0, 0, 160, 120, whiteSprite, {0.2f, 0.2f, 0.25f, 1});
  auto quadrants = WholeSprite(QuadrantTexture("quadrants", 16, 16));

  // Drawn without a material, as the plain picture to compare the effects with.
  MakeImage("Normal", root, 4, 64, 48, 48, quadrants);
  auto gray = std::make_shared<Material>("gray", "Sprites/GrayScale");
  gray->SetInt("_IsGrayScale", 1);
  MakeImage("Grey", root, 56, 64, 48, 48, quadrants)->SetMaterial(gray);
  auto fill = std::make_shared<Material>("fill", "Sprites/Fill");
  fill->SetFloat("_Fullnes", 0.4f);
  MakeImage("Fill", root, 108, 64, 48, 48, quadrants)->SetMaterial(fill);

  auto circle = std::make_shared<Material>("circle", "UI/GuideHole");
  // The centre is in canvas coordinates, not relative to the image: 4 + 48 / 2 = 28 and 8 + 48 / 2
  // = 32. Moving the image means changing this too.
  circle->SetVector("_Center", {28, 32, 0, 0});
  circle->SetFloat("_Slider", 14);
  MakeImage("CircleHole", root, 4, 8, 48, 48, whiteSprite, {0, 0, 0, 0.7f})->SetMaterial(circle);
  auto rect = std::make_shared<Material>("rect", "UI/GuideHole");
  rect->SetVector("_Center", {80, 32, 0, 0});
  // The shader is the same as for the circle; setting _SliderX and _SliderY instead of _Slider
  // gives the rectangular hole. Its centre follows the image again: 56 + 24 = 80.
  rect->SetFloat("_SliderX", 30);
  rect->SetFloat("_SliderY", 16);
  MakeImage("RectHole", root, 56, 8, 48, 48, whiteSprite, {0, 0, 0, 0.7f})->SetMaterial(rect);

  // The scratch card: a diagonal stroke painted into the mask.
  std::vector<std::uint8_t> maskPixels;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      // A diagonal band five pixels wide in each row: (5, 7) is set, (5, 8) is not.
      const std::uint8_t v = std::abs(x - y) < 3 ? 255 : 0;
      // All four channels get the same value, so the mask reads the same whichever channel is
      // sampled.
      for (int c = 0; c < 4; ++c) maskPixels.push_back(v);
    }
  }
  auto scratch = std::make_shared<Material>("scratch", "UI/ScratchCover");
  scratch->SetTexture("_AlphaTex", std::make_shared<Texture2D>("mask", 16, 16, maskPixels));
  // The prize comes before the cover and has the same rectangle, so the cover lies on top and the
  // quadrants show only where it is scratched away.
  MakeImage("Prize", root, 108, 8, 48, 48, quadrants);
  auto* cover = MakeRect("Cover", root, 108, 8, 48, 48)->AddComponent<RawImage>();
  cover->SetColor({0.7f, 0.7f, 0.72f, 1});
  cover->SetMaterial(scratch);

  EXPECT_TRUE(MatchesReference(Capture(), "tests/engine/gfx/reference/material_effects.png"));
}

}  // namespace
}  // namespace engine::test
