// Lua class Brackenly.InvestBuildingEntity.
#pragma once

struct lua_State;

namespace Brackenly::Entity {

void RegisterInvestBuildingEntityLua(lua_State* L);

}  // namespace Brackenly::Entity
