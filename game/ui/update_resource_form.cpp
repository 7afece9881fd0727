/*
 * Shows progress by writing a number to a slider and a text to a label, both held weakly.
 */
#include "game/ui/update_resource_form.h"

namespace Brackenly::UI {

engine::ComponentTypeInfo UpdateResourceForm::TypeInfo() {
  return engine::DescribeComponent<UpdateResourceForm>(
      "UpdateResourceForm", {
                                engine::Field("m_DescriptionText", &UpdateResourceForm::m_DescriptionText),
                                engine::Field("m_ProgressSlider", &UpdateResourceForm::m_ProgressSlider),
                            });
}

// Each widget is checked on its own, so a missing slider does not stop the text; progress is
// passed on unscaled.
void UpdateResourceForm::SetProgress(float progress, const std::string& description) {
  if (auto slider = m_ProgressSlider.lock(); slider && slider->IsAlive()) slider->SetValue(progress);
  if (auto label = m_DescriptionText.lock(); label && label->IsAlive()) label->SetText(description);
}

}  // namespace Brackenly::UI
