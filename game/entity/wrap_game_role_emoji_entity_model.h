// Lua class Brackenly.GameRoleEmojiEntityModel.
#pragma once

struct lua_State;

namespace Brackenly::Entity {

void RegisterGameRoleEmojiEntityModelLua(lua_State* L);

}  // namespace Brackenly::Entity
