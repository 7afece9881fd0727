// Lua registration of the tween helper.
#pragma once

struct lua_State;

namespace Brackenly::UI {

// Registers Brackenly.LuaUGuiTweenHelper (after Brackenly.LuaUGuiHelper).
void RegisterLuaUGuiTweenHelperLua(lua_State* L);

}  // namespace Brackenly::UI
