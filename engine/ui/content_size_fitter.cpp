/*
 * Resizes a rect along each constrained axis to the largest size its object's enabled layout
 * elements ask for. LateUpdate repeats this every frame through Fit, where axis 0 is the width and
 * 1 the height.
 */
#include "engine/ui/content_size_fitter.h"

#include <algorithm>

#include "engine/scene/rect_transform.h"
#include "engine/ui/layout_element.h"

namespace engine {

ComponentTypeInfo ContentSizeFitter::TypeInfo() {
  std::vector<EnumEntry> modes{{"Unconstrained", 0}, {"MinSize", 1}, {"PreferredSize", 2}};
  return DescribeComponent<ContentSizeFitter>("ContentSizeFitter", {
      EnumField("horizontalFit", &ContentSizeFitter::m_HorizontalFit, modes),
      EnumField("verticalFit", &ContentSizeFitter::m_VerticalFit, modes),
  });
}

void ContentSizeFitter::Fit(int axis) {
  FitMode mode = axis == 0 ? m_HorizontalFit : m_VerticalFit;
  SceneObject* owner = GetSceneObject();
  RectTransform* rect = owner ? owner->GetRectTransform() : nullptr;
  if (mode == FitMode::Unconstrained || !rect) return;
  // Starting from 0 means that negative requests are ignored and that a constrained axis without
  // elements becomes 0. Preferred widths of 120 and 80 give 120.
  float size = 0;
  for (const auto& component : owner->Components()) {
    // Layout elements are found by interface, so any component type that implements it takes part.
    auto* element = dynamic_cast<ILayoutElement*>(component.get());
    if (!element || !component->IsEnabled()) continue;
    float value = mode == FitMode::MinSize ? (axis == 0 ? element->MinWidth() : element->MinHeight())
                                           : (axis == 0 ? element->PreferredWidth() : element->PreferredHeight());
    size = std::max(size, value);
  }
  // The setter takes both axes, so the other one is passed back at its current size.
  glm::vec2 current = rect->GetRect().Size();
  current[axis] = size;
  rect->SetSizeWithCurrentAnchors(current);
}

void ContentSizeFitter::SetLayoutHorizontal() { Fit(0); }
void ContentSizeFitter::SetLayoutVertical() { Fit(1); }

void ContentSizeFitter::LateUpdate() {
  // Width first: a label's preferred height depends on it.
  SetLayoutHorizontal();
  SetLayoutVertical();
}

}  // namespace engine
