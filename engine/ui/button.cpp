/*
 * Turns a left click into a call of the click listeners, unless the button is inactive, disabled
 * or not interactable.
 */
#include "engine/ui/button.h"

namespace engine {

ComponentTypeInfo Button::TypeInfo() { return DescribeComponent<Button>("Button", {}, "Selectable"); }

void Button::Press() {
  if (!IsActiveAndEnabled() || !IsInteractable()) return;
  m_OnClick.Invoke();
}

void Button::OnPointerClick(PointerEventData& data) {
  if (data.button != PointerButton::Left) return;
  Press();
}

}  // namespace engine
