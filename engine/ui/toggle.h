// Toggles: an on/off switch, optionally one of a group where one is on.
#pragma once

#include <memory>

#include "engine/ui/graphic.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_event.h"

namespace engine {

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler {
 public:
  const char* TypeName() const override { return "Toggle"; }
  static ComponentTypeInfo TypeInfo();

  bool IsOn() const { return m_IsOn; }
  // Sets the state and notifies onValueChanged when it changed. In a running
  // group that does not allow switching off, the last toggle on stays on;
  // turning one on turns the others of the group off.
  void SetIsOn(bool value) { Set(value, true); }
  void SetIsOnWithoutNotify(bool value) { Set(value, false); }

  std::shared_ptr<ToggleGroup> Group() const { return m_Group.lock(); }
  // Moves the toggle to another group (null: none).
  void SetGroup(ToggleGroup* group);
  // Shown (enabled) while the toggle is on.
  void SetCheckGraphic(Graphic* graphic);

  UiEvent<bool>& OnValueChanged() { return m_OnValueChanged; }
  // A left click flips the state when interactable.
  void OnPointerClick(PointerEventData& data) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class ToggleGroup;
  void Set(bool value, bool notify);
  void ShowState();

  bool m_IsOn = false;
  std::weak_ptr<ToggleGroup> m_Group;
  std::weak_ptr<Graphic> m_Graphic;
  std::weak_ptr<ToggleGroup> m_RegisteredWith;
  UiEvent<bool> m_OnValueChanged;
};

}  // namespace engine
