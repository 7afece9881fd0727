// A world with the engine's UI types and the game's widgets, an overlay
// canvas over an 800x600 screen and an event system that tests drive.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "game/ui/widgets/register_widget_types.h"
#include "tests/engine/ui/ui_test_support.h"

namespace Brackenly::UI::test {

class WidgetsTest : public engine::test::UiFixture {
 protected:
  WidgetsTest() {
    RegisterUIWidgetTypes(world.Types());
    canvas = MakeCanvas();
    events = world.CreateObject("EventSystem")->AddComponent<engine::EventSystem>();
  }

  // An image (a raycast target) covering the screen rectangle.
  engine::SceneObject* ImageAt(const std::string& name, float x, float y, float w, float h,
                               engine::SceneObject* parent = nullptr) {
    engine::SceneObject* o = MakeRect(name, parent ? parent : canvas->GetSceneObject(), x, y, w, h);
    o->AddComponent<engine::Image>();
    return o;
  }
  // Frames of `dt` seconds until `seconds` have passed.
  void RunFor(double seconds, double dt = 0.02) {
    const int frames = static_cast<int>(seconds / dt + 0.5);
    for (int i = 0; i < frames; ++i) world.Step(dt);
  }

  engine::Canvas* canvas = nullptr;
  engine::EventSystem* events = nullptr;
};

}  // namespace Brackenly::UI::test
