// Lua registration of list rows and form items.
#pragma once

struct lua_State;

namespace Brackenly::UI {

// Registers Brackenly.LuaUGuiListItem and Brackenly.LuaUGuiUIFormItem
// (after Brackenly.LuaUGuiHelper and the engine widgets).
void RegisterLuaUGuiListItemLua(lua_State* L);

}  // namespace Brackenly::UI
