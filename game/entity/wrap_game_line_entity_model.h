// Lua class Brackenly.GameLineEntityModel.
#pragma once

struct lua_State;

namespace Brackenly::Entity {

void RegisterGameLineEntityModelLua(lua_State* L);

}  // namespace Brackenly::Entity
