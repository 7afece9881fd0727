// Input scripts: timed device events for headless runs, one per line of a
// text file (docs/formats/input-script.md). A run replays them so gestures
// can be tested end to end and a bug report can carry its input.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/input/input_devices.h"

namespace engine {

struct InputScriptEvent {
  enum class Kind {
    TouchDown, TouchMove, TouchUp,
    KeyDown, KeyUp,
    MouseMove, MouseDown, MouseUp,
    StickMove, GamepadDown, GamepadUp,
  };
  long long frame = 1;  // 1: before the first frame's update
  int line = 0;         // where it was written
  Kind kind = Kind::KeyDown;
  int finger = 0;
  glm::vec2 position{0.0f};
  bool hasPosition = false;  // touch up may leave the position as it was
  Key key = Key::None;
  MouseButton mouseButton = MouseButton::Left;
  GamepadButton gamepadButton = GamepadButton::South;
  GamepadStick stick = GamepadStick::Left;
};

struct InputScript {
  std::vector<InputScriptEvent> events;  // in file order (frames never decrease)
  // One message per bad line: "<source> line <n>: <reason>: <text>". A
  // script with any error must not be played.
  std::vector<std::string> errors;
};

// Parses script text; `sourceName` names it in the messages. Lists at most
// `maxErrors` errors (and says how many more there were).
InputScript ParseInputScript(std::string_view text, std::string_view sourceName, std::size_t maxErrors = 20);
// Reads and parses a file; a file that cannot be read is one error.
InputScript LoadInputScript(const std::filesystem::path& path);

}  // namespace engine
