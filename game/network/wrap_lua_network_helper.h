// Lua registration of the network helper and its channel-message codes.
#pragma once

struct lua_State;

namespace Brackenly::Network {

// Registers Brackenly.LuaNetworkHelper and Brackenly.MessagersTpye
// (Engine.Component must be registered first).
void RegisterLuaNetworkHelperLua(lua_State* L);

}  // namespace Brackenly::Network
