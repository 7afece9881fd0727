// Brackenly.LuaComponent (after its helpers).
#pragma once

struct lua_State;

namespace Brackenly {

void RegisterLuaComponentLua(lua_State* L);

}  // namespace Brackenly
