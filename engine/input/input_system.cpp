/*
 * Turns raw device events into action callbacks. An accepted event edits the one shared device
 * state and then runs Refresh, which samples the enabled actions of the registered maps and
 * afterwards fires their callbacks with the current time. BeginFrame belongs before a frame's
 * events: it clears the deltas and ages the touches that the previous frame's events left behind.
 */
#include "engine/input/input_system.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

bool Finite(glm::vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

}  // namespace

InputSystem& GetInputSystem() {
  static InputSystem system;
  return system;
}

void ResetInputDevicesForTests() {
  InputSystem& system = GetInputSystem();
  system.ReleaseAll();
  // ReleaseAll leaves held touches in the Canceled phase, and this frame start frees their slots.
  // The mouse move to the origin then creates a delta of its own, which the second BeginFrame
  // clears.
  system.BeginFrame(0.0);
  system.MouseMove({0, 0});
  system.BeginFrame(0.0);
}

void InputSystem::Register(InputActionMap* map) {
  // A map registered twice would be sampled and fired twice per refresh. Only the raw pointer is
  // kept, so a map must be unregistered before it is destroyed.
  if (std::find(m_Maps.begin(), m_Maps.end(), map) == m_Maps.end()) m_Maps.push_back(map);
}

void InputSystem::Unregister(InputActionMap* map) { std::erase(m_Maps, map); }

// Works in two passes, so that every enabled action has read the same device state before the
// first callback runs.
void InputSystem::Refresh() {
  // By index: callbacks may enable or disable maps.
  for (std::size_t m = 0; m < m_Maps.size(); ++m) {
    for (const auto& action : m_Maps[m]->Actions()) {
      if (action->Enabled()) action->Sample(m_Devices);
    }
  }
  for (std::size_t m = 0; m < m_Maps.size(); ++m) {
    InputActionMap* map = m_Maps[m];
    for (std::size_t a = 0; a < map->Actions().size(); ++a) {
      map->Actions()[a]->Fire(m_Time);
      // The comparison uses only the pointer value, so it is valid even if the callback destroyed
      // the map. It must come before the loop condition reads map->Actions() again.
      if (m >= m_Maps.size() || m_Maps[m] != map) break;  // the map went away
    }
  }
}

void InputSystem::BeginFrame(double time) {
  // A NaN or infinite time keeps the previous clock value, while the rest of the frame start still
  // happens.
  if (std::isfinite(time)) m_Time = time;
  m_Devices.mouseDelta = glm::vec2(0.0f);
  for (TouchState& t : m_Devices.touches) {
    t.delta = glm::vec2(0.0f);
    if (t.phase == TouchPhase::Began || t.phase == TouchPhase::Moved) {
      t.phase = TouchPhase::Stationary;
    } else if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
      t.phase = TouchPhase::None;
      t.fingerId = -1;
    }
  }
  Refresh();
}

void InputSystem::KeyDown(Key key) {
  // Rejects None and values outside the enum before the key becomes an index.
  if (key <= Key::None || key >= Key::Count) return;
  m_Devices.keys.set(static_cast<std::size_t>(key));
  Refresh();
}

void InputSystem::KeyUp(Key key) {
  if (key <= Key::None || key >= Key::Count) return;
  m_Devices.keys.reset(static_cast<std::size_t>(key));
  Refresh();
}

void InputSystem::MouseMove(glm::vec2 position) {
  if (!Finite(position)) return;
  // Adds up over the frame: moves from x 10 to 14 and then to 20 give a delta of 10, not 6.
  m_Devices.mouseDelta += position - m_Devices.mousePosition;
  m_Devices.mousePosition = position;
  Refresh();
}

void InputSystem::MouseButtonDown(MouseButton button) {
  m_Devices.mouseButtons[static_cast<std::size_t>(button)] = true;
  Refresh();
}

void InputSystem::MouseButtonUp(MouseButton button) {
  m_Devices.mouseButtons[static_cast<std::size_t>(button)] = false;
  Refresh();
}

bool InputSystem::TouchDown(int fingerId, glm::vec2 position) {
  if (!Finite(position) || m_Devices.TouchSlotOf(fingerId) >= 0) return false;
  for (TouchState& t : m_Devices.touches) {
    // A slot counts as free as soon as it is not pressed, even if its last touch still shows
    // Ended.
    if (t.pressed) continue;
    t.fingerId = fingerId;
    t.pressed = true;
    t.phase = TouchPhase::Began;
    t.position = t.startPosition = position;
    t.delta = glm::vec2(0.0f);
    Refresh();
    return true;
  }
  return false;
}

bool InputSystem::TouchMove(int fingerId, glm::vec2 position) {
  int slot = m_Devices.TouchSlotOf(fingerId);
  if (slot < 0 || !Finite(position)) return false;
  TouchState& t = m_Devices.touches[slot];
  t.delta += position - t.position;
  t.position = position;
  // A touch that starts and moves within one frame keeps Began, so its start is not hidden.
  if (t.phase != TouchPhase::Began) t.phase = TouchPhase::Moved;
  Refresh();
  return true;
}

bool InputSystem::TouchUp(int fingerId, glm::vec2 position) {
  int slot = m_Devices.TouchSlotOf(fingerId);
  if (slot < 0) return false;
  TouchState& t = m_Devices.touches[slot];
  // With a non-finite position the finger is still lifted, at its last known place; refusing would
  // leave it pressed.
  if (Finite(position)) {
    t.delta += position - t.position;
    t.position = position;
  }
  t.pressed = false;
  t.phase = TouchPhase::Ended;
  Refresh();
  return true;
}

bool InputSystem::TouchUp(int fingerId) {
  int slot = m_Devices.TouchSlotOf(fingerId);
  return slot >= 0 && TouchUp(fingerId, m_Devices.touches[slot].position);
}

void InputSystem::GamepadStickMove(GamepadStick stick, glm::vec2 value) {
  if (!Finite(value)) return;
  float len = glm::length(value);
  // Limits the stick to the unit circle and keeps its direction: (3, 4) has length 5 and becomes
  // (0.6, 0.8).
  m_Devices.sticks[static_cast<std::size_t>(stick)] = len > 1.0f ? value / len : value;
  Refresh();
}

void InputSystem::GamepadButtonChange(GamepadButton button, bool down) {
  m_Devices.gamepadButtons[static_cast<std::size_t>(button)] = down;
  Refresh();
}

void InputSystem::ReleaseAll() {
  m_Devices.keys.reset();
  m_Devices.mouseButtons.fill(false);
  m_Devices.gamepadButtons.fill(false);
  m_Devices.sticks.fill(glm::vec2(0.0f));
  for (TouchState& t : m_Devices.touches) {
    // Only held touches are canceled; one that already ended keeps its Ended phase.
    if (t.pressed) {
      t.pressed = false;
      t.phase = TouchPhase::Canceled;
    }
  }
  Refresh();
}

}  // namespace engine
