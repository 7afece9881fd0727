// Lua classes Brackenly.GameRoleEntityModel and Brackenly.GameVampireRoleEntityModel.
#pragma once

struct lua_State;

namespace Brackenly::Entity {

void RegisterGameRoleEntityModelLua(lua_State* L);

}  // namespace Brackenly::Entity
