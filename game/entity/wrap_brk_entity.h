// Lua classes of the entity base: Brackenly.TimerType, Brackenly.BRKEntity
// (its timers) and Brackenly.EntityExtension. EntityData stays host-side:
// the entity helper fills it from its show arguments.
#pragma once

struct lua_State;

namespace Brackenly::Entity {

void RegisterBRKEntityLua(lua_State* L);

}  // namespace Brackenly::Entity
