#include "game/entity/wrap_game_role_emoji_entity_model.h"

#include "game/entity/game_role_emoji_entity_model.h"
#include "lua/binding/binding.h"

namespace Brackenly::Entity {

// The bubble offers the timers of every entity and nothing of its own.
void RegisterGameRoleEmojiEntityModelLua(lua_State* L) {
  lua::ClassBuilder<GameRoleEmojiEntityModel>(L, "Brackenly.GameRoleEmojiEntityModel")
      .Doc("An emoji bubble entity; it offers the timers of every entity.")
      .Base<BRKEntity>();
}

}  // namespace Brackenly::Entity
