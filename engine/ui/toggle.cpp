/*
 * Keeps an on/off state in step with a check graphic, a group and listeners. m_Group is the group
 * asked for, while m_RegisteredWith is the one actually joined, which happens only while the
 * toggle is active and enabled. Clicks and setters all go through Set.
 */
#include "engine/ui/toggle.h"

#include <algorithm>

#include "engine/ui/toggle_group.h"

namespace engine {

ComponentTypeInfo Toggle::TypeInfo() {
  return DescribeComponent<Toggle>("Toggle", {
      Field("isOn", &Toggle::m_IsOn),
      Field("group", &Toggle::m_Group),
      Field("graphic", &Toggle::m_Graphic),
  }, "Selectable");
}

// Leaves the old group first. On an inactive toggle only m_Group is stored, and OnEnable registers
// later.
void Toggle::SetGroup(ToggleGroup* group) {
  if (auto old = m_RegisteredWith.lock()) old->Unregister(*this);
  m_RegisteredWith.reset();
  m_Group = WeakFrom(group);
  if (group && IsActiveAndEnabled()) {
    group->Register(*this);
    m_RegisteredWith = m_Group;
    if (m_IsOn) group->NotifyToggleOn(*this);
  }
}

void Toggle::SetCheckGraphic(Graphic* graphic) {
  m_Graphic = WeakFrom(graphic);
  ShowState();
}

void Toggle::OnEnable() {
  if (auto group = m_Group.lock(); group && group->IsAlive()) {
    group->Register(*this);
    m_RegisteredWith = group;
  }
  ShowState();
}

void Toggle::OnDisable() {
  if (auto group = m_RegisteredWith.lock()) group->Unregister(*this);
  m_RegisteredWith.reset();
}

void Toggle::Set(bool value, bool notify) {
  // An unchanged value ends here, so listeners hear only real changes.
  if (value == m_IsOn) return;
  auto group = m_RegisteredWith.lock();
  bool grouped = group && group->IsActiveAndEnabled() && IsActiveAndEnabled();
  if (grouped && !value && !group->AllowSwitchOff()) {
    bool anotherOn = false;
    for (Toggle* t : group->ActiveToggles()) anotherOn = anotherOn || t != this;
    if (!anotherOn) return;  // the last toggle on stays on
  }
  // The state is stored before the group is told, so the group already finds this toggle on.
  // Listeners run last and see the updated graphic.
  m_IsOn = value;
  if (grouped && value) group->NotifyToggleOn(*this, notify);
  ShowState();
  if (notify) m_OnValueChanged.Invoke(m_IsOn);
}

void Toggle::ShowState() {
  if (auto graphic = m_Graphic.lock(); graphic && graphic->IsAlive()) graphic->SetEnabled(m_IsOn);
}

void Toggle::OnPointerClick(PointerEventData& data) {
  if (data.button != PointerButton::Left || !IsActiveAndEnabled() || !IsInteractable()) return;
  SetIsOn(!m_IsOn);
}

}  // namespace engine
