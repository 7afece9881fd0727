// One place that makes every framework manager component known to a world's
// component-type registry.
#pragma once

#include "engine/scene/component_types.h"

namespace framework {

void RegisterFrameworkComponentTypes(engine::ComponentTypeRegistry& types);

}  // namespace framework
