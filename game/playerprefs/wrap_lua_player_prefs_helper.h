// Lua registration of the player-prefs helper.
#pragma once

struct lua_State;

namespace Brackenly {

// Registers Brackenly.LuaPlayerPrefsHelper (Engine.Component must be registered first).
void RegisterLuaPlayerPrefsHelperLua(lua_State* L);

}  // namespace Brackenly
