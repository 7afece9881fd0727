/*
 * Exposes a widget's own switch and target graphic to templates, and reports it usable only while
 * its scene object's canvas groups allow interaction too.
 */
#include "engine/ui/selectable.h"

#include "engine/ui/canvas_group.h"

namespace engine {

ComponentTypeInfo Selectable::TypeInfo() {
  return DescribeComponent<Selectable>("Selectable", {
      Field("interactable", &Selectable::m_Interactable),
      Field("targetGraphic", &Selectable::m_TargetGraphic),
  });
}

bool Selectable::IsInteractable() const {
  SceneObject* owner = GetSceneObject();
  return m_Interactable && owner && CanvasGroup::AllowsInteraction(*owner);
}

}  // namespace engine
