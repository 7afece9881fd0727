// The built-in progress view shown while resources download.
#pragma once

#include <memory>
#include <string>

#include "engine/scene/component_types.h"
#include "engine/ui/slider.h"
#include "engine/ui/text_label.h"

namespace Brackenly::UI {

class UpdateResourceForm final : public engine::Component {
 public:
  const char* TypeName() const override { return "UpdateResourceForm"; }
  static engine::ComponentTypeInfo TypeInfo();

  // Slider value := progress, description label := description.
  void SetProgress(float progress, const std::string& description);

 private:
  std::weak_ptr<engine::TextLabel> m_DescriptionText;
  std::weak_ptr<engine::Slider> m_ProgressSlider;
};

}  // namespace Brackenly::UI
