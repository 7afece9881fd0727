// The entity manager as a scene component: instances live under its object
// ("Entity Instances"), templates come through the resource component and
// events go to the event component. Groups are configured by fields.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/component_types.h"
#include "framework/components/manager_component.h"
#include "framework/entity/entity_manager.h"

namespace framework {

class EntityComponent final : public UpdatedManagerComponent<EntityManager> {
 public:
  const char* TypeName() const override { return "EntityComponent"; }
  static engine::ComponentTypeInfo TypeInfo();

 protected:
  // Connects the manager and adds the configured groups, all with the
  // configured pool settings. Bad settings are a fatal start-up error.
  void Awake() override;

 private:
  std::vector<std::string> m_EntityGroups;
  float m_InstanceAutoReleaseInterval = 60.0F;
  int m_InstanceCapacity = 16;
  float m_InstanceExpireTime = 60.0F;
  int m_InstancePriority = 0;
};

}  // namespace framework
