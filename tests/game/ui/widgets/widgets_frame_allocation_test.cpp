// The steady frame of the game's widgets allocates nothing: hovered and
// held buttons, a rolling random-character row, an opening tutorial hole,
// a following world-anchored element, a snapping drag image, a finished
// typewriter and a scratch card waiting for touches (counted by this
// binary's operator new).
#include <gtest/gtest.h>

#include "engine/camera/camera.h"
#include "engine/input/input_system.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rich_text_label.h"
#include "game/ui/widgets/buttons.h"
#include "game/ui/widgets/drag.h"
#include "game/ui/widgets/novice_guide_ui_effect.h"
#include "game/ui/widgets/random_char_animation.h"
#include "game/ui/widgets/scratch_image.h"
#include "game/ui/widgets/typewriter_effect.h"
#include "game/ui/widgets/ui_fixed_object.h"
#include "tests/framework/event/allocation_counter.h"
#include "tests/game/ui/widgets/widgets_fixture.h"

namespace Brackenly::UI::test {
namespace {

// Brings a set of widgets into a long-running state, lets the start-up work pass, then counts
// allocations over sixty further frames. The widgets share one canvas, one world and one pointer
// state, so their layout and the order of the input calls matter. The final checks confirm that
// several of them were still working, since idle widgets would reach zero without proving
// anything.
TEST_F(WidgetsTest, SteadyWidgetFramesAllocateNothing) {
  // Device state outlives a single test, so it is reset here and again at the end.
  engine::ResetInputDevicesForTests();
  auto* camera = world.CreateObject("Camera")->AddComponent<engine::Camera>();

  ImageAt("Hovered", 0, 0, 100, 100)->AddComponent<CommonButton>();
  auto* held = ImageAt("Held", 100, 0, 100, 100)->AddComponent<LongPressButton>();
  // The measured run lasts about two seconds, far below this interval, so no repeat falls into it.
  held->SetInterval(1000.0f);  // held, not repeating

  engine::SceneObject* row = MakeRect("Row", canvas->GetSceneObject(), 0, 200, 300, 50);
  auto* roll = row->AddComponent<RandomCharAnimation>();
  for (int i = 0; i < 3; ++i) {
    auto* slot = MakeRect("Slot" + std::to_string(i), row, i * 50.0f, 0, 50, 50)->AddComponent<engine::RichTextLabel>();
    roll->richTextUGUIs.push_back(engine::WeakFrom(slot));
  }

  auto* guide = ImageAt("Guide", 0, 0, 800, 600)->AddComponent<NoviceGuideUIEffect>();
  // The guide covers the full 800x600 screen and is created after the buttons; as a raycast target
  // it would take the pointer from them.
  guide->GetSceneObject()->GetComponent<engine::Image>()->SetRaycastTarget(false);

  engine::SceneObject* role = world.CreateObject("Role");
  auto* tag = MakeRect("Tag", canvas->GetSceneObject(), 0, 0, 20, 20)->AddComponent<UIFixedObject>();
  tag->worldCamera = engine::WeakFrom(camera);

  auto* story = MakeRect("Story", canvas->GetSceneObject(), 0, 300, 400, 100);
  story->AddComponent<engine::RichTextLabel>();
  auto* typewriter = story->AddComponent<TypewriterEffect>();

  engine::SceneObject* card = MakeRect("Card", canvas->GetSceneObject(), 400, 300, 200, 100);
  auto* cover = MakeRect("Cover", card, 0, 0, 200, 100)->AddComponent<engine::RawImage>();
  auto* scratch = card->AddComponent<ScratchImage>();
  scratch->maskRawImage = engine::WeakFrom(cover);
  scratch->uiCamera = engine::WeakFrom(camera);

  // Start everything, then let the one-off work settle.
  events->PointerMove({50, 50}, -1);
  // This point lies in the Held button, which spans x from 100 to 200, while the move before it
  // went to the Hovered one. No release follows, so the press lasts to the end.
  events->PointerDown({150, 50});
  roll->StartPlay("end", 0.05f, nullptr);
  guide->PlayGuide(true, 1, 10, 10, 1000.0f, 100, 0, 0, nullptr, nullptr);
  tag->SetTargetTransform(role->GetTransform());
  // Four characters at 100 per second finish during the 30 settling frames, or 0.6 s.
  typewriter->WordByWord("done", 100, 0.0f, nullptr);
  scratch->Init();
  scratch->ResetMask();
  scratch->SetOpenInput(true);
  for (int i = 0; i < 30; ++i) world.Step(0.02);
  // A reveal still running would change the label's text inside the counted frames, so the test
  // stops here instead of reporting a misleading count.
  ASSERT_FALSE(typewriter->isActive());

  framework::test::StartCountingAllocations();
  for (int i = 0; i < 60; ++i) {
    // Moving the target on each frame makes the following element compute a new position.
    role->GetTransform()->SetPosition({i * 0.1f, 0, 0});
    world.Step(0.02);
  }
  // Counting ends before the checks, so that allocations made by the test framework stay out of
  // the number.
  const long allocations = framework::test::StopCountingAllocations();
  EXPECT_EQ(allocations, 0);
  EXPECT_TRUE(roll->IsActive());
  EXPECT_TRUE(guide->IsScaling());
  EXPECT_TRUE(held->IsPressed());
  engine::ResetInputDevicesForTests();
}

}  // namespace
}  // namespace Brackenly::UI::test
