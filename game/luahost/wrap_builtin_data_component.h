// Brackenly.BuildInfo, Brackenly.BuiltinDataComponent.
#pragma once

struct lua_State;

namespace Brackenly {

void RegisterBuiltinDataComponentLua(lua_State* L);

}  // namespace Brackenly
