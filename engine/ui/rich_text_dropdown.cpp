/*
 * Keeps a selected index over a list of options and mirrors the chosen option into a caption label
 * and image, both held weakly. The methods that change the list, index or caption targets finish
 * with RefreshShownValue, which works from the current state. Only Set raises the change event,
 * and only when asked to notify.
 */
#include "engine/ui/rich_text_dropdown.h"

#include <algorithm>

namespace engine {

ComponentTypeInfo RichTextDropdown::TypeInfo() {
  // Templates author text-only options as a list of strings.
  FieldDescriptor options;
  options.name = "options";
  options.kind = FieldKind::StringList;
  options.get = [](const Component& c) -> FieldValue {
    std::vector<std::string> texts;
    for (const auto& o : static_cast<const RichTextDropdown&>(c).m_Options) texts.push_back(o.text);
    return texts;
  };
  // Replaces the list but leaves m_Value and the caption alone; Awake clamps the index and
  // refreshes.
  options.set = [](Component& c, const FieldValue& v) {
    auto& self = static_cast<RichTextDropdown&>(c);
    self.m_Options.clear();
    for (const auto& text : std::get<std::vector<std::string>>(v)) self.m_Options.push_back({text, nullptr});
  };
  return DescribeComponent<RichTextDropdown>("RichTextDropdown", {
      std::move(options),
      Field("value", &RichTextDropdown::m_Value),
      Field("captionText", &RichTextDropdown::m_CaptionText),
      Field("captionImage", &RichTextDropdown::m_CaptionImage),
  }, "Selectable");
}

void RichTextDropdown::Awake() {
  // An empty list would give std::clamp an upper bound of -1, below its lower one, so it is
  // handled apart. With 3 options an authored 7 becomes 2.
  m_Value = m_Options.empty() ? 0 : std::clamp(m_Value, 0, static_cast<int>(m_Options.size()) - 1);
  RefreshShownValue();
}

void RichTextDropdown::AddOptions(const std::vector<std::string>& texts) {
  for (const auto& text : texts) m_Options.push_back({text, nullptr});
  RefreshShownValue();
}

void RichTextDropdown::AddOptions(const std::vector<DropdownOption>& options) {
  m_Options.insert(m_Options.end(), options.begin(), options.end());
  RefreshShownValue();
}

void RichTextDropdown::ClearOptions() {
  m_Options.clear();
  m_Value = 0;
  RefreshShownValue();
}

void RichTextDropdown::Set(int value, bool notify) {
  if (m_Options.empty()) return;
  int clamped = std::clamp(value, 0, static_cast<int>(m_Options.size()) - 1);
  // Compared after clamping: with 3 options and index 2 selected, a request for 9 sends no event.
  if (clamped == m_Value) return;
  m_Value = clamped;
  RefreshShownValue();
  if (notify) m_OnValueChanged.Invoke(m_Value);
}

void RichTextDropdown::RefreshShownValue() {
  // Null when the index lies outside the list, as with no options or before Awake has clamped it.
  const DropdownOption* shown =
      m_Value >= 0 && m_Value < static_cast<int>(m_Options.size()) ? &m_Options[static_cast<std::size_t>(m_Value)] : nullptr;
  if (auto label = m_CaptionText.lock(); label && label->IsAlive()) label->SetText(shown ? shown->text : std::string());
  if (auto image = m_CaptionImage.lock(); image && image->IsAlive()) {
    image->SetSprite(shown ? shown->image : nullptr);
    image->SetEnabled(shown && shown->image);
  }
}

}  // namespace engine
