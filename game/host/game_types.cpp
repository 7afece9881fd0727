/*
 * Gathers the registrations of the engine, framework and game modules into one call, so a world
 * can build components from their type names. Component types go into the registry passed in,
 * while localization readers and procedures are registered without it and are shared by the whole
 * process.
 */
#include "game/host/game_types.h"

#include <memory>

#include "engine/camera/virtual_camera.h"
#include "engine/physics2d/polygon_collider2d.h"
#include "engine/ui/ui_types.h"
#include "framework/components/localization_component.h"
#include "framework/components/register_framework_components.h"
#include "game/camera/camera_component.h"
#include "game/datatablehelper/lua_data_table_helper.h"
#include "game/entity/register_entity_components.h"
#include "game/environment/invest_scene_controller.h"
#include "game/input/input_component.h"
#include "game/input/touch_joystick.h"
#include "game/entry/register_entry_components.h"
#include "game/localization/csv_localization_helper.h"
#include "game/localization/xml_localization_helper.h"
#include "game/luahost/register_luahost_components.h"
#include "game/procedures/register_procedures.h"
#include "game/sdk/sdk_bridge.h"
#include "game/ui/lua/lua_ugui_form.h"
#include "game/ui/register_ui_components.h"
#include "game/ui/widgets/register_widget_types.h"

namespace Brackenly {

// Some modules add their types through a function of their own, others have a single TypeInfo
// registered directly. A new component type needs an entry here or in its module's function to be
// known by name.
void RegisterGameTypes(engine::ComponentTypeRegistry& types) {
  engine::RegisterUiTypes(types);
  engine::RegisterCameraTypes(types);
  engine::RegisterPhysics2DTypes(types);
  framework::RegisterFrameworkComponentTypes(types);
  RegisterEntryComponentTypes(types);
  types.Register(SDKBridge::TypeInfo());
  types.Register(CameraComponent::TypeInfo());
  types.Register(InputComponent::TypeInfo());
  Input::TouchController::RegisterTouchJoystickTypes(types);
  Environment::RegisterEnvironmentTypes(types);
  RegisterLuaHostComponentTypes(types);
  Entity::RegisterEntityComponentTypes(types);
  types.Register(LuaDataTableHelper::TypeInfo());
  UI::RegisterUIComponentTypes(types);
  UI::RegisterLuaUIComponentTypes(types);
  UI::RegisterUIWidgetTypes(types);

  // Registers a factory rather than an instance, so each request builds a new helper owned by the
  // caller. The name is the lookup key and must match what selects the reader.
  framework::LocalizationComponent::RegisterReaderType("CSVLocalizationHelper",
                                                       [] { return std::make_unique<CSVLocalizationHelper>(); });
  framework::LocalizationComponent::RegisterReaderType("XmlLocalizationHelper",
                                                       [] { return std::make_unique<XmlLocalizationHelper>(); });
  // Takes no registry, so calling this function for another world repeats the same process-wide
  // registration.
  RegisterProcedureTypes();
}

}  // namespace Brackenly
