// The UI manager as a scene component. When it wakes it builds the root of
// every group and form instance, the child "UI Form Instances" (a canvas
// over the screen), makes the form helper and adds the configured groups,
// each a child of that root with a group helper. Helper types are named by
// registered component type; form assets load through the resource
// component and notifications are fired on the event component.
#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/component_types.h"
#include "framework/components/framework_component.h"
#include "framework/ui/ui_manager.h"

namespace framework {

class UIComponent final : public FrameworkComponent, public UIManager {
 public:
  const char* TypeName() const override { return "UIComponent"; }
  static engine::ComponentTypeInfo TypeInfo();

  using UIManager::AddUIGroup;
  // Adds a group with a new helper object under the instance root; false
  // when the name is taken or the helper can not be made (logged).
  bool AddUIGroup(const std::string& uiGroupName, int depth = 0);

  // "UI Form Instances" (null before Awake).
  engine::Transform* InstanceRoot() const;

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  float m_InstanceAutoReleaseInterval = 60.0F;
  int m_InstanceCapacity = 16;
  float m_InstanceExpireTime = 60.0F;
  int m_InstancePriority = 0;
  std::string m_UIFormHelperTypeName = "UGuiFormHelper";
  std::string m_UIGroupHelperTypeName = "UGuiGroupHelper";
  std::vector<std::string> m_UIGroupNames;
  std::vector<int> m_UIGroupDepths;  // one per name
  glm::vec2 m_ScreenSize{1080.0F, 1920.0F};
  std::weak_ptr<engine::SceneObject> m_InstanceRoot;
};

}  // namespace framework
