/*
 * Turns device readings into action phases and callbacks. Sample reads the bindings, keeps the
 * value with the largest magnitude and remembers which binding gave it; Fire compares that with
 * the last pressed state or fired value and moves the phase through SetPhase, which runs the
 * handlers. A handler may disable the action, so Fire stops as soon as SetPhase returns false.
 * Maps own their actions and stay registered with the input system while enabled; assets own maps
 * and pass Enable and Disable on to them.
 */
#include "engine/input/input_action.h"

#include <algorithm>
#include <cmath>

#include "engine/core/exception.h"
#include "engine/input/input_system.h"

namespace engine {
namespace {

constexpr float kPressPoint = 0.5f;

ControlRef ControlOrThrow(std::string_view path, const std::string& action) {
  std::string error;
  auto ref = ParseControlPath(path, &error);
  if (!ref) throw EngineException("Input action '" + action + "': the binding " + error + ".");
  return *ref;
}

// Each axis is checked on its own, so one bad axis becomes 0 and the other keeps its reading. A
// NaN let through would differ from itself in Fire's change tests and count as a new value each
// time.
glm::vec2 SafeValue(glm::vec2 v) {
  return {std::isfinite(v.x) ? v.x : 0.0f, std::isfinite(v.y) ? v.y : 0.0f};
}

}  // namespace

glm::vec2 InputBinding::Read(const InputDevices& devices) const {
  if (!composite) return controls.empty() ? glm::vec2(0.0f) : SafeValue(controls[0].Read(devices));
  auto part = [&](std::size_t i) { return i < controls.size() ? controls[i].Read(devices).x : 0.0f; };
  glm::vec2 v(part(3) - part(2), part(0) - part(1));
  float len = glm::length(v);
  // Up and right both at 1 give (1, 1), length 1.41, scaled to about (0.71, 0.71). Shorter vectors
  // stay as they are, which also avoids dividing by zero.
  return len > 1.0f ? v / len : v;
}

int ActionEvent::Add(Handler handler) {
  m_Handlers.emplace_back(m_NextId, std::move(handler));
  return m_NextId++;
}

void ActionEvent::Remove(int id) {
  auto it = std::find_if(m_Handlers.begin(), m_Handlers.end(), [id](const auto& h) { return h.first == id; });
  if (it != m_Handlers.end()) it->second = nullptr;  // erased after the call loop; removal may come from a handler
}

void ActionEvent::Invoke(InputAction& action) {
  // By index: handlers may add others while the loop runs.
  for (std::size_t i = 0; i < m_Handlers.size(); ++i) {
    if (m_Handlers[i].second) {
      // The copy keeps the running handler alive when it removes itself, which nulls its slot, or
      // adds another, which may reallocate the vector.
      Handler copy = m_Handlers[i].second;
      copy(action);
    }
  }
  std::erase_if(m_Handlers, [](const auto& h) { return !h.second; });
}

InputAction::InputAction(std::string name, InputActionType type) : m_Name(std::move(name)), m_Type(type) {}

void InputAction::AddBinding(std::string_view path, InteractionKind interaction) {
  InputBinding b;
  // A bad path throws here, before the binding joins m_Bindings, so the action is left unchanged.
  b.controls.push_back(ControlOrThrow(path, m_Name));
  b.interaction = interaction;
  m_Bindings.push_back(std::move(b));
}

void InputAction::AddCompositeBinding(std::string name, std::string_view up, std::string_view down,
                                      std::string_view left, std::string_view right) {
  InputBinding b;
  b.name = std::move(name);
  b.composite = true;
  for (std::string_view p : {up, down, left, right}) b.controls.push_back(ControlOrThrow(p, m_Name));
  m_Bindings.push_back(std::move(b));
}

void InputAction::AddBinding(InputBinding binding) { m_Bindings.push_back(std::move(binding)); }

void InputAction::Enable() {
  if (Enabled()) return;
  m_Phase = InputActionPhase::Waiting;
  m_FiredValue = glm::vec2(0.0f);
  m_Pressed = false;
  m_HoldPerformed = false;
  const InputSystem& system = GetInputSystem();
  Sample(system.Devices());
  // The fired value is zero and the phase Waiting at this point, so a stick already at (0.3, 0)
  // fires started and performed inside Enable.
  if (m_Type == InputActionType::Value && m_InitialStateCheck) {
    Fire(system.Time());
  } else {
    // The state at enabling is the baseline: only later changes fire.
    m_FiredValue = m_Type == InputActionType::Button ? glm::vec2(0.0f) : m_Value;
    // A button already held counts as pressed, so it must be released before started can fire.
    m_Pressed = m_Actuation >= kPressPoint;
  }
}

void InputAction::Disable() {
  if (!Enabled()) return;
  bool inProgress = m_Phase == InputActionPhase::Started || m_Phase == InputActionPhase::Performed;
  if (inProgress && m_Type != InputActionType::PassThrough) {
    // False means a canceled handler has already disabled the action, so nothing is left to do.
    if (!SetPhase(InputActionPhase::Canceled, &canceled)) return;
  }
  m_Phase = InputActionPhase::Disabled;
  m_Pressed = false;
}

// The phase is set before the handlers run, so they read the new one. Enabled is checked
// afterwards because a handler may call Disable; a caller that carried on would overwrite the
// Disabled phase.
bool InputAction::SetPhase(InputActionPhase phase, ActionEvent* event) {
  m_Phase = phase;
  if (event) event->Invoke(*this);
  return Enabled();
}

void InputAction::Sample(const InputDevices& devices) {
  // Starting below zero lets the first binding drive even at rest. The strict comparison below
  // keeps the earlier binding on a tie; with no bindings the driving index stays -1.
  float best = -1.0f;
  glm::vec2 value(0.0f);
  m_DrivingBinding = -1;
  for (std::size_t i = 0; i < m_Bindings.size(); ++i) {
    glm::vec2 v = m_Bindings[i].Read(devices);
    bool scalar = !m_Bindings[i].composite && !m_Bindings[i].controls.empty() && m_Bindings[i].controls[0].IsScalar();
    float magnitude = scalar ? std::fabs(v.x) : glm::length(v);
    if (magnitude > best) {
      best = magnitude;
      value = v;
      m_DrivingBinding = static_cast<int>(i);
    }
  }
  m_Actuation = std::max(best, 0.0f);
  // A button keeps the magnitude, so a scalar control at -0.8 reads as 0.8.
  m_Value = m_Type == InputActionType::Button ? glm::vec2(m_Actuation, 0.0f) : value;
}

void InputAction::Fire(double time) {
  if (!Enabled()) return;
  switch (m_Type) {
    case InputActionType::Button: {
      InteractionKind interaction =
          m_DrivingBinding >= 0 ? m_Bindings[m_DrivingBinding].interaction : InteractionKind::None;
      bool down = m_Actuation >= kPressPoint;
      if (down && !m_Pressed) {
        m_Pressed = true;
        m_PressTime = time;
        m_HoldPerformed = false;
        if (!SetPhase(InputActionPhase::Started, &started)) return;
        // A hold stops at Started here; the last branch performs it once the time is up.
        if (interaction != InteractionKind::Hold && !SetPhase(InputActionPhase::Performed, &performed)) return;
      } else if (!down && m_Pressed) {
        m_Pressed = false;
        bool quiet = interaction == InteractionKind::Hold && m_HoldPerformed;
        if (!quiet && !SetPhase(InputActionPhase::Canceled, &canceled)) return;
        // Canceled lasts just for the callbacks; the phase then rests at Waiting for the next
        // press.
        m_Phase = InputActionPhase::Waiting;
      } else if (down && interaction == InteractionKind::Hold && !m_HoldPerformed &&
                 time - m_PressTime >= m_Bindings[m_DrivingBinding].holdTime) {
        // With a holdTime of 0.4, a press at 10.0 performs at the first Fire from 10.4 on. The
        // flag limits this to once per press and makes the release quiet.
        m_HoldPerformed = true;
        if (!SetPhase(InputActionPhase::Performed, &performed)) return;
      }
      break;
    }
    case InputActionType::Value: {
      m_Pressed = m_Actuation >= kPressPoint;
      bool active = m_Phase == InputActionPhase::Started || m_Phase == InputActionPhase::Performed;
      bool nonZero = m_Value != glm::vec2(0.0f);
      // No press point applies here: (0, 0) to (0.1, 0) fires started and performed, (0.2, 0)
      // performed again, and (0, 0) canceled.
      if (nonZero && !active) {
        m_FiredValue = m_Value;
        if (!SetPhase(InputActionPhase::Started, &started)) return;
        if (!SetPhase(InputActionPhase::Performed, &performed)) return;
      } else if (nonZero && m_Value != m_FiredValue) {
        m_FiredValue = m_Value;
        if (!SetPhase(InputActionPhase::Performed, &performed)) return;
      } else if (!nonZero && active) {
        m_FiredValue = m_Value;
        if (!SetPhase(InputActionPhase::Canceled, &canceled)) return;
        m_Phase = InputActionPhase::Waiting;
      }
      break;
    }
    case InputActionType::PassThrough:
      m_Pressed = m_Actuation >= kPressPoint;
      // A return to zero is a change like the others and fires performed, not canceled.
      if (m_Value != m_FiredValue) {
        m_FiredValue = m_Value;
        if (!SetPhase(InputActionPhase::Performed, &performed)) return;
      }
      break;
  }
}

void InputAction::Evaluate(const InputDevices& devices, double time) {
  Sample(devices);
  Fire(time);
}

InputActionMap::~InputActionMap() {
  if (m_Enabled) GetInputSystem().Unregister(this);
}

InputAction& InputActionMap::AddAction(std::string name, InputActionType type) {
  if (FindAction(name)) {
    throw EngineException("Input action map '" + m_Name + "' already has an action named '" + name + "'.");
  }
  m_Actions.push_back(std::make_unique<InputAction>(std::move(name), type));
  InputAction& action = *m_Actions.back();
  // An action added to an enabled map starts at once, before the caller can add bindings or
  // handlers.
  if (m_Enabled) action.Enable();
  return action;
}

InputAction* InputActionMap::FindAction(std::string_view name) const {
  for (const auto& a : m_Actions) {
    if (a->Name() == name) return a.get();
  }
  return nullptr;
}

InputAction& InputActionMap::operator[](std::string_view name) const {
  InputAction* action = FindAction(name);
  if (!action) {
    throw EngineException("Input action map '" + m_Name + "' has no action named '" + std::string(name) + "'.");
  }
  return *action;
}

void InputActionMap::Enable() {
  if (m_Enabled) return;
  // Set before the actions are enabled, since their handlers may run during that and a nested
  // Enable must return early.
  m_Enabled = true;
  GetInputSystem().Register(this);
  for (const auto& a : m_Actions) a->Enable();
}

void InputActionMap::Disable() {
  if (!m_Enabled) return;
  m_Enabled = false;
  // The map is unregistered first, so canceled handlers run by the loop below already see it as
  // disabled.
  GetInputSystem().Unregister(this);
  for (const auto& a : m_Actions) a->Disable();
}

InputActionMap& InputActionAsset::AddMap(std::string name) {
  m_Maps.push_back(std::make_unique<InputActionMap>(std::move(name)));
  return *m_Maps.back();
}

// AddMap does not reject duplicate names; the map added first is the one found.
InputActionMap* InputActionAsset::FindMap(std::string_view name) const {
  for (const auto& m : m_Maps) {
    if (m->Name() == name) return m.get();
  }
  return nullptr;
}

void InputActionAsset::Enable() {
  for (const auto& m : m_Maps) m->Enable();
}

void InputActionAsset::Disable() {
  for (const auto& m : m_Maps) m->Disable();
}

}  // namespace engine
