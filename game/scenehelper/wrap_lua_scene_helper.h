// Lua registration of the scene helper.
#pragma once

struct lua_State;

namespace Brackenly {

// Registers Brackenly.LuaSceneHelper (Engine.Component must be registered first).
void RegisterLuaSceneHelperLua(lua_State* L);

}  // namespace Brackenly
