// The input system: the device state of this process and the enabled
// action maps it keeps current. Device changes are applied at once and the
// actions re-read after each one, so a press and release within one frame
// still fire both. Main thread only.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/input/input_action.h"
#include "engine/input/input_devices.h"

namespace engine {

class InputSystem {
 public:
  const InputDevices& Devices() const { return m_Devices; }

  // Starts a frame at `time` seconds: touches that began or moved become
  // stationary, ended ones free; deltas drop to zero; holds advance.
  void BeginFrame(double time);
  double Time() const { return m_Time; }

  void KeyDown(Key key);
  void KeyUp(Key key);
  void MouseMove(glm::vec2 position);
  void MouseButtonDown(MouseButton button);
  void MouseButtonUp(MouseButton button);
  // A finger goes down in the lowest free slot (ignored when it is already
  // down or all slots are taken; false then), moves, or is lifted. Moves and
  // lifts of fingers that are not down are ignored (false).
  bool TouchDown(int fingerId, glm::vec2 position);
  bool TouchMove(int fingerId, glm::vec2 position);
  bool TouchUp(int fingerId, glm::vec2 position);
  bool TouchUp(int fingerId);
  void GamepadStickMove(GamepadStick stick, glm::vec2 value);
  void GamepadButtonChange(GamepadButton button, bool down);
  // Everything released (focus lost, end of a scripted run).
  void ReleaseAll();

  // Maps register themselves when enabled.
  void Register(InputActionMap* map);
  void Unregister(InputActionMap* map);

 private:
  void Refresh();

  InputDevices m_Devices;
  std::vector<InputActionMap*> m_Maps;
  double m_Time = 0.0;
};

// The process's input system.
InputSystem& GetInputSystem();
// A fresh device state (tests); registered maps stay registered.
void ResetInputDevicesForTests();

}  // namespace engine
