// The settings store as a scene component; the file lives in the
// environment's persistent data path and is read when the component wakes.
#pragma once

#include "engine/scene/component_types.h"
#include "framework/components/framework_component.h"
#include "framework/setting/setting_store.h"

namespace framework {

class SettingComponent final : public FrameworkComponent, public SettingStore {
 public:
  SettingComponent();
  const char* TypeName() const override { return "SettingComponent"; }
  static engine::ComponentTypeInfo TypeInfo() {
    return engine::DescribeComponent<SettingComponent>("SettingComponent", {});
  }

 protected:
  void Awake() override;
  // Requested saves are written once, after the frame's updates.
  void LateUpdate() override;
  void OnDestroy() override;
};

}  // namespace framework
