// The one table of everything the game makes known by name: component types
// for templates, localization readers and procedures.
#pragma once

#include "engine/scene/component_types.h"

namespace Brackenly {

// Registers every framework and game component type on `types`, and the
// process-wide reader and procedure types. Safe to call for several worlds.
void RegisterGameTypes(engine::ComponentTypeRegistry& types);

}  // namespace Brackenly
