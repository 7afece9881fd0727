#include "game/entity/wrap_game_line_entity_model.h"

#include "game/entity/game_line_entity_model.h"
#include "lua/binding/binding.h"

namespace Brackenly::Entity {

void RegisterGameLineEntityModelLua(lua_State* L) {
  using M = GameLineEntityModel;
  lua::ClassBuilder<M>(L, "Brackenly.GameLineEntityModel")
      .Base<BRKEntity>()
      .Method("SetLineStartPoint", &M::SetLineStartPoint)
      .Method("SetLineEndPoint", &M::SetLineEndPoint)
      .Method("ShowLine", &M::ShowLine);
}

}  // namespace Brackenly::Entity
