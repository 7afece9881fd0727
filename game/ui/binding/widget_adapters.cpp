/*
 * Does the same for the game's own widgets: pushed values go to the widget through SetValue, and
 * Listen forwards its change events to Lua through Report.
 */
#include "game/ui/binding/widget_adapters.h"

namespace Brackenly::UI::Binding::Adapters {

void RawCustomSliderAdapter::SetValue(float value) {
  if (auto* w = Target()) w->SetValue(value);
}

void RawCustomSliderAdapter::Listen() {
  if (auto* w = Target()) {
    w->OnValueChanged().AddListener(Guard(this, [](RawCustomSliderAdapter& self, float v) { self.Report(v); }));
  }
}

void RawCustomRichTextInputFieldAdapter::SetValue(const std::optional<std::string>& text) {
  // A missing text leaves both the widget and m_Last alone, whereas RawRichTextInputField treats
  // it as "" and clears the field.
  if (!text || (m_Last && *m_Last == *text)) return;
  m_Last = text;
  if (auto* w = Target()) w->SetText(*text);
}

void RawCustomRichTextInputFieldAdapter::Listen() {
  if (auto* w = Target()) {
    w->OnValueChanged().AddListener(
        Guard(this, [](RawCustomRichTextInputFieldAdapter& self, const std::string& text) { self.Report(text); }));
  }
}

// The string passed on is the event's own argument, unchanged.
void RawOnClickRichTextAdapter::Listen() {
  if (auto* w = Target()) {
    w->OnValueChanged().AddListener(
        Guard(this, [](RawOnClickRichTextAdapter& self, const std::string& id) { self.Report(id); }));
  }
}

}  // namespace Brackenly::UI::Binding::Adapters
