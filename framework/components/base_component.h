// The base component: frame rate, game speed (applied to the world's time
// scale), editor resource mode and language, and the shutdown request.
#pragma once

#include "engine/scene/component_types.h"
#include "framework/base/base_manager.h"
#include "framework/components/framework_component.h"

namespace framework {

class BaseComponent final : public FrameworkComponent, public BaseManager {
 public:
  const char* TypeName() const override { return "BaseComponent"; }
  int ExecutionOrder() const override { return -110; }  // speed is applied before other managers run
  static engine::ComponentTypeInfo TypeInfo();

 protected:
  void Awake() override;
  void Update() override;

 private:
  bool m_EditorResourceMode = true;
  int m_FrameRate = 30;
  float m_GameSpeed = 1.0F;
  int m_EditorLanguage = 0;
};

}  // namespace framework
