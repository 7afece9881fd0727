// Toggle groups: at most one of their toggles is on.
#pragma once

#include <memory>
#include <vector>

#include "engine/scene/component_types.h"

namespace engine {

class Toggle;

class ToggleGroup : public Component {
 public:
  const char* TypeName() const override { return "ToggleGroup"; }
  static ComponentTypeInfo TypeInfo();

  // When false, one toggle always stays on.
  bool AllowSwitchOff() const { return m_AllowSwitchOff; }
  void SetAllowSwitchOff(bool value) { m_AllowSwitchOff = value; }

  bool AnyTogglesOn() const;
  // Registered toggles that are on.
  std::vector<Toggle*> ActiveToggles() const;
  // Turns every toggle off (even without allowSwitchOff).
  void SetAllTogglesOff(bool notify = true);
  // Turns the others off after `toggle` came on.
  void NotifyToggleOn(Toggle& toggle, bool notify = true);
  // Keeps one toggle on (the first registered) unless switching off is allowed.
  void EnsureValidState();

  int ToggleCount() const;

 protected:
  void Start() override { EnsureValidState(); }

 private:
  friend class Toggle;
  void Register(Toggle& toggle);
  void Unregister(Toggle& toggle);

  bool m_AllowSwitchOff = false;
  std::vector<std::weak_ptr<Toggle>> m_Toggles;
};

}  // namespace engine
