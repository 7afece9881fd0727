/*
 * Translates between text names and input enums, and resolves control paths such as
 * "touch/3/press" into small ControlRef values that can later be read from an InputDevices
 * snapshot. ParseControlPath cuts the path at its first slash, lets the device part choose a
 * branch, and uses the name lookups to fill in kind, index and direction. ControlRef::Read then
 * switches on that kind without checking the index again, so the range checks made while parsing
 * are what keep its array accesses in bounds. Several lookups cast a table position straight to an
 * enum value, which ties table order to enum order.
 */
#include "engine/input/input_devices.h"

#include <charconv>
#include <cmath>

namespace engine {
namespace {

struct NamedKey {
  const char* name;
  Key key;
};

// Names and keys are paired explicitly, so this order is free. Letters and digits are absent
// because KeyFromName and KeyName compute them.
constexpr NamedKey kNamedKeys[] = {
    {"space", Key::Space},       {"enter", Key::Enter},         {"escape", Key::Escape},
    {"tab", Key::Tab},           {"backspace", Key::Backspace}, {"leftShift", Key::LeftShift},
    {"rightShift", Key::RightShift}, {"leftCtrl", Key::LeftCtrl}, {"rightCtrl", Key::RightCtrl},
    {"leftAlt", Key::LeftAlt},   {"rightAlt", Key::RightAlt},   {"up", Key::Up},
    {"down", Key::Down},         {"left", Key::Left},           {"right", Key::Right},
};

// Must stay in GamepadButton order, since FromTable returns the position as the enum value:
// "north" is at 3, which is GamepadButton::North.
constexpr const char* kGamepadButtons[] = {"south", "east", "west", "north", "leftShoulder",
                                           "rightShoulder", "leftStickPress", "rightStickPress", "start", "select"};

// The position of the match becomes the result, so `names` must list E's values from 0 without
// gaps. The comparison is exact and case-sensitive.
template <class E, std::size_t N>
std::optional<E> FromTable(const char* const (&names)[N], std::string_view name) {
  for (std::size_t i = 0; i < N; ++i) {
    if (name == names[i]) return static_cast<E>(i);
  }
  return std::nullopt;
}

// The whole text has to be a number: "3x" stops early, "" does not parse, and "10" parses but is
// past the last slot, 9. `slot` may have been written even when this returns false.
bool ParseSlot(std::string_view text, int& slot) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), slot);
  return ec == std::errc() && end == text.data() + text.size() && slot >= 0 && slot < kMaxTouches;
}

}  // namespace

std::optional<Key> KeyFromName(std::string_view name) {
  if (name.size() == 1) {
    char c = name[0];
    // Relies on A to Z being consecutive in Key: 'c' - 'a' is 2, and Key::A + 2 is Key::C. Digits
    // work the same way from Digit0.
    if (c >= 'a' && c <= 'z') return static_cast<Key>(static_cast<int>(Key::A) + (c - 'a'));
    if (c >= '0' && c <= '9') return static_cast<Key>(static_cast<int>(Key::Digit0) + (c - '0'));
  }
  for (const auto& k : kNamedKeys) {
    if (name == k.name) return k.key;
  }
  return std::nullopt;
}

// The inverse of KeyFromName for named keys. Key::None and Key::Count give "none", which
// KeyFromName does not accept back.
std::string KeyName(Key key) {
  int v = static_cast<int>(key);
  if (key >= Key::A && key <= Key::Z) return std::string(1, static_cast<char>('a' + (v - static_cast<int>(Key::A))));
  if (key >= Key::Digit0 && key <= Key::Digit9) {
    return std::string(1, static_cast<char>('0' + (v - static_cast<int>(Key::Digit0))));
  }
  for (const auto& k : kNamedKeys) {
    if (k.key == key) return k.name;
  }
  return "none";
}

std::optional<MouseButton> MouseButtonFromName(std::string_view name) {
  static constexpr const char* kNames[] = {"left", "right", "middle"};
  return FromTable<MouseButton>(kNames, name);
}

std::optional<GamepadButton> GamepadButtonFromName(std::string_view name) {
  return FromTable<GamepadButton>(kGamepadButtons, name);
}

std::optional<GamepadStick> GamepadStickFromName(std::string_view name) {
  static constexpr const char* kNames[] = {"left", "right"};
  return FromTable<GamepadStick>(kNames, name);
}

int InputDevices::TouchSlotOf(int fingerId) const {
  for (int i = 0; i < kMaxTouches; ++i) {
    // Testing `pressed` as well means a lifted finger is not found even if its id is still stored
    // in the slot.
    if (touches[i].pressed && touches[i].fingerId == fingerId) return i;
  }
  return -1;
}

// `index` must fit the array that `kind` selects, as it does in a ref from ParseControlPath.
glm::vec2 ControlRef::Read(const InputDevices& d) const {
  auto flag = [](bool b) { return glm::vec2(b ? 1.0f : 0.0f, 0.0f); };
  switch (kind) {
    case Kind::Key: return flag(d.keys.test(static_cast<std::size_t>(index)));
    case Kind::AnyShift: return flag(d.IsKeyDown(Key::LeftShift) || d.IsKeyDown(Key::RightShift));
    case Kind::MousePosition: return d.mousePosition;
    case Kind::MouseDelta: return d.mouseDelta;
    case Kind::MouseButton: return flag(d.mouseButtons[index]);
    case Kind::TouchPosition: return d.touches[index].position;
    case Kind::TouchDelta: return d.touches[index].delta;
    case Kind::TouchPress: return flag(d.touches[index].pressed);
    // The enum number travels as a float: Began reads as 1, Ended as 4.
    case Kind::TouchPhase: return {static_cast<float>(d.touches[index].phase), 0.0f};
    case Kind::Stick: return d.sticks[index];
    case Kind::StickDirection: {
      glm::vec2 s = d.sticks[index];
      // Picks the signed amount in the wanted direction, with up as positive y; the next line cuts
      // the opposite side to 0. A stick at (-0.6, 0.3) reads 0.6 for left, 0 for right and 0.3 for
      // up.
      float v = direction == 0 ? s.y : direction == 1 ? -s.y : direction == 2 ? -s.x : s.x;
      return {v > 0.0f ? v : 0.0f, 0.0f};
    }
    case Kind::GamepadButton: return flag(d.gamepadButtons[index]);
  }
  return glm::vec2(0.0f);
}

// The two-component kinds are listed and the rest count as scalar, so a new two-component kind has
// to be added here.
bool ControlRef::IsScalar() const {
  switch (kind) {
    case Kind::MousePosition:
    case Kind::MouseDelta:
    case Kind::TouchPosition:
    case Kind::TouchDelta:
    case Kind::Stick:
      return false;
    default:
      return true;
  }
}

std::optional<ControlRef> ParseControlPath(std::string_view path, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<ControlRef> {
    // `error` is written on failure and left alone on success, so callers should go by the
    // returned optional.
    if (error) *error = "'" + std::string(path) + "' " + why;
    return std::nullopt;
  };
  auto slash = path.find('/');
  if (slash == std::string_view::npos) return fail("has no device (expected device/control)");
  std::string_view device = path.substr(0, slash), rest = path.substr(slash + 1);
  ControlRef ref;
  if (device == "keyboard") {
    // "shift" is not in the key table, so it must be caught before KeyFromName would refuse it.
    if (rest == "shift") {
      ref.kind = ControlRef::Kind::AnyShift;
      return ref;
    }
    auto key = KeyFromName(rest);
    if (!key) return fail("names no key");
    ref.kind = ControlRef::Kind::Key;
    ref.index = static_cast<int>(*key);
    return ref;
  }
  if (device == "mouse") {
    if (rest == "position") ref.kind = ControlRef::Kind::MousePosition;
    else if (rest == "delta") ref.kind = ControlRef::Kind::MouseDelta;
    else if (auto b = MouseButtonFromName(rest)) {
      ref.kind = ControlRef::Kind::MouseButton;
      ref.index = static_cast<int>(*b);
    } else {
      return fail("names no mouse control (position, delta, left, right, middle)");
    }
    return ref;
  }
  if (device == "touch") {
    auto second = rest.find('/');
    // For "touch/3/phase", `rest` is "3/phase" and `second` is 1, so slot 3 goes into `index` and
    // "phase" remains. The npos test comes first because there is no slot text to cut without a
    // second slash.
    if (second == std::string_view::npos || !ParseSlot(rest.substr(0, second), ref.index)) {
      return fail("needs a touch slot 0..9 (touch/<slot>/position|delta|press)");
    }
    std::string_view control = rest.substr(second + 1);
    if (control == "position") ref.kind = ControlRef::Kind::TouchPosition;
    else if (control == "delta") ref.kind = ControlRef::Kind::TouchDelta;
    else if (control == "press") ref.kind = ControlRef::Kind::TouchPress;
    else if (control == "phase") ref.kind = ControlRef::Kind::TouchPhase;
    else return fail("names no touch control (position, delta, press, phase)");
    return ref;
  }
  if (device == "gamepad") {
    auto second = rest.find('/');
    // With no second slash `second` is npos and substr takes all of `rest`. "leftStickPress"
    // differs from "leftStick", so it goes on to the button lookup.
    std::string_view control = rest.substr(0, second);
    if (control == "leftStick" || control == "rightStick") {
      ref.index = control == "leftStick" ? 0 : 1;
      if (second == std::string_view::npos) {
        ref.kind = ControlRef::Kind::Stick;
        return ref;
      }
      // This order defines the numbers ControlRef::Read expects in `direction`:
      // "gamepad/rightStick/left" gives index 1 and direction 2.
      static constexpr const char* kDirections[] = {"up", "down", "left", "right"};
      auto dir = FromTable<int>(kDirections, rest.substr(second + 1));
      if (!dir) return fail("names no stick direction (up, down, left, right)");
      ref.kind = ControlRef::Kind::StickDirection;
      ref.direction = *dir;
      return ref;
    }
    // Buttons have no parts, so "gamepad/south/up" is refused here.
    if (second != std::string_view::npos) return fail("names no gamepad control");
    auto b = GamepadButtonFromName(control);
    if (!b) return fail("names no gamepad control");
    ref.kind = ControlRef::Kind::GamepadButton;
    ref.index = static_cast<int>(*b);
    return ref;
  }
  return fail("names no device (keyboard, mouse, touch, gamepad)");
}

}  // namespace engine
