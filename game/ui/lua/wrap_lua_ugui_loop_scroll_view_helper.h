// Lua registration of the list helper.
#pragma once

struct lua_State;

namespace Brackenly::UI {

// Registers Brackenly.LuaUGuiLoopScrollViewHelper.
void RegisterLuaUGuiLoopScrollViewHelperLua(lua_State* L);

}  // namespace Brackenly::UI
