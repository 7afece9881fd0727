// Brackenly.LuaUGuiHelper (after RegisterEngineUiLua and
// Engine.SceneObject / Engine.Transform).
#pragma once

struct lua_State;

namespace Brackenly::UI {

void RegisterLuaUGuiHelperLua(lua_State* L);

}  // namespace Brackenly::UI
