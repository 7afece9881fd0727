/*
 * Hands the type description of each listed component class to one registry, so that a world using
 * that registry can create these components by name. The function asks each class for its static
 * TypeInfo() and passes the result straight on, keeping no state. Template parsing and the UI
 * component's helper look-up both work from such a registry, so this has to run before a scene
 * that uses these types is parsed.
 */
#include "framework/components/register_framework_components.h"

#include "framework/components/base_component.h"
#include "framework/components/data_table_component.h"
#include "framework/components/entity_component.h"
#include "framework/components/download_component.h"
#include "framework/components/event_component.h"
#include "framework/components/localization_component.h"
#include "framework/components/network_component.h"
#include "framework/components/procedure_component.h"
#include "framework/components/resource_component.h"
#include "framework/components/scene_component.h"
#include "framework/components/setting_component.h"
#include "framework/components/small_manager_components.h"
#include "framework/components/sound_component.h"
#include "framework/components/ui_component.h"
#include "framework/ui/ui_form_logic.h"
#include "framework/components/web_request_component.h"

namespace framework {

// A new component class needs a line here besides its own TypeInfo(). The order of the lines does
// not set the order in which components run; a component states that itself through
// ExecutionOrder(), as ProcedureComponent does.
void RegisterFrameworkComponentTypes(engine::ComponentTypeRegistry& types) {
  types.Register(BaseComponent::TypeInfo());
  types.Register(ConfigComponent::TypeInfo());
  types.Register(DataNodeComponent::TypeInfo());
  types.Register(DebuggerComponent::TypeInfo());
  types.Register(DataTableComponent::TypeInfo());
  types.Register(Entity::TypeInfo());
  types.Register(EntityComponent::TypeInfo());
  types.Register(DownloadComponent::TypeInfo());
  types.Register(EventComponent::TypeInfo());
  types.Register(FileSystemComponent::TypeInfo());
  types.Register(LocalizationComponent::TypeInfo());
  types.Register(NetworkComponent::TypeInfo());
  types.Register(ObjectPoolComponent::TypeInfo());
  types.Register(ProcedureComponent::TypeInfo());
  types.Register(ResourceComponent::TypeInfo());
  types.Register(SceneComponent::TypeInfo());
  types.Register(SettingComponent::TypeInfo());
  types.Register(SoundComponent::TypeInfo());
  types.Register(UIComponent::TypeInfo());
  types.Register(UIFormLogic::TypeInfo());
  types.Register(UIForm::TypeInfo());
  types.Register(WebRequestComponent::TypeInfo());
}

}  // namespace framework
