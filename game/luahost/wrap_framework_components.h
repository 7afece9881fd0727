// The framework's manager components and their enumerations.
#pragma once

struct lua_State;

namespace Brackenly {

void RegisterFrameworkComponentsLua(lua_State* L);

}  // namespace Brackenly
