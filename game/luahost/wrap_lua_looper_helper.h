// Brackenly.LuaLooperHelper.
#pragma once

struct lua_State;

namespace Brackenly {

void RegisterLuaLooperHelperLua(lua_State* L);

}  // namespace Brackenly
