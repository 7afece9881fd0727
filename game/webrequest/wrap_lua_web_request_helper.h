// Lua registration of the web-request helper.
#pragma once

struct lua_State;

namespace Brackenly::Network {

// Registers Brackenly.LuaWebRequestHelper (Engine.Component must be registered first).
void RegisterLuaWebRequestHelperLua(lua_State* L);

}  // namespace Brackenly::Network
