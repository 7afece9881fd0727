// Brackenly.UGuiForm (unless registered already) and
// Brackenly.LuaUGuiForm (after RegisterLuaUGuiHelperLua).
#pragma once

struct lua_State;

namespace Brackenly::UI {

void RegisterLuaUGuiFormLua(lua_State* L);

}  // namespace Brackenly::UI
