// The tutorial mask's shader state as the hole opens, and the scratch
// card's CPU mask checked pixel by pixel after scripted touch strokes.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/camera/camera.h"
#include "engine/input/input_system.h"
#include "engine/ui/raw_image.h"
#include "game/ui/widgets/novice_guide_ui_effect.h"
#include "game/ui/widgets/scratch_image.h"
#include "tests/game/ui/widgets/widgets_fixture.h"

namespace Brackenly::UI::test {
namespace {

// The guide is created in the constructor body, after the base fixture has been constructed. Prop
// reads the hole's size from the guide's material, the values its shader receives.
class GuideTest : public WidgetsTest {
 protected:
  GuideTest() { guide = ImageAt("Overlay", 0, 0, 800, 600)->AddComponent<NoviceGuideUIEffect>(); }
  float Prop(const char* name) { return guide->GetMaterial()->GetFloat(name); }
  NoviceGuideUIEffect* guide;
};

TEST_F(GuideTest, AnAnimatedCircleOpensLinearlyAndReportsOnce) {
  ASSERT_NE(guide->GetMaterial(), nullptr);  // an image without a material gets the mask's
  EXPECT_EQ(guide->GetMaterial()->Shader(), NoviceGuideUIEffect::kShader);
  int done = 0;
  // The radius grows from 0 to 80 over 0.5 s, so it is 40 after 0.25 s. The callback fires on the
  // frame that reaches 80 and, as the extra second shows, not again.
  guide->PlayGuide(true, 1, 120, 340, 0.5f, 80, 0, 0, [&] { ++done; }, nullptr);
  EXPECT_EQ(guide->GetMaterial()->GetVector("_Center"), glm::vec4(120, 340, 0, 0));
  EXPECT_EQ(Prop("_Slider"), 0.0f);
  RunFor(0.25, 0.125);
  EXPECT_FLOAT_EQ(Prop("_Slider"), 40.0f);
  EXPECT_EQ(done, 0);
  RunFor(0.25, 0.125);
  EXPECT_FLOAT_EQ(Prop("_Slider"), 80.0f);
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(guide->IsScaling());
  RunFor(1.0, 0.125);
  EXPECT_EQ(done, 1);
  guide->ResetPanelData();
  EXPECT_EQ(Prop("_Slider"), 0.0f);
}

TEST_F(GuideTest, RectanglesAndImmediateHoles) {
  guide->SetGuideShape(GuideShape::Rect);
  int done = 0;
  // Without animation, the full size is set and the callback runs inside PlayGuide, before any
  // frame.
  guide->PlayGuide(false, 2, 10, 20, 0.5f, 0, 300, 120, [&] { ++done; }, nullptr);
  EXPECT_EQ(done, 1);  // at once
  EXPECT_FLOAT_EQ(Prop("_SliderX"), 300.0f);
  EXPECT_FLOAT_EQ(Prop("_SliderY"), 120.0f);
  guide->PlayGuide(true, 2, 10, 20, 1.0f, 0, 200, 100, [&] { ++done; }, nullptr);
  EXPECT_EQ(Prop("_SliderX"), 0.0f);
  RunFor(0.5, 0.125);
  EXPECT_FLOAT_EQ(Prop("_SliderX"), 100.0f);
  EXPECT_FLOAT_EQ(Prop("_SliderY"), 50.0f);
  RunFor(0.5, 0.125);
  EXPECT_EQ(done, 2);
  // Another shape number only switches the animation flag: the hole
  // animates again with the last duration (1 s).
  guide->PlayGuide(true, 7, 0, 0, 0.0f, 0, 0, 0, [&] { ++done; }, nullptr);
  EXPECT_TRUE(guide->IsScaling());
  // Seven frames of 0.125 s reach 0.875 s, just short of the kept 1 s duration; the eighth
  // completes it. The zero duration passed in this call is not used.
  RunFor(0.875, 0.125);
  EXPECT_EQ(done, 2);
  world.Step(0.125);
  EXPECT_FALSE(guide->IsScaling());
  EXPECT_EQ(done, 3);
  // A zero duration opens in one frame.
  guide->PlayGuide(true, 2, 0, 0, 0.0f, 0, 50, 50, [&] { ++done; }, nullptr);
  // Even a zero duration needs a frame: the hole opens and reports in this step, not inside
  // PlayGuide.
  world.Step(0.125);
  EXPECT_FLOAT_EQ(Prop("_SliderX"), 50.0f);
  EXPECT_EQ(done, 4);
  guide->ResetPanelData();
  EXPECT_EQ(Prop("_SliderX"), 0.0f);
  EXPECT_FALSE(guide->IsOver());
}

TEST_F(GuideTest, DisablingDropsTheCallbacks) {
  int done = 0;
  guide->PlayGuide(true, 1, 0, 0, 0.5f, 50, 0, 0, [&] { ++done; }, nullptr);
  guide->SetEnabled(false);
  // Enabling the guide again does not bring back the callback that disabling dropped.
  guide->SetEnabled(true);
  RunFor(1.0, 0.125);
  EXPECT_EQ(done, 0);
}

// The scratch card: a 200x100 area at the screen point (100, 100), so its
// mask is 80x40 pixels of 2.5 units each.
class ScratchTest : public WidgetsTest {
 protected:
  ScratchTest() {
    // The input system is global, so touches left by one test would reach the next. It is
    // therefore reset both before and after each test.
    engine::ResetInputDevicesForTests();
    camera = world.CreateObject("UICamera")->AddComponent<engine::Camera>();
  }
  ~ScratchTest() override { engine::ResetInputDevicesForTests(); }

  // The references must be set before Init, which sizes the mask and hands it to the cover.
  // ResetMask then empties it, and input is opened last. The card holds only weak references, so
  // the objects stay owned by the world.
  ScratchImage* MakeCard(float width, float height) {
    engine::SceneObject* area = MakeRect("Card", canvas->GetSceneObject(), 100, 100, width, height);
    engine::SceneObject* cover = MakeRect("Cover", area, 0, 0, width, height);
    auto* raw = cover->AddComponent<engine::RawImage>();
    follower = MakeRect("Finger", area, 0, 0, 10, 10)->GetRectTransform();
    auto* card = area->AddComponent<ScratchImage>();
    card->maskRawImage = engine::WeakFrom(raw);
    card->uiCamera = engine::WeakFrom(camera);
    card->_interactiveImage = engine::WeakFrom(follower);
    card->Init();
    card->ResetMask();
    card->SetOpenInput(true);
    return card;
  }
  // One frame with a touch change of finger 0 at the card's local point.
  void Frame(const char* what, glm::vec2 local) {
    engine::InputSystem& input = engine::GetInputSystem();
    m_Time += 0.02;
    input.BeginFrame(m_Time);
    glm::vec2 screen = local + glm::vec2(100, 100);
    if (std::string(what) == "down") input.TouchDown(0, screen);
    if (std::string(what) == "move") input.TouchMove(0, screen);
    if (std::string(what) == "up") input.TouchUp(0, screen);
    world.Step(0.02);
  }
  // Every mask pixel is `inside(x, y) ? on : 0`.
  void ExpectMask(const ScratchImage& card, const std::function<bool(int, int)>& inside, int on = 255) {
    const ScratchMaskTexture& mask = *card.Mask();
    int wrong = 0;
    for (int y = 0; y < mask.Height(); ++y) {
      for (int x = 0; x < mask.Width(); ++x) {
        int expected = inside(x, y) ? on : 0;
        if (mask.Value(x, y) != expected && ++wrong <= 5) {
          ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << int(mask.Value(x, y)) << ", expected "
                        << expected;
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }

  engine::Camera* camera;
  engine::RectTransform* follower = nullptr;
  double m_Time = 0;
};

TEST_F(ScratchTest, InitSizesTheMaskAndHandsItToTheCover) {
  ScratchImage* card = MakeCard(200, 100);
  ASSERT_NE(card->Mask(), nullptr);
  EXPECT_EQ(card->Mask()->Width(), 80);
  EXPECT_EQ(card->Mask()->Height(), 40);
  auto cover = card->maskRawImage.lock();
  EXPECT_EQ(cover->GetMaterial()->GetTexture("_AlphaTex"), card->Mask());
  ExpectMask(*card, [](int, int) { return false; });
}

TEST_F(ScratchTest, ATapPaintsOneStampCentredOnTheTouch) {
  ScratchImage* card = MakeCard(200, 100);
  Frame("down", {100, 50});
  // The follower's position is measured from the card's centre: (100, 50) minus half of 200x100 is
  // (0, 0).
  EXPECT_EQ(follower->AnchoredPosition(), glm::vec2(0, 0));  // point - half the card
  Frame("up", {100, 50});
  EXPECT_EQ(card->LastDrawBatches(), (std::vector<int>{1}));
  // The stamp covers units [75, 125) x [25, 75): pixels 30..49 x 10..29.
  ExpectMask(*card, [](int x, int y) { return x >= 30 && x <= 49 && y >= 10 && y <= 29; });
  // The RGBA copy a renderer samples is the same mask, top row first.
  EXPECT_EQ(card->Mask()->GetPixel(30, 40 - 1 - 10).a, 1.0f);
  EXPECT_EQ(card->Mask()->GetPixel(29, 40 - 1 - 10).a, 0.0f);
  EXPECT_FALSE(follower->GetSceneObject()->ActiveSelf());  // hidden on release
}

TEST_F(ScratchTest, AStrokeOfTwelveUnitsPaintsStampsAtZeroFiveAndTen) {
  ScratchImage* card = MakeCard(200, 100);
  Frame("down", {50, 50});
  Frame("move", {51, 50});  // under the move threshold: nothing yet
  EXPECT_TRUE(card->LastDrawBatches().empty());
  // The stroke is measured from the last painted point, 50, and not from the ignored move to 51.
  // Stamps are 5 units apart, so 12 units give three, and the last 2 units stay unpainted.
  Frame("move", {62, 50});
  EXPECT_EQ(card->LastDrawBatches(), (std::vector<int>{3}));
  // Stamps centred at 50, 55 and 60: units [25, 85) x [25, 75).
  ExpectMask(*card, [](int x, int y) { return x >= 10 && x <= 33 && y >= 10 && y <= 29; });
  Frame("hold", {62, 50});  // held still: nothing new
  EXPECT_EQ(card->LastDrawBatches(), (std::vector<int>{3}));
}

TEST_F(ScratchTest, ALongSegmentIsDrawnInBatchesOfAHundred) {
  ScratchImage* card = MakeCard(700, 100);  // mask 280x40
  Frame("down", {50, 50});
  Frame("move", {650, 50});
  // A segment of 600 units with a stamp every 5 gives 600 / 5 + 1 = 121 stamps, split into 100 and
  // 21.
  EXPECT_EQ(card->LastDrawBatches(), (std::vector<int>{100, 21}));
  ExpectMask(*card, [](int x, int y) { return x >= 10 && x <= 269 && y >= 10 && y <= 29; });
  // The painted columns 10 to 269 make 260, times 20 rows: 5200 of 11200 pixels, or about 0.46.
  EXPECT_NEAR(card->ScratchedRatio(), 260.0f * 20 / (280 * 40), 1e-6);
  card->ResetMask();
  ExpectMask(*card, [](int, int) { return false; });
  EXPECT_EQ(card->ScratchedRatio(), 0.0f);
}

TEST_F(ScratchTest, BrushAlphaBlendsOverWhatIsThere) {
  ScratchImage* card = MakeCard(200, 100);
  card->brushAlpha = 0.5f;
  Frame("down", {100, 50});
  Frame("up", {100, 50});
  auto stamp = [](int x, int y) { return x >= 30 && x <= 49 && y >= 10 && y <= 29; };
  // Half of 255 is 127.5, stored as 128. The second tap blends from that stored value: 128 + (255
  // - 128) * 0.5 = 191.5, stored as 192.
  ExpectMask(*card, stamp, 128);
  Frame("down", {100, 50});
  Frame("up", {100, 50});
  ExpectMask(*card, stamp, 192);
}

TEST_F(ScratchTest, TouchesOutsideClosedInputAndClearedCardsPaintNothing) {
  ScratchImage* card = MakeCard(200, 100);
  // A position that no touch here would produce, so any movement of the follower would show.
  follower->SetAnchoredPosition({7, 7});
  Frame("down", {-20, 50});  // left of the card
  Frame("up", {-20, 50});
  EXPECT_EQ(follower->AnchoredPosition(), glm::vec2(7, 7));  // the follower stays
  card->SetOpenInput(false);
  Frame("down", {100, 50});
  Frame("up", {100, 50});
  ExpectMask(*card, [](int, int) { return false; });
  card->ClearUserData();
  EXPECT_EQ(card->Mask(), nullptr);
  // Called without an argument, SetOpenInput only reads the flag.
  EXPECT_FALSE(card->SetOpenInput());
  card->SetOpenInput(true);
  Frame("down", {100, 50});  // no mask: nothing, and no crash
  Frame("up", {100, 50});
  card->Init();  // usable again
  card->ResetMask();
  Frame("down", {100, 50});
  Frame("up", {100, 50});
  // Pixel (40, 20) lies inside the stamp's 30..49 by 10..29, so it shows that a card works again
  // after Init and ResetMask.
  EXPECT_EQ(card->Mask()->Value(40, 20), 255);
}

TEST_F(ScratchTest, WithoutAUICameraNoInputIsRead) {
  ScratchImage* card = MakeCard(200, 100);
  // The card's weak reference expires with the camera, so it must cope with losing it after Init.
  // The fixture's own pointer is invalid from here on.
  world.DestroyImmediate(camera->GetSceneObject());
  Frame("down", {100, 50});
  Frame("up", {100, 50});
  ExpectMask(*card, [](int, int) { return false; });
}

}  // namespace
}  // namespace Brackenly::UI::test
