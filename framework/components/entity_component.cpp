/*
 * Connects the entity manager to the world and to the resource and event components, then creates
 * the configured entity groups. Awake passes the services in first, adds the groups next and
 * registers the component last. Frame updates and shutdown are inherited from
 * UpdatedManagerComponent.
 */
#include "framework/components/entity_component.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "framework/components/event_component.h"
#include "framework/components/resource_component.h"
#include "framework/core/app_environment.h"
#include "framework/core/exception.h"
#include "framework/registry/component_registry.h"

namespace framework {

engine::ComponentTypeInfo EntityComponent::TypeInfo() {
  return engine::DescribeComponent<EntityComponent>(
      "EntityComponent",
      {
          engine::Field("entityGroups", &EntityComponent::m_EntityGroups),
          engine::Field("instanceAutoReleaseInterval", &EntityComponent::m_InstanceAutoReleaseInterval),
          engine::Field("instanceCapacity", &EntityComponent::m_InstanceCapacity),
          engine::Field("instanceExpireTime", &EntityComponent::m_InstanceExpireTime),
          engine::Field("instancePriority", &EntityComponent::m_InstancePriority),
      });
}

void EntityComponent::Awake() {
  EntityManagerServices services;
  services.World = &GetWorld();
  // Looked up at each use: either may be torn down before this component.
  services.Resources = []() -> ResourceManager* { return ComponentRegistry::Get<ResourceComponent>().get(); };
  services.Events = []() -> EventPool* { return ComponentRegistry::Get<EventComponent>().get(); };
  services.InstanceRootParent = GetTransform();
  // The services are moved into the manager, so the local must not be used after this.
  Initialize(std::move(services));
  for (const auto& name : m_EntityGroups) {
    try {
      // A false result is taken as a repeated name and only logged, and the loop goes on: the
      // names A, B, A give two groups and one warning. A FrameworkException instead ends the
      // start-up below.
      if (!AddEntityGroup(name, m_InstanceAutoReleaseInterval, m_InstanceCapacity, m_InstanceExpireTime,
                          m_InstancePriority)) {
        engine::LogWarning("Entity group '{}' is listed twice in the entity component; it is added once.", name);
      }
    } catch (const FrameworkException& e) {
      AppEnvironment::ReportFatal(fmt::format("Bad entity group '{}' in the entity component: {}", name, e.what()));
      // Returning here skips the base Awake, so the component never enters the registry from this
      // call; groups added before the bad one stay in the manager.
      return;
    }
  }
  FrameworkComponent::Awake();
}

}  // namespace framework
