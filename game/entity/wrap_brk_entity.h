// Lua classes of the entity base: Brackenly.TimerType, Brackenly.EntityData,
// Brackenly.BRKEntity (timers) and Brackenly.EntityExtension.
#pragma once

struct lua_State;

namespace Brackenly::Entity {

void RegisterBRKEntityLua(lua_State* L);

}  // namespace Brackenly::Entity
