// The network manager as a scene component; channel events go to the
// event component.
#pragma once

#include "engine/scene/component_types.h"
#include "framework/components/manager_component.h"
#include "framework/network/network_manager.h"

namespace framework {

class NetworkComponent final : public UpdatedManagerComponent<NetworkManager> {
 public:
  const char* TypeName() const override { return "NetworkComponent"; }
  static engine::ComponentTypeInfo TypeInfo() {
    return engine::DescribeComponent<NetworkComponent>("NetworkComponent", {});
  }

 protected:
  void Awake() override;
};

}  // namespace framework
