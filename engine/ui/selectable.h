// Selectables: the base of interactive widgets (buttons, toggles, sliders,
// input fields, dropdowns): the interactable switch.
#pragma once

#include <memory>

#include "engine/scene/component_types.h"
#include "engine/ui/graphic.h"

namespace engine {

class Selectable : public Component {
 public:
  const char* TypeName() const override { return "Selectable"; }
  static ComponentTypeInfo TypeInfo();

  bool Interactable() const { return m_Interactable; }
  void SetInteractable(bool value) { m_Interactable = value; }
  // Own switch, and every canvas group above allows interaction.
  bool IsInteractable() const;
  // The graphic that shows the widget's state (optional).
  std::shared_ptr<Graphic> TargetGraphic() const { return m_TargetGraphic.lock(); }
  void SetTargetGraphic(Graphic* graphic) { m_TargetGraphic = WeakFrom(graphic); }

 protected:
  bool m_Interactable = true;
  std::weak_ptr<Graphic> m_TargetGraphic;
};

}  // namespace engine
