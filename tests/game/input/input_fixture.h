// Test fixture: the camera tree and the input component under one root,
// registered in GameEntry, driven by the process's input system.
#pragma once

#include <memory>

#include "engine/input/input_script.h"
#include "engine/input/input_script_player.h"
#include "engine/input/input_system.h"
#include "engine/platform/screen.h"
#include "framework/registry/component_registry.h"
#include "game/entry/game_entry.h"
#include "game/input/input_component.h"
#include "tests/game/camera/camera_rig.h"

namespace Brackenly::testing {

class InputFixture {
 public:
  InputFixture() {
    framework::ComponentRegistry::ResetForTests();
    GameEntry::ResetForTests();
    engine::ResetInputDevicesForTests();
    engine::SetScreenSize(1080, 1920);
    rig = std::make_unique<CameraRig>(world);
    input = rig->root->AddComponent<InputComponent>();
    GameEntry::InitCustomsComponents();
  }
  ~InputFixture() {
    rig.reset();
    world.DestroyImmediate(world.Roots().front().get());
    GameEntry::ResetForTests();
    framework::ComponentRegistry::ResetForTests();
    engine::ResetInputDevicesForTests();
    engine::SetScreenSize(engine::kDefaultScreenSize.width, engine::kDefaultScreenSize.height);
  }

  // One frame: the input frame starts, `feed` delivers events, the world steps.
  template <class Feed>
  void Frame(Feed feed, double dt = 1.0 / 60) {
    engine::GetInputSystem().BeginFrame(world.GetTime().UnscaledTime());
    feed(engine::GetInputSystem());
    world.Step(dt);
  }
  void Frame(double dt = 1.0 / 60) {
    Frame([](engine::InputSystem&) {}, dt);
  }

  // Plays a script for `frames` frames of `dt`.
  void Play(std::string_view script, int frames, double dt = 1.0 / 60) {
    engine::InputScript parsed = engine::ParseInputScript(script, "test.input");
    if (!parsed.errors.empty()) throw std::runtime_error(parsed.errors.front());
    engine::InputScriptPlayer player(std::move(parsed.events));
    for (int f = 1; f <= frames; ++f) {
      player.PlayFrame(f, world.GetTime().UnscaledTime(), world);
      world.Step(dt);
    }
  }

  engine::World world;
  std::unique_ptr<CameraRig> rig;
  InputComponent* input = nullptr;
};

}  // namespace Brackenly::testing
