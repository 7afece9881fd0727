// Raw state of the input devices: keyboard, mouse, touch screen and one
// gamepad. Control paths name single controls for action bindings.
#pragma once

#include <array>
#include <bitset>
#include <optional>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

namespace engine {

enum class Key : int {
  None = 0,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
  Space, Enter, Escape, Tab, Backspace,
  LeftShift, RightShift, LeftCtrl, RightCtrl, LeftAlt, RightAlt,
  Up, Down, Left, Right,
  Count
};

// Lower-case names: "a".."z", "0".."9", "space", "enter", "escape", "tab",
// "backspace", "leftShift", "rightShift", "leftCtrl", "rightCtrl",
// "leftAlt", "rightAlt", "up", "down", "left", "right".
std::optional<Key> KeyFromName(std::string_view name);
std::string KeyName(Key key);

enum class MouseButton : int { Left = 0, Right, Middle, Count };
std::optional<MouseButton> MouseButtonFromName(std::string_view name);  // "left", "right", "middle"

enum class GamepadButton : int {
  South = 0, East, West, North, LeftShoulder, RightShoulder, LeftStickPress, RightStickPress, Start, Select, Count
};
// "south", "east", "west", "north", "leftShoulder", "rightShoulder",
// "leftStickPress", "rightStickPress", "start", "select".
std::optional<GamepadButton> GamepadButtonFromName(std::string_view name);

enum class GamepadStick : int { Left = 0, Right, Count };
std::optional<GamepadStick> GamepadStickFromName(std::string_view name);  // "left", "right"

// A touch's phase in the current frame: Began and Moved last one frame (the
// next frame reads Stationary), Ended and Canceled one frame (then None).
enum class TouchPhase : int { None = 0, Began, Moved, Stationary, Ended, Canceled };

inline constexpr int kMaxTouches = 10;

// One touch slot. A finger that goes down takes the lowest free slot and
// keeps it until it is lifted, whatever the other fingers do.
struct TouchState {
  int fingerId = -1;  // -1: free
  TouchPhase phase = TouchPhase::None;
  bool pressed = false;
  glm::vec2 position{0.0f};       // screen pixels; kept after release
  glm::vec2 startPosition{0.0f};  // where it went down
  glm::vec2 delta{0.0f};          // movement this frame
};

struct InputDevices {
  std::bitset<static_cast<std::size_t>(Key::Count)> keys;
  glm::vec2 mousePosition{0.0f};
  glm::vec2 mouseDelta{0.0f};
  std::array<bool, static_cast<std::size_t>(MouseButton::Count)> mouseButtons{};
  std::array<TouchState, kMaxTouches> touches{};
  std::array<glm::vec2, static_cast<std::size_t>(GamepadStick::Count)> sticks{};
  std::array<bool, static_cast<std::size_t>(GamepadButton::Count)> gamepadButtons{};

  bool IsKeyDown(Key key) const { return keys.test(static_cast<std::size_t>(key)); }
  // The slot of a finger that is down, or -1.
  int TouchSlotOf(int fingerId) const;
};

// What a control path reads. Paths:
//   keyboard/<key>, keyboard/shift (either shift key)
//   mouse/position, mouse/delta, mouse/<button>
//   touch/<slot>/position, touch/<slot>/delta, touch/<slot>/press,
//   touch/<slot>/phase (the TouchPhase number; slot 0..9)
//   gamepad/<stick>Stick, gamepad/<stick>Stick/up|down|left|right,
//   gamepad/<button>
struct ControlRef {
  enum class Kind { Key, AnyShift, MousePosition, MouseDelta, MouseButton, TouchPosition, TouchDelta, TouchPress, TouchPhase,
                    Stick, StickDirection, GamepadButton };
  Kind kind = Kind::Key;
  int index = 0;      // key, button, slot or stick
  int direction = 0;  // StickDirection: 0 up, 1 down, 2 left, 3 right

  // The control as a two-component value (buttons and directions in x).
  glm::vec2 Read(const InputDevices& devices) const;
  // True for controls whose value is one number (buttons, directions).
  bool IsScalar() const;
};

// Parses a control path; empty with `error` set when it names no control.
std::optional<ControlRef> ParseControlPath(std::string_view path, std::string* error = nullptr);

}  // namespace engine
