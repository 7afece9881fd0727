// Scene drawer: what reaches the draw list, in which order, with which
// colour, texture coordinates and clip — checked without a GPU.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/camera/camera.h"
#include "engine/gfx/scene_drawer.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/render/sorting_layers.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/rich_text_label.h"
#include "engine/ui/world_text_label.h"
#include "tests/engine/gfx/gfx_test_support.h"

namespace engine::test {
namespace {

// Builds scenes, runs the scene drawer over them and inspects the resulting draw list: its
// vertices, batches, clips and passes. Images are tagged by their red value, which makes the
// drawing order readable from the vertex colours. The drawer, glyph atlas and list live as long as
// one test, so a test can change the scene, build again and compare. Tests of cameras, sprites,
// lines and world text use a derived fixture that also resets the shared sorting layers. Within a
// quad, vertex 0 is the bottom left, 1 the top left and 2 the top right, and the expectations rely
// on this.
class SceneDrawerTest : public GfxFixture {
 protected:
  // Returns the fixture's own list, which the next call fills anew. Copy values that must survive
  // a second build, as references into the list do not keep the old contents.
  const DrawList& Build() {
    DrawFrameInfo info;
    info.screenSize = screen;
    drawer.Build(world, info, atlas, list);
    return list;
  }
  // Red channel of each quad's first vertex, in draw order (tests colour
  // images by their red value to tell them apart).
  std::vector<int> QuadReds() {
    // Works for quads alone, since it steps four vertices at a time; line strips have two per
    // point. Colours are packed with red in the lowest byte and alpha in the highest, hence the
    // mask here and the shifts by 24 in other tests.
    std::vector<int> reds;
    for (std::size_t i = 0; i < list.Vertices().size(); i += 4) reds.push_back(int(list.Vertices()[i].color & 0xffu));
    return reds;
  }
  // Dividing by 255 makes the value come back unchanged after packing: Red(50) is read as 50.
  Color Red(int value) { return {float(value) / 255.0f, 0, 0, 1}; }

  SceneDrawer drawer;
  // Keeps its glyphs between builds of one test, which is what the checks on RasterCount depend
  // on.
  GlyphAtlas atlas;
  DrawList list;
};

TEST_F(SceneDrawerTest, CanvasesDrawBySortingOrderAndNestedOnesFollowTheirParent) {
  // Created before the canvas that has to draw first, so creation order cannot produce the
  // expected result by accident.
  Canvas* late = MakeCanvas("Late", 5);
  Canvas* early = MakeCanvas("Early", 1);
  MakeImage("LateImage", late->GetSceneObject(), 0, 0, 10, 10, whiteSprite, Red(50));
  SceneObject* nested = MakeRect("Nested", late->GetSceneObject(), 0, 0, 10, 10);
  nested->AddComponent<Canvas>()->SetSortingOrder(-100);  // no override: draws with its parent
  MakeImage("NestedImage", nested, 0, 0, 10, 10, whiteSprite, Red(60));
  SceneObject* top = MakeRect("Top", early->GetSceneObject(), 0, 0, 10, 10);
  auto* topCanvas = top->AddComponent<Canvas>();
  // With the override, the order of 10 counts among the root canvases, and this one draws last
  // although its parent draws first.
  topCanvas->SetOverrideSorting(true);
  topCanvas->SetSortingOrder(10);
  MakeImage("TopImage", top, 0, 0, 10, 10, whiteSprite, Red(70));
  MakeImage("EarlyImage", early->GetSceneObject(), 0, 0, 10, 10, whiteSprite, Red(40));

  Build();
  EXPECT_THAT(QuadReds(), ::testing::ElementsAre(40, 50, 60, 70));
}

TEST_F(SceneDrawerTest, SiblingsDrawInHierarchyOrderAndInactiveOrDisabledOnesNot) {
  SceneObject* root = MakeCanvas()->GetSceneObject();
  MakeImage("A", root, 0, 0, 10, 10, whiteSprite, Red(10));
  Image* b = MakeImage("B", root, 0, 0, 10, 10, whiteSprite, Red(20));
  Image* c = MakeImage("C", root, 0, 0, 10, 10, whiteSprite, Red(30));
  Image* d = MakeImage("D", root, 0, 0, 10, 10, whiteSprite, Red(40));
  MakeImage("UnderInactive", b->GetSceneObject(), 0, 0, 10, 10, whiteSprite, Red(25));
  // Deactivating the object takes its child out as well, so 25 must be missing along with 20. For
  // C, the image component alone is switched off.
  b->GetSceneObject()->SetActive(false);
  c->SetEnabled(false);
  // D was created last but moves ahead of A, so the two remaining images draw as 40, then 10.
  d->GetTransform()->SetAsFirstSibling();
  Build();
  EXPECT_THAT(QuadReds(), ::testing::ElementsAre(40, 10));
}

TEST_F(SceneDrawerTest, CanvasGroupsMultiplyAlphaDownTheTree) {
  SceneObject* root = MakeCanvas()->GetSceneObject();
  SceneObject* outer = MakeRect("Outer", root, 0, 0, 100, 100);
  outer->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
  SceneObject* inner = MakeRect("Inner", outer, 0, 0, 100, 100);
  // The nested groups multiply: 0.5 * 0.5 = 0.25, and 0.25 * 255 = 63.75 is packed as 64.
  inner->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
  MakeImage("Quarter", inner, 0, 0, 10, 10, whiteSprite, {1, 1, 1, 1});
  SceneObject* alone = MakeRect("Alone", outer, 0, 0, 100, 100);
  auto* ignoring = alone->AddComponent<CanvasGroup>();
  ignoring->SetAlpha(0.8f);
  // Without this, the outer group would halve the result to 0.2, packed as 51 and not 102.
  ignoring->SetIgnoreParentGroups(true);
  MakeImage("Eighty", alone, 0, 0, 10, 10, whiteSprite, {1, 1, 1, 0.5f});
  SceneObject* hidden = MakeRect("Hidden", root, 0, 0, 100, 100);
  hidden->AddComponent<CanvasGroup>()->SetAlpha(0.0f);
  MakeImage("Invisible", hidden, 0, 0, 10, 10, whiteSprite);

  Build();
  // Two quads of four vertices remain, so index 4 below is the first vertex of the second image.
  ASSERT_EQ(list.Vertices().size(), 8u) << "a fully transparent group draws nothing";
  EXPECT_EQ(list.Vertices()[0].color >> 24, 64u);
  EXPECT_EQ(list.Vertices()[4].color >> 24, 102u);  // 0.8 * 0.5, the outer group ignored
}

TEST_F(SceneDrawerTest, RectMasksClipTheirChildrenAndNest) {
  SceneObject* root = MakeCanvas()->GetSceneObject();
  Image* outer = MakeImage("Outer", root, 10, 10, 100, 50, whiteSprite);
  outer->GetSceneObject()->AddComponent<RectMask>();
  MakeImage("Child", outer->GetSceneObject(), -20, -20, 200, 200, whiteSprite);
  // Starts at 10 + 50 = 60 and would reach 160, but the outer mask ends at 110. The intersection
  // is 50 wide, given as x, y, width and height.
  SceneObject* inner = MakeRect("Inner", outer->GetSceneObject(), 50, 0, 100, 20);
  inner->AddComponent<RectMask>();
  MakeImage("Grandchild", inner, 0, 0, 10, 10, whiteSprite);
  // Lands at 510, 510, far outside the outer mask, so the intersection is empty.
  SceneObject* away = MakeRect("Away", outer->GetSceneObject(), 500, 500, 10, 10);
  away->AddComponent<RectMask>();
  MakeImage("NeverSeen", away, 0, 0, 10, 10, whiteSprite);

  Build();
  // The three images share a texture but differ in their clip, and a change of clip starts a new
  // batch.
  ASSERT_EQ(list.Batches().size(), 3u);
  EXPECT_FALSE(list.Batches()[0].clip.enabled) << "a mask does not clip its own graphic";
  EXPECT_TRUE(list.Batches()[1].clip.enabled);
  EXPECT_EQ(list.Batches()[1].clip.rect, glm::vec4(10, 10, 100, 50));
  EXPECT_EQ(list.Batches()[2].clip.rect, glm::vec4(60, 10, 50, 20));
  EXPECT_EQ(list.ElementCount(), 3u) << "a subtree clipped away entirely is skipped";
}

TEST_F(SceneDrawerTest, ACanvasDrawnOnItsOwnKeepsTheGroupsAndMasksAboveIt) {
  SceneObject* root = MakeCanvas()->GetSceneObject();
  SceneObject* group = MakeRect("Group", root, 10, 10, 50, 50);
  group->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
  group->AddComponent<RectMask>();
  SceneObject* popup = MakeRect("Popup", group, 0, 0, 200, 200);
  auto* canvas = popup->AddComponent<Canvas>();
  // Takes the popup out of its parent's place in the order. The group's alpha and mask must be
  // carried over even so: 0.5 gives 128, and the 200 wide image is clipped to 50.
  canvas->SetOverrideSorting(true);
  canvas->SetSortingOrder(3);
  MakeImage("Inside", popup, 0, 0, 200, 200, whiteSprite);
  Build();
  ASSERT_EQ(list.ElementCount(), 1u);
  EXPECT_EQ(list.Vertices()[0].color >> 24, 128u);
  ASSERT_TRUE(list.Batches()[0].clip.enabled);
  EXPECT_EQ(list.Batches()[0].clip.rect, glm::vec4(10, 10, 50, 50));
}

TEST_F(SceneDrawerTest, GlyphsAreRasterisedAtTheSizeTheyCoverOnTheTarget) {
  SceneObject* root = MakeCanvas()->GetSceneObject();
  auto* label = MakeRect("Label", root, 0, 0, 150, 40)->AddComponent<RichTextLabel>();
  label->SetFont(DejaVu());
  label->SetFontSize(20);
  label->SetText("H");
  // Built by hand and not through Build(), because the second picture needs another pixelScale.
  DrawFrameInfo info;
  info.screenSize = screen;
  drawer.Build(world, info, atlas, list);
  const float height = list.Vertices()[1].position.y - list.Vertices()[0].position.y;
  // Saves the glyph's vertical texture range by value, with the top edge in y and the bottom edge
  // in w, as the next build replaces the vertices. If the coordinate did not fall towards the top,
  // the range would be zero and the last check would fail.
  const glm::vec4 uv = list.Vertices()[1].uv.y < list.Vertices()[0].uv.y
                           ? glm::vec4(0, list.Vertices()[1].uv.y, 0, list.Vertices()[0].uv.y)
                           : glm::vec4(0);
  info.pixelScale = 2.0f;  // a picture twice the screen's size
  drawer.Build(world, info, atlas, list);
  EXPECT_EQ(atlas.RasterCount(), 2) << "a sharper copy for the larger picture";
  EXPECT_NEAR(list.Vertices()[1].position.y - list.Vertices()[0].position.y, height, 1.0f)
      << "the glyph covers the same part of the screen";
  // Multiplying by the page size turns texture coordinates into texels. At twice the scale the
  // glyph should span about twice as many, with two texels of slack for rounding to whole pixels.
  const float texels = (list.Vertices()[0].uv.y - list.Vertices()[1].uv.y) * GlyphAtlas::kPageSize;
  EXPECT_NEAR(texels, (uv.w - uv.y) * GlyphAtlas::kPageSize * 2.0f, 2.0f);
}

TEST_F(SceneDrawerTest, SlicedImagesKeepTheirBordersWhileTheCentreStretches) {
  SceneObject* root = MakeCanvas()->GetSceneObject();
  auto texture = QuadrantTexture("q", 40, 40);
  // 100 pixels per unit on a canvas of 100: a border of 10 pixels is 10 units.
  auto sprite = WholeSprite(texture, 100.0f, {10, 10, 10, 10});
  Image* image = MakeImage("Panel", root, 0, 0, 100, 60, sprite);
  image->SetType(ImageType::Sliced);
  Build();
  // Three by three pieces, counted from the bottom left, so piece 4 is the centre and 4 * 4 + 2 is
  // its top right vertex. That lies at 100 - 10 = 90 and 60 - 10 = 50. In the texture it is 30 /
  // 40 = 0.75 across and, counted from the top, 10 / 40 = 0.25 down.
  ASSERT_EQ(list.ElementCount(), 9u);
  const auto& v = list.Vertices();
  EXPECT_EQ(v[0].position, glm::vec3(0, 0, 0));
  EXPECT_EQ(v[2].position, glm::vec3(10, 10, 0)) << "bottom-left corner piece";
  EXPECT_EQ(v[4 * 4 + 2].position, glm::vec3(90, 50, 0)) << "centre piece";
  EXPECT_FLOAT_EQ(v[4 * 4 + 2].uv.x, 0.75f);
  EXPECT_FLOAT_EQ(v[4 * 4 + 2].uv.y, 0.25f) << "t runs from the texture's top row";

  // Borders wider than the rect shrink in proportion.
  image->GetRectTransform()->SetSizeDelta({10, 60});
  Build();
  EXPECT_EQ(list.Vertices()[2].position, glm::vec3(5, 10, 0));
}

TEST_F(SceneDrawerTest, FilledImagesCutTheTextureWithTheRect) {
  SceneObject* root = MakeCanvas()->GetSceneObject();
  Image* image = MakeImage("Bar", root, 0, 0, 100, 20, WholeSprite(QuadrantTexture("q", 8, 8)));
  image->SetType(ImageType::Filled);
  struct Case {
    FillMethod method;
    int origin;
    float amount;
    glm::vec3 topRight;
    glm::vec2 uvTopRight;
    glm::vec2 uvBottomLeft;
  };
  // Origin 0 fills from the left or the bottom, origin 1 from the right or the top. A quarter from
  // the right covers x from 75 to 100 and u from 0.75 to 1, so the picture is cut and not
  // squeezed. The lower half has t from 1 to 0.5, since t grows downwards.
  const Case cases[] = {
      {FillMethod::Horizontal, 0, 0.25f, {25, 20, 0}, {0.25f, 0.0f}, {0.0f, 1.0f}},
      {FillMethod::Horizontal, 1, 0.25f, {100, 20, 0}, {1.0f, 0.0f}, {0.75f, 1.0f}},
      {FillMethod::Vertical, 0, 0.5f, {100, 10, 0}, {1.0f, 0.5f}, {0.0f, 1.0f}},
      {FillMethod::Vertical, 1, 0.5f, {100, 20, 0}, {1.0f, 0.0f}, {0.0f, 0.5f}},
  };
  for (const Case& c : cases) {
    image->SetFillMethod(c.method);
    image->SetFillOrigin(c.origin);
    image->SetFillAmount(c.amount);
    Build();
    ASSERT_EQ(list.ElementCount(), 1u);
    const auto& v = list.Vertices();
    EXPECT_EQ(v[2].position, c.topRight);
    EXPECT_NEAR(v[2].uv.x, c.uvTopRight.x, 1e-5f);
    EXPECT_NEAR(v[2].uv.y, c.uvTopRight.y, 1e-5f);
    EXPECT_NEAR(v[0].uv.x, c.uvBottomLeft.x, 1e-5f);
    EXPECT_NEAR(v[0].uv.y, c.uvBottomLeft.y, 1e-5f);
  }
  // An empty fill must add no quad at all, not one of zero width.
  image->SetFillAmount(0.0f);
  Build();
  EXPECT_EQ(list.ElementCount(), 0u);
}

TEST_F(SceneDrawerTest, TiledImagesRepeatAtNativeSizeAndCutTheLastTiles) {
  SceneObject* root = MakeCanvas()->GetSceneObject();
  // 8 pixels at 100 per unit on a canvas of 100: tiles of 8 x 8.
  Image* image = MakeImage("Floor", root, 0, 0, 20, 8, WholeSprite(QuadrantTexture("q", 8, 8)));
  image->SetType(ImageType::Tiled);
  Build();
  // 20 / 8 = 2.5, so there are two whole tiles and one of 4 units, which ends at 20 and shows 4 /
  // 8 = 0.5 of the sprite's width.
  ASSERT_EQ(list.ElementCount(), 3u);
  const auto& v = list.Vertices();
  EXPECT_EQ(v[4 * 1 + 0].position, glm::vec3(8, 0, 0));
  EXPECT_EQ(v[4 * 2 + 2].position, glm::vec3(20, 8, 0));
  EXPECT_FLOAT_EQ(v[4 * 2 + 2].uv.x, 0.5f) << "the last tile shows half the sprite";
  image->GetRectTransform()->SetSizeDelta({8000, 8000});  // a million tiles: drawn stretched
  Build();
  EXPECT_EQ(list.ElementCount(), 1u);
}

TEST_F(SceneDrawerTest, RawImagesUseTheirUvRectAndDrawPlainWithoutATexture) {
  SceneObject* root = MakeCanvas()->GetSceneObject();
  auto* raw = MakeRect("Raw", root, 0, 0, 50, 50)->AddComponent<RawImage>();
  raw->SetColor({0, 1, 0, 1});
  Build();
  ASSERT_EQ(list.ElementCount(), 1u);
  // A slot of -1 marks a quad that samples no texture and shows its plain colour.
  EXPECT_EQ(list.Vertices()[0].slot, -1.0f);
  raw->SetTexture(QuadrantTexture("q", 8, 8));
  // The rect is x, y, width and height measured from the bottom. Its vertical range of 0.5 to 1
  // therefore becomes t from 0.5 at the lower edge to 0 at the upper one.
  raw->SetUvRect({0.5f, 0.5f, 0.5f, 0.5f});
  Build();
  EXPECT_EQ(list.Vertices()[0].uv, glm::vec2(0.5f, 0.5f));
  EXPECT_EQ(list.Vertices()[2].uv, glm::vec2(1.0f, 0.0f));
}

TEST_F(SceneDrawerTest, TextDrawsOneQuadPerInkedVisibleCharacterFromTheAtlas) {
  SceneObject* root = MakeCanvas()->GetSceneObject();
  auto* label = MakeRect("Label", root, 0, 0, 150, 40)->AddComponent<RichTextLabel>();
  label->SetFont(DejaVu());
  label->SetFontSize(20);
  label->SetText("Hi <b>there</b> <color=#FF0000>you</color>");
  Build();
  // Two, five and three letters make 10; the markup tags do not count as characters to draw.
  EXPECT_EQ(list.ElementCount(), 10u) << "spaces have no ink";
  ASSERT_EQ(list.Batches().size(), 1u);
  EXPECT_TRUE(list.Batches()[0].textures[0].IsGlyphPage());
  // The last vertex belongs to the word in red. Masking off the alpha leaves red in the lowest
  // byte, so the markup's FF0000 reads as 0000ff here.
  EXPECT_EQ(list.Vertices().back().color & 0xffffffu, 0x0000ffu) << "colour markup reaches the vertices";
  const int rasterised = atlas.RasterCount();
  Build();
  EXPECT_EQ(atlas.RasterCount(), rasterised) << "glyphs are rasterised once";

  label->SetMaxVisibleCharacters(2);
  Build();
  EXPECT_EQ(list.ElementCount(), 2u);
}

TEST_F(SceneDrawerTest, MaterialPropertiesBecomeEffects) {
  auto mask = SolidTexture("mask", 2, 2, {1, 1, 1, 1});
  struct Case {
    const char* what;
    std::function<void(Material&)> set;
    DrawEffect expected;
  };
  // These start from the default effect and change just the fields a case should set, so the
  // comparison also catches a property that alters something else.
  DrawEffect gray, fill, circle, rect, masked;
  gray.grayScale = true;
  fill.fill = 0.25f;
  circle.hole = HoleShape::Circle;
  circle.holeCenter = {3, 4};
  circle.holeSize = {5, 0};
  rect.hole = HoleShape::Rect;
  rect.holeCenter = {3, 4};
  rect.holeSize = {6, 7};
  // The effect holds a plain pointer, so the shared pointer in this test has to keep the texture
  // alive through the comparisons.
  masked.alphaMask = mask.get();
  // Switching grey scale off and filling beyond the full amount must both give the default effect.
  // A slider alone makes a circle with its radius in the first size component; adding the X and Y
  // sliders makes a rect, and the 5 no longer shows in the result.
  const Case cases[] = {
      {"grey scale", [](Material& m) { m.SetInt("_IsGrayScale", 1); }, gray},
      {"grey scale off", [](Material& m) { m.SetInt("_IsGrayScale", 0); }, DrawEffect{}},
      {"fill", [](Material& m) { m.SetFloat("_Fullnes", 0.25f); }, fill},
      {"fill clamped", [](Material& m) { m.SetFloat("_Fullnes", 7.0f); }, DrawEffect{}},
      {"circle hole",
       [](Material& m) {
         m.SetVector("_Center", {3, 4, 0, 0});
         m.SetFloat("_Slider", 5);
       },
       circle},
      {"rect hole",
       [](Material& m) {
         m.SetVector("_Center", {3, 4, 0, 0});
         m.SetFloat("_Slider", 5);
         m.SetFloat("_SliderX", 6);
         m.SetFloat("_SliderY", 7);
       },
       rect},
      {"scratch mask", [&](Material& m) { m.SetTexture("_AlphaTex", mask); }, masked},
  };
  for (const Case& c : cases) {
    // A new material for each case keeps properties from carrying over. The shader name stays the
    // same, so the differences come from the properties alone.
    Material material("m", "UI/Default");
    c.set(material);
    EXPECT_EQ(EffectForMaterial(&material), c.expected) << c.what;
  }
  EXPECT_EQ(EffectForMaterial(nullptr), DrawEffect{});
}

// Adds cameras and sprites to the fixture. A sprite has two unrelated layers: the named sorting
// layer decides when it draws, and the numbered object layer decides which cameras see it.
class WorldDrawerTest : public SceneDrawerTest {
 protected:
  // Sorting layers are shared by the whole process, so a layer added in one test would change the
  // order in the next. They are reset before and after, which also protects tests outside this
  // fixture.
  void SetUp() override { SortingLayers::ResetForTests(); }
  void TearDown() override { SortingLayers::ResetForTests(); }
  Camera* MakeCamera(float depth, float z = -10.0f) {
    SceneObject* object = world.CreateObject("Camera");
    object->GetTransform()->SetPosition({0, 0, z});
    auto* camera = object->AddComponent<Camera>();
    camera->SetDepth(depth);
    return camera;
  }
  SpriteRenderer* MakeSprite(const char* name, int red, const char* layer, int order, int objectLayer = 0) {
    SceneObject* object = world.CreateObject(name);
    object->SetLayer(objectLayer);
    auto* renderer = object->AddComponent<SpriteRenderer>();
    renderer->SetSprite(whiteSprite);
    renderer->SetColor(Red(red));
    renderer->SetSortingLayerName(layer);
    renderer->SetSortingOrder(order);
    return renderer;
  }
};

TEST_F(WorldDrawerTest, WorldRenderersSortByLayerThenOrderThenDistance) {
  SortingLayers::Add("Front");
  MakeCamera(0)->SetBackgroundColor({0, 0, 1, 1});
  MakeSprite("FrontLow", 50, "Front", -5);
  MakeSprite("DefaultHigh", 30, "Default", 9);
  MakeSprite("DefaultLow", 20, "Default", 1);
  // Shares layer and order with two other sprites, so distance decides. From the camera at z =
  // -10, the sprites at 5, 0 and -5 are 15, 10 and 5 units away and draw farthest first: 15, 20,
  // 10.
  SpriteRenderer* near = MakeSprite("DefaultLowNear", 10, "Default", 1);
  near->GetTransform()->SetPosition({0, 0, -5});
  SpriteRenderer* far = MakeSprite("DefaultLowFar", 15, "Default", 1);
  far->GetTransform()->SetPosition({0, 0, 5});
  Build();
  // The sorting layer outranks the order: 50 comes last although its order of -5 is the lowest.
  EXPECT_THAT(QuadReds(), ::testing::ElementsAre(15, 20, 10, 30, 50));
  ASSERT_GE(list.Passes().size(), 2u);
  ASSERT_TRUE(list.Passes()[0].clear.has_value());
  EXPECT_EQ(*list.Passes()[0].clear, (Color{0, 0, 1, 1}));
}

TEST_F(WorldDrawerTest, CamerasDrawInDepthOrderOnlyTheLayersTheyCull) {
  Camera* ui = MakeCamera(1);
  // Bit 5 selects object layer 5. This camera is created first but has the greater depth, so it
  // must draw second.
  ui->SetCullingMask(1u << 5);
  MakeCamera(0);
  MakeSprite("World", 10, "Default", 0, 0);
  MakeSprite("UiLayer", 20, "Default", 0, 5);
  Build();
  // Camera 0 sees both; camera 1 only the one on layer 5.
  EXPECT_THAT(QuadReds(), ::testing::ElementsAre(10, 20, 20));
  int clears = 0;
  for (const DrawPass& pass : list.Passes()) clears += pass.clear.has_value() ? 1 : 0;
  EXPECT_EQ(clears, 1) << "only the deepest camera clears";
}

TEST_F(WorldDrawerTest, WorldTextSortsWithTheSpritesAndIsRasterisedForTheCamera) {
  Camera* camera = MakeCamera(0);
  camera->SetOrthographicSize(6.0f);  // 120 screen pixels over 12 units: 10 per unit
  MakeSprite("Below", 10, "Default", 0);
  MakeSprite("Above", 30, "Default", 2);
  auto* label = world.CreateObject("Name")->AddComponent<WorldTextLabel>();
  label->SetFont(DejaVu());
  label->SetFontSize(2.0f);  // two units: 20 screen pixels
  label->SetColor({1, 0, 0, 1});
  label->SetText("Hi");
  label->SetSortingOrder(1);
  Build();
  // The two glyphs appear as 255 between the sprites, because the label's order of 1 lies between
  // 0 and 2.
  EXPECT_THAT(QuadReds(), ::testing::ElementsAre(10, 255, 255, 30));
  const auto& v = list.Vertices();
  // Quad 0 is the sprite below the text, so the first glyph starts at vertex 4. Its height in
  // units times 10 pixels per unit should match the texels it uses.
  const float height = v[4 + 1].position.y - v[4].position.y;  // the 'H', in world units
  const float texels = (v[4].uv.y - v[4 + 1].uv.y) * GlyphAtlas::kPageSize;
  EXPECT_NEAR(texels, height * 10.0f, 1.5f) << "one texel per screen pixel";
}

TEST_F(WorldDrawerTest, LinesBecomeStripsWithTheirWidthAndGradient) {
  MakeCamera(0);
  auto* line = world.CreateObject("Line")->AddComponent<LineRenderer>();
  const glm::vec3 points[] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}};
  line->SetPositions(points);
  line->SetStartWidth(1.0f);
  line->SetEndWidth(0.0f);
  line->SetColors({1, 0, 0, 1}, {0, 0, 1, 1});
  Build();
  ASSERT_EQ(list.ElementCount(), 2u);
  const auto& v = list.Vertices();
  // Two vertices for each of the three points, joined into one strip, while the element count is
  // that of the two segments.
  ASSERT_EQ(v.size(), 6u);
  EXPECT_NEAR(glm::distance(v[0].position, v[1].position), 1.0f, 1e-5f);
  // The corner is 2 units along a line of 4, so the width is halfway from 1 to 0. The distance
  // across the bend is 0.5 as well, with no widening at the corner.
  EXPECT_NEAR(glm::distance(v[2].position, v[3].position), 0.5f, 1e-5f) << "half way along: half the width";
  EXPECT_NEAR(glm::distance(v[4].position, v[5].position), 0.0f, 1e-5f);
  EXPECT_EQ(v[0].color, PackColor({1, 0, 0, 1}));
  EXPECT_EQ(v[5].color, PackColor({0, 0, 1, 1}));
}

}  // namespace
}  // namespace engine::test
