// Lua registration of the localization helper.
#pragma once

struct lua_State;

namespace Brackenly {

// Registers Brackenly.LuaLocalizationHelper.
void RegisterLuaLocalizationHelperLua(lua_State* L);

}  // namespace Brackenly
