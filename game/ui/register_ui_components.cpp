/*
 * Hands six type descriptions to the world's component-type registry. The UGuiForm entry stands
 * only as a base, since its create function throws, so forms are built from the derived types.
 */
#include "game/ui/register_ui_components.h"

#include "game/ui/dialog_form.h"
#include "game/ui/frame_routines.h"
#include "game/ui/ugui_form.h"
#include "game/ui/ugui_form_helper.h"
#include "game/ui/ugui_group_helper.h"
#include "game/ui/update_resource_form.h"

namespace Brackenly::UI {

void RegisterUIComponentTypes(engine::ComponentTypeRegistry& types) {
  types.Register(UGuiForm::TypeInfo());
  types.Register(UGuiFormHelper::TypeInfo());
  types.Register(UGuiGroupHelper::TypeInfo());
  types.Register(DialogForm::TypeInfo());
  types.Register(UpdateResourceForm::TypeInfo());
  types.Register(RoutineRunner::TypeInfo());
}

}  // namespace Brackenly::UI
