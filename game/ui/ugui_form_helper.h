// The game's form helper: instances are built from object templates,
// placed under their group's canvas, and released by giving the template
// back to the resource manager and destroying the instance.
#pragma once

#include <memory>

#include "engine/scene/component_types.h"
#include "framework/resource/resource_manager.h"
#include "framework/ui/ui_helpers.h"

namespace Brackenly::UI {

class UGuiFormHelper final : public framework::UIFormHelperBase {
 public:
  const char* TypeName() const override { return "UGuiFormHelper"; }
  static engine::ComponentTypeInfo TypeInfo();

  // Builds the object template as a root object; throws FrameworkException
  // naming the asset when it is not an object template.
  std::shared_ptr<engine::Object> InstantiateUIForm(const std::shared_ptr<engine::Asset>& uiFormAsset) override;
  // Null (nothing touched) unless the instance is a live scene object; else
  // the instance moves under the group helper's object with scale 1 and its
  // framework form is returned (added when missing).
  framework::UIForm* CreateUIForm(const std::shared_ptr<engine::Object>& uiFormInstance, framework::UIGroup& uiGroup,
                                  const std::any& userData) override;
  void ReleaseUIForm(const std::shared_ptr<engine::Asset>& uiFormAsset,
                     const std::shared_ptr<engine::Object>& uiFormInstance) override;

 protected:
  void Start() override;

 private:
  framework::ResourceManager* ResourceManager();

  std::weak_ptr<engine::Component> m_ResourceComponent;  // the framework's resource component
};

}  // namespace Brackenly::UI
