// The game's buttons through the event system: feedback looks and fades,
// auto-repeat timing, which buttons click, and drags passing through.
#include <gtest/gtest.h>

#include "engine/ui/scroll_rect.h"
#include "game/ui/widgets/buttons.h"
#include "tests/game/ui/widgets/widgets_fixture.h"

namespace Brackenly::UI::test {
namespace {

using engine::PointerButton;
// The pointer id comes before the button in the event calls, so tests that use the right button
// must pass it explicitly.
constexpr int kMouse = -1;

class ButtonsTest : public WidgetsTest {};

// Reads the CanvasGroup on the component's own object, so it may only be used on widgets that have
// one.
float Alpha(engine::Component* c) { return c->GetSceneObject()->GetComponent<engine::CanvasGroup>()->Alpha(); }
glm::vec3 Scale(engine::Component* c) { return c->GetSceneObject()->GetTransform()->LocalScale(); }

TEST_F(ButtonsTest, CommonButtonLooksFollowHoverPressAndRelease) {
  auto* button = ImageAt("Ok", 100, 100, 200, 80)->AddComponent<CommonButton>();
  int clicks = 0, hovers = 0;
  button->OnClick().AddListener([&] { ++clicks; });
  button->OnHover().AddListener([&] { ++hovers; });
  ASSERT_NE(button->GetCanvasGroup(), nullptr);  // added when created

  events->PointerMove({150, 120}, kMouse);
  EXPECT_EQ(hovers, 1);
  world.Step(0.1);  // half the fade
  // The fade is linear and lasts 0.2 s. After 0.1 s, alpha has gone halfway from 1 to 0.9 and the
  // scale halfway from 1 to 1.08.
  EXPECT_NEAR(Alpha(button), 0.95f, 1e-4);
  EXPECT_NEAR(Scale(button).x, 1.04f, 1e-4);
  // The total is now 0.3 s, longer than the fade, so this also shows that the values stop at their
  // targets.
  RunFor(0.2);
  EXPECT_FLOAT_EQ(Alpha(button), CommonButton::OnHoverAlpha);
  EXPECT_FLOAT_EQ(Scale(button).x, 1.08f);

  // Press and release change the look immediately; no frame is stepped between the events and the
  // checks. Release returns to the hover look, not the normal one, because the pointer is still
  // over the button.
  events->PointerDown({150, 120}, kMouse);
  EXPECT_FLOAT_EQ(Alpha(button), CommonButton::OnClickAlpha);
  EXPECT_FLOAT_EQ(Scale(button).y, 0.98f);
  events->PointerUp({150, 120}, kMouse);
  EXPECT_FLOAT_EQ(Alpha(button), CommonButton::OnHoverAlpha);
  EXPECT_FLOAT_EQ(Scale(button).y, 1.08f);
  EXPECT_EQ(clicks, 1);

  events->PointerMove({500, 500}, kMouse);  // exit fades back
  RunFor(0.3);
  EXPECT_FLOAT_EQ(Alpha(button), 1.0f);
  EXPECT_FLOAT_EQ(Scale(button).z, 1.0f);
}

TEST_F(ButtonsTest, DisablingMidFadeRestoresTheNormalLook) {
  auto* button = ImageAt("Ok", 100, 100, 200, 80)->AddComponent<CommonButton>();
  events->PointerMove({150, 120}, kMouse);
  world.Step(0.1);
  // The fade is halfway when the button is disabled. Running 0.3 s more would finish it at the
  // hover look if it were still active.
  button->SetEnabled(false);
  RunFor(0.3);  // no fade keeps running
  EXPECT_FLOAT_EQ(Alpha(button), 1.0f);
  EXPECT_EQ(Scale(button), glm::vec3(1.0f));
}

TEST_F(ButtonsTest, WhichButtonsClick) {
  auto* common = ImageAt("Common", 0, 0, 100, 100)->AddComponent<CommonButton>();
  auto* dragAndClick = ImageAt("DragAndClick", 200, 0, 100, 100)->AddComponent<DragAndOnClickButton>();
  int commonClicks = 0, dragClicks = 0;
  common->OnClick().AddListener([&] { ++commonClicks; });
  dragAndClick->OnClick().AddListener([&] { ++dragClicks; });

  // Right-button press and release: CommonButton clicks without press feedback.
  events->PointerDown({50, 50}, kMouse, PointerButton::Right);
  EXPECT_FLOAT_EQ(Alpha(common), 1.0f);  // no press look for a secondary button
  events->PointerUp({50, 50}, kMouse, PointerButton::Right);
  EXPECT_EQ(commonClicks, 1);
  events->PointerDown({250, 50}, kMouse, PointerButton::Right);
  events->PointerUp({250, 50}, kMouse, PointerButton::Right);
  EXPECT_EQ(dragClicks, 0);
  events->PointerDown({250, 50}, kMouse);
  EXPECT_FLOAT_EQ(Alpha(dragAndClick), 1.0f);  // no press feedback
  events->PointerUp({250, 50}, kMouse);
  EXPECT_EQ(dragClicks, 1);
}

TEST_F(ButtonsTest, DragAndOnClickButtonLeavesDragsToTheScrollViewBehind) {
  engine::SceneObject* view = ImageAt("View", 0, 0, 400, 400);
  auto* scroll = view->AddComponent<engine::ScrollRect>();
  scroll->SetContentHeight(2000);
  // The button is a child of the view, so a drag that starts on it can travel up to the
  // ScrollRect. Two moves are sent so that the drag has begun and then has a distance to scroll.
  auto* button = ImageAt("Row", 0, 0, 400, 100, view)->AddComponent<DragAndOnClickButton>();
  int clicks = 0;
  button->OnClick().AddListener([&] { ++clicks; });
  events->PointerDown({100, 50});
  events->PointerMove({100, 100});
  events->PointerMove({100, 150});
  EXPECT_TRUE(scroll->IsDragging());
  events->PointerUp({100, 150});
  EXPECT_GT(scroll->Offset(), 0.0f);
  // A press that turned into a drag must not also count as a click on release.
  EXPECT_EQ(clicks, 0);
}

TEST_F(ButtonsTest, LongPressRepeatsEveryIntervalWhileThePrimaryButtonIsHeld) {
  auto* button = ImageAt("Plus", 0, 0, 100, 100)->AddComponent<LongPressButton>();
  std::vector<double> at;
  button->OnClick().AddListener([&] { at.push_back(world.GetTime().GameTime()); });
  const double dt = 0.125;  // exact in binary: no rounding decides a frame
  world.Step(dt);
  events->PointerDown({50, 50}, kMouse);
  EXPECT_FLOAT_EQ(Alpha(button), LongPressButton::OnClickAlpha);
  // Leaving the button keeps the repetition; a secondary button's release does nothing.
  events->PointerMove({500, 500}, kMouse);
  // The right button shares the pointer id with the held primary button, so the widget has to tell
  // them apart by button to stay pressed.
  events->PointerDown({500, 500}, kMouse, PointerButton::Right);
  events->PointerUp({500, 500}, kMouse, PointerButton::Right);
  EXPECT_TRUE(button->IsPressed());
  RunFor(3.5, dt);
  events->PointerUp({500, 500}, kMouse);
  RunFor(2.0, dt);
  // At the press, then at the first frame past each interval.
  EXPECT_EQ(at, (std::vector<double>{0.125, 1.25, 2.375, 3.5}));
  EXPECT_FALSE(button->IsPressed());
}

TEST_F(ButtonsTest, DisablingALongPressButtonStopsTheRepeat) {
  auto* button = ImageAt("Plus", 0, 0, 100, 100)->AddComponent<LongPressButton>();
  int clicks = 0;
  button->OnClick().AddListener([&] { ++clicks; });
  events->PointerDown({50, 50});
  // The pointer is never released here, so disabling alone must end the press. Each 3 s run is
  // long enough for repeats, yet only the click from the press counts, even after the button is
  // enabled again.
  button->SetEnabled(false);
  EXPECT_FLOAT_EQ(Alpha(button), 1.0f);
  RunFor(3.0, 0.1);
  button->SetEnabled(true);
  RunFor(3.0, 0.1);
  EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonsTest, CustomOnHoverUIReportsEveryEnter) {
  auto* hover = ImageAt("Tip", 0, 0, 100, 100)->AddComponent<CustomOnHoverUI>();
  int hovers = 0;
  hover->OnHover().AddListener([&] { ++hovers; });
  events->PointerMove({50, 50}, kMouse);
  // Leaving the 100-unit-wide image makes the next move a new enter, which gives the second
  // report.
  events->PointerMove({500, 50}, kMouse);
  events->PointerMove({50, 50}, kMouse);
  EXPECT_EQ(hovers, 2);
}

}  // namespace
}  // namespace Brackenly::UI::test
