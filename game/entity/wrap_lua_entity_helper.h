// Lua class Brackenly.LuaEntityHelper (LuaMgr.GetLuaEntityHelper).
#pragma once

struct lua_State;

namespace Brackenly {

void RegisterLuaEntityHelperLua(lua_State* L);

}  // namespace Brackenly
