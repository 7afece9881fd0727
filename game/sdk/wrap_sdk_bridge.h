// Lua side of the SDK bridge: the class Brackenly.SDKBridge and its
// FunctionType table.
#pragma once

struct lua_State;

namespace Brackenly {

// Registers Brackenly.SDKBridge (every public operation, called with ':')
// and Brackenly.SDKBridge.FunctionType (also Brackenly.FunctionType), a table
// of named integers. Once per environment.
void RegisterSDKBridgeLua(lua_State* L);

}  // namespace Brackenly
