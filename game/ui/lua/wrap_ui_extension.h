// Brackenly.UIExtension (after RegisterLuaUGuiFormLua and
// Brackenly.UIComponent).
#pragma once

struct lua_State;

namespace Brackenly::UI {

void RegisterUIExtensionLua(lua_State* L);

}  // namespace Brackenly::UI
