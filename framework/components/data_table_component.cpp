#include "framework/components/data_table_component.h"

#include "framework/components/event_component.h"
#include "framework/components/resource_component.h"
#include "framework/registry/component_registry.h"

namespace framework {

// The registry holds the managers weakly; the scene owns them, so the raw
// pointers stay valid for the read or delivery that asked.
ResourceManager* DataTableComponent::GetResourceManager() const {
  return ComponentRegistry::Get<ResourceComponent>().get();
}

EventPool* DataTableComponent::GetEventPool() const { return ComponentRegistry::Get<EventComponent>().get(); }

void DataTableComponent::OnDestroy() {
  DataTableManager::Shutdown();
  FrameworkComponent::OnDestroy();
}

}  // namespace framework
