// Lua registration of the investment scene controller.
#pragma once

struct lua_State;

namespace Brackenly::Environment {

// Registers Brackenly.Environment.InvestSceneController (Engine.Component
// and Engine.Transform must be registered first).
void RegisterInvestSceneControllerLua(lua_State* L);

}  // namespace Brackenly::Environment
