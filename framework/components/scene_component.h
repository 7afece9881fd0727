// The scene manager as a scene component: additive scenes are read through
// the resource component and built as root objects of this world; its
// events go to the event component.
#pragma once

#include <memory>

#include "engine/scene/component_types.h"
#include "framework/components/framework_component.h"
#include "framework/scene/scene_manager.h"

namespace framework {

class SceneComponent final : public FrameworkComponent {
 public:
  const char* TypeName() const override { return "SceneComponent"; }
  static engine::ComponentTypeInfo TypeInfo() { return engine::DescribeComponent<SceneComponent>("SceneComponent", {}); }

  // The manager; exists from Awake on (the resource component must be
  // awake first, else the start-up is fatal).
  SceneManager* Manager() const { return m_Manager.get(); }

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  std::unique_ptr<SceneManager> m_Manager;
};

}  // namespace framework
