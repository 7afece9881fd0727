#include "framework/components/register_framework_components.h"

#include "framework/components/base_component.h"
#include "framework/components/data_table_component.h"
#include "framework/components/event_component.h"
#include "framework/components/localization_component.h"
#include "framework/components/procedure_component.h"
#include "framework/components/resource_component.h"
#include "framework/components/setting_component.h"

namespace framework {

void RegisterFrameworkComponentTypes(engine::ComponentTypeRegistry& types) {
  types.Register(BaseComponent::TypeInfo());
  types.Register(DataTableComponent::TypeInfo());
  types.Register(EventComponent::TypeInfo());
  types.Register(LocalizationComponent::TypeInfo());
  types.Register(ProcedureComponent::TypeInfo());
  types.Register(ResourceComponent::TypeInfo());
  types.Register(SettingComponent::TypeInfo());
}

}  // namespace framework
