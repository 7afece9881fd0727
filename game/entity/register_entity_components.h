// Registers the game's entity logics and the model component with a world.
#pragma once

#include "engine/scene/component_types.h"

namespace Brackenly::Entity {

void RegisterEntityComponentTypes(engine::ComponentTypeRegistry& types);

}  // namespace Brackenly::Entity
