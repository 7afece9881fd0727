/*
 * Keeps a set of toggles to the group rule, holding them weakly so that the group does not keep
 * one alive. ActiveToggles() takes a snapshot of the live toggles that are on; the methods that
 * switch toggles work from it. They write m_IsOn first, then call ShowState(), then the listeners,
 * so a listener sees the new state.
 */
#include "engine/ui/toggle_group.h"

#include "engine/ui/toggle.h"

namespace engine {

ComponentTypeInfo ToggleGroup::TypeInfo() {
  return DescribeComponent<ToggleGroup>("ToggleGroup", {Field("allowSwitchOff", &ToggleGroup::m_AllowSwitchOff)});
}

void ToggleGroup::Register(Toggle& toggle) {
  // A second registration of the same toggle is ignored, so ToggleCount() counts it once.
  for (const auto& t : m_Toggles) {
    if (t.lock().get() == &toggle) return;
  }
  m_Toggles.push_back(WeakFrom(&toggle));
}

void ToggleGroup::Unregister(Toggle& toggle) {
  // Expired entries are dropped in the same pass.
  std::erase_if(m_Toggles, [&](const std::weak_ptr<Toggle>& t) {
    auto locked = t.lock();
    return !locked || locked.get() == &toggle;
  });
}

int ToggleGroup::ToggleCount() const {
  int n = 0;
  for (const auto& t : m_Toggles) n += IsValid(t) ? 1 : 0;
  return n;
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
  std::vector<Toggle*> on;
  for (const auto& t : m_Toggles) {
    auto locked = t.lock();
    if (locked && locked->IsAlive() && locked->IsOn()) on.push_back(locked.get());
  }
  return on;
}

bool ToggleGroup::AnyTogglesOn() const { return !ActiveToggles().empty(); }

void ToggleGroup::NotifyToggleOn(Toggle& toggle, bool notify) {
  for (Toggle* other : ActiveToggles()) {
    if (other == &toggle) continue;
    other->m_IsOn = false;  // direct: the group rule must not refuse it
    other->ShowState();
    if (notify) other->m_OnValueChanged.Invoke(false);
  }
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
  for (Toggle* t : ActiveToggles()) {
    t->m_IsOn = false;
    t->ShowState();
    if (notify) t->m_OnValueChanged.Invoke(false);
  }
}

void ToggleGroup::EnsureValidState() {
  auto on = ActiveToggles();
  if (!m_AllowSwitchOff && on.empty()) {
    for (const auto& t : m_Toggles) {
      if (auto locked = t.lock(); locked && locked->IsAlive()) {
        locked->m_IsOn = true;
        locked->ShowState();
        locked->m_OnValueChanged.Invoke(true);
        return;
      }
    }
  }
  // Registration order decides: with the second and fourth toggles on, the second stays and the
  // fourth goes off.
  if (on.size() > 1) NotifyToggleOn(*on.front());
}

}  // namespace engine
