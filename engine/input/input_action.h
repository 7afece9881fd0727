// Input actions: named inputs (a move vector, a jump button, a touch
// position) bound to device controls, grouped in maps, with phases and
// callbacks. The input system feeds them from the devices.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/input/input_devices.h"

namespace engine {

enum class InputActionType { Value, Button, PassThrough };
enum class InputActionPhase { Disabled, Waiting, Started, Performed, Canceled };
enum class InteractionKind { None, Press, Hold };

// One binding: a single control, or a "vector2" composite of up, down,
// left and right parts (value (right - left, up - down), scaled to length 1
// when longer).
struct InputBinding {
  std::string name;  // composites are named ("KeyboardMovement")
  std::vector<ControlRef> controls;  // one, or up, down, left, right
  bool composite = false;
  InteractionKind interaction = InteractionKind::None;
  float holdTime = 0.4f;  // seconds, for Hold

  glm::vec2 Read(const InputDevices& devices) const;
};

class InputAction;

// Callback lists of an action; handlers get the action (read its value and
// phase). Ids remove a handler.
class ActionEvent {
 public:
  using Handler = std::function<void(InputAction&)>;
  int Add(Handler handler);
  void Remove(int id);
  void Invoke(InputAction& action);
  int Count() const { return static_cast<int>(m_Handlers.size()); }

 private:
  std::vector<std::pair<int, Handler>> m_Handlers;
  int m_NextId = 1;
};

// Phase rules:
//   Button (and the press interaction): pressing (actuation >= 0.5) fires
//     started then performed; releasing fires canceled.
//   Hold: pressing fires started; still held after holdTime, performed;
//     released before that, canceled (after it, back to waiting quietly).
//   Value: leaving zero fires started then performed; each further change
//     performed; returning to zero canceled. With initialStateCheck a
//     non-zero control fires at once when the action is enabled.
//   PassThrough: every change fires performed.
// Among several bindings the one with the largest actuation drives.
class InputAction {
 public:
  InputAction(std::string name, InputActionType type);
  InputAction(const InputAction&) = delete;
  InputAction& operator=(const InputAction&) = delete;

  const std::string& Name() const { return m_Name; }
  InputActionType Type() const { return m_Type; }
  InputActionPhase Phase() const { return m_Phase; }
  bool Enabled() const { return m_Phase != InputActionPhase::Disabled; }
  bool InitialStateCheck() const { return m_InitialStateCheck; }
  void SetInitialStateCheck(bool value) { m_InitialStateCheck = value; }

  // Bindings; a bad control path throws EngineException naming it.
  void AddBinding(std::string_view path, InteractionKind interaction = InteractionKind::None);
  void AddCompositeBinding(std::string name, std::string_view up, std::string_view down, std::string_view left,
                           std::string_view right);
  void AddBinding(InputBinding binding);
  const std::vector<InputBinding>& Bindings() const { return m_Bindings; }

  void Enable();
  void Disable();

  // The current value (buttons: actuation in x).
  glm::vec2 ReadVector2() const { return m_Value; }
  float ReadFloat() const { return m_Value.x; }
  // True while a button action's control is held past the press point.
  bool IsPressed() const { return m_Pressed; }

  ActionEvent started;
  ActionEvent performed;
  ActionEvent canceled;

  // Re-reads the bindings and fires what changed (the input system calls
  // it). Sample takes the new values of all actions first, so callbacks of
  // one action read the current values of the others; Fire then runs the
  // phase rules.
  void Evaluate(const InputDevices& devices, double time);
  void Sample(const InputDevices& devices);
  void Fire(double time);

 private:
  // Sets the phase and calls `event`; false when a handler disabled the action.
  bool SetPhase(InputActionPhase phase, ActionEvent* event);

  std::string m_Name;
  InputActionType m_Type;
  std::vector<InputBinding> m_Bindings;
  InputActionPhase m_Phase = InputActionPhase::Disabled;
  bool m_InitialStateCheck = false;
  glm::vec2 m_Value{0.0f};
  glm::vec2 m_FiredValue{0.0f};  // the value the phase rules last acted on
  float m_Actuation = 0.0f;
  bool m_Pressed = false;
  bool m_HoldPerformed = false;
  double m_PressTime = 0.0;
  int m_DrivingBinding = -1;
};

// A named group of actions, enabled and disabled together.
class InputActionMap {
 public:
  explicit InputActionMap(std::string name) : m_Name(std::move(name)) {}
  ~InputActionMap();
  InputActionMap(const InputActionMap&) = delete;
  InputActionMap& operator=(const InputActionMap&) = delete;

  const std::string& Name() const { return m_Name; }
  // Adds an action; throws EngineException on a duplicate name.
  InputAction& AddAction(std::string name, InputActionType type);
  // The action of that name, or null.
  InputAction* FindAction(std::string_view name) const;
  // The action of that name; throws EngineException naming map and action.
  InputAction& operator[](std::string_view name) const;
  const std::vector<std::unique_ptr<InputAction>>& Actions() const { return m_Actions; }

  // Enabling registers the map with the input system, which keeps its
  // actions current; disabling or destroying the map unregisters it.
  void Enable();
  void Disable();
  bool Enabled() const { return m_Enabled; }

 private:
  std::string m_Name;
  std::vector<std::unique_ptr<InputAction>> m_Actions;
  bool m_Enabled = false;
};

// A set of maps, usually read from an action definition document:
//   { "maps": [ { "name": "Keyboard", "actions": [
//       { "name": "Jump", "type": "button",
//         "bindings": [ { "path": "keyboard/space" },
//                       { "path": "gamepad/south", "interaction": "press" } ] },
//       { "name": "Move", "type": "value", "initialStateCheck": true,
//         "bindings": [ { "composite": "vector2", "name": "Keys", "up": "keyboard/w",
//                         "down": "keyboard/s", "left": "keyboard/a", "right": "keyboard/d" } ] } ] } ] }
// type: "value", "button", "passThrough"; interaction: "press", "hold"
// (with "holdTime" seconds).
class InputActionAsset {
 public:
  // Throws EngineException naming `sourceName` and the offending place.
  static std::unique_ptr<InputActionAsset> Parse(std::string_view json, std::string_view sourceName);

  InputActionMap& AddMap(std::string name);
  InputActionMap* FindMap(std::string_view name) const;
  const std::vector<std::unique_ptr<InputActionMap>>& Maps() const { return m_Maps; }
  void Enable();
  void Disable();

 private:
  std::vector<std::unique_ptr<InputActionMap>> m_Maps;
};

}  // namespace engine
