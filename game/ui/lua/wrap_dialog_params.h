// Lua registration of the native dialog's parameters.
#pragma once

struct lua_State;

namespace Brackenly::UI {

// Registers Brackenly.UI.DialogParams (also Brackenly.DialogParams).
void RegisterDialogParamsLua(lua_State* L);

}  // namespace Brackenly::UI
