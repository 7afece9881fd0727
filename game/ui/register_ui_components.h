// Makes the game's form logic, helpers, dialogs and routine runner known to
// a world's component-type registry (after the framework's types).
#pragma once

#include "engine/scene/component_types.h"

namespace Brackenly::UI {

void RegisterUIComponentTypes(engine::ComponentTypeRegistry& types);

}  // namespace Brackenly::UI
