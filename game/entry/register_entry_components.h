// Makes the game-entry component types known to a world's registry.
#pragma once

#include "engine/scene/component_types.h"

namespace Brackenly {

void RegisterEntryComponentTypes(engine::ComponentTypeRegistry& types);

}  // namespace Brackenly
