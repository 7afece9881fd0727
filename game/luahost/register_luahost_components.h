// Makes the Lua host's component types known to a world's registry.
#pragma once

#include "engine/scene/component_types.h"

namespace Brackenly {

// LuaComponent and every helper component of its template; also registers
// the host's loader with GameEntry (InitCustomsLuaComponents).
void RegisterLuaHostComponentTypes(engine::ComponentTypeRegistry& types);

}  // namespace Brackenly
