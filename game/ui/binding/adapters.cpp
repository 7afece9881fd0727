/*
 * Carries values between Lua and the engine widgets. SetValue pushes into the widget; Listen hooks
 * a widget event to Report or Act, which run the Lua callback. Both reach the widget through
 * Target and do nothing once it is gone.
 */
#include "game/ui/binding/adapters.h"

namespace Brackenly::UI::Binding::Adapters {

void RawTextAdapter::SetValue(const std::optional<std::string>& text) {
  if (auto* w = Target()) w->SetText(text.value_or(std::string()));
}

void RawSliderAdapter::SetValue(float value) {
  if (auto* w = Target()) w->SetValue(value);
}

void RawButtonAdapter::Listen() {
  if (auto* w = Target()) w->OnClick().AddListener(Guard(this, [](RawButtonAdapter& self) { self.Act(); }));
}

void RawToggleAdapter::SetValue(bool isOn) {
  if (isOn == m_Last) return;
  // Stored before the widget is touched, so if the change leads Lua to push the same value back,
  // that push ends at the check above.
  m_Last = isOn;
  if (auto* w = Target()) w->SetIsOn(isOn);
}

void RawToggleAdapter::Listen() {
  if (auto* w = Target()) {
    w->OnValueChanged().AddListener(Guard(this, [](RawToggleAdapter& self, bool on) { self.Report(on); }));
  }
}

void RawRichTextAdapter::SetValue(const std::optional<std::string>& text) {
  if (auto* w = Target()) w->SetText(text.value_or(std::string()));
}

void RawRichTextInputField::SetValue(const std::optional<std::string>& text) {
  const std::string value = text.value_or(std::string());
  // Being optional, m_Last differs from every text at first, so even a first push of "" reaches
  // the widget.
  if (m_Last && *m_Last == value) return;
  m_Last = value;
  if (auto* w = Target()) w->SetText(value);
}

void RawRichTextInputField::Listen() {
  if (auto* w = Target()) {
    w->OnEndEdit().AddListener(
        Guard(this, [](RawRichTextInputField& self, const std::string& text) { self.Report(text); }));
  }
}

void RawRichTextDropdownAdapter::SetValue(std::int32_t index) {
  if (index == m_Last) return;
  m_Last = index;
  if (auto* w = Target()) w->SetValue(index);
}

void RawRichTextDropdownAdapter::Listen() {
  if (auto* w = Target()) {
    // The first option, index 0, is reported as 1; SetValue applies no such shift.
    w->OnValueChanged().AddListener(
        Guard(this, [](RawRichTextDropdownAdapter& self, int index) { self.Report(index + 1); }));
  }
}

}  // namespace Brackenly::UI::Binding::Adapters
