// Registers the game's widget components with a component type registry.
#pragma once

#include "engine/scene/component_types.h"

namespace Brackenly::UI {

void RegisterUIWidgetTypes(engine::ComponentTypeRegistry& types);

}  // namespace Brackenly::UI
