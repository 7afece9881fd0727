// Fuzzes the input-script parser, then plays what parsed into the input
// system with a touch action map, checking that no position turns NaN.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/core/log.h"
#include "engine/input/input_action.h"
#include "engine/input/input_script.h"
#include "engine/input/input_script_player.h"
#include "engine/input/input_system.h"
#include "engine/scene/world.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Keeps lower-level messages quiet, as the target runs a great many times in one process.
  engine::SetLogLevel(engine::LogLevel::Error);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  engine::InputScript script = engine::ParseInputScript(text, "fuzz.input");
  // Only scripts that parsed without errors and hold at least one event are played.
  if (!script.errors.empty() || script.events.empty()) return 0;

  engine::InputActionMap map("Touch");
  engine::InputAction& pos = map.AddAction("Touch1Pos", engine::InputActionType::Value);
  pos.AddBinding("touch/0/position");
  engine::InputAction& move = map.AddAction("Move", engine::InputActionType::Value);
  // Move can be driven by four keys or by a stick, so both kinds of binding feed the value checked
  // below.
  move.AddCompositeBinding("Keys", "keyboard/w", "keyboard/s", "keyboard/a", "keyboard/d");
  move.AddBinding("gamepad/leftStick");
  map.Enable();

  engine::World world;
  engine::InputScriptPlayer player(std::move(script.events));
  long long last = 0;
  for (long long frame = 1; !player.Finished() && frame - last < 64 && frame < 100000; ++frame) {
    // Time is derived from the frame number at 30 frames a second, so frame 15 plays at 0.5 s and
    // a crashing input replays identically.
    player.PlayFrame(frame, static_cast<double>(frame) / 30.0, world);
    for (glm::vec2 v : {pos.ReadVector2(), move.ReadVector2()}) {
      // Infinities fail here as well as NaN; aborting is how the fuzzer learns of it.
      if (!std::isfinite(v.x) || !std::isfinite(v.y)) std::abort();
    }
  }
  // The input system outlives this call, so keys or touches still held would otherwise carry over
  // into the next input.
  engine::GetInputSystem().ReleaseAll();
  return 0;
}
