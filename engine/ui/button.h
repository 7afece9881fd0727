// Buttons: run their onClick listeners when clicked while interactable.
#pragma once

#include "engine/ui/pointer_events.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_event.h"

namespace engine {

class Button : public Selectable, public IPointerClickHandler {
 public:
  const char* TypeName() const override { return "Button"; }
  static ComponentTypeInfo TypeInfo();

  UiEvent<>& OnClick() { return m_OnClick; }
  // What a left click does: onClick runs when the button is running and interactable.
  void Press();
  void OnPointerClick(PointerEventData& data) override;

 private:
  UiEvent<> m_OnClick;
};

}  // namespace engine
