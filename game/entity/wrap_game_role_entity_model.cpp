#include "game/entity/wrap_game_role_entity_model.h"

#include "game/entity/game_role_entity_model.h"
#include "lua/binding/binding.h"

namespace Brackenly::Entity {

void RegisterGameRoleEntityModelLua(lua_State* L) {
  using R = GameRoleEntityModel;
  lua::ClassBuilder<R>(L, "Brackenly.GameRoleEntityModel")
      .Base<BRKEntity>()
      .Method("Initialize", &R::Initialize)
      .Method("SetHead", &R::SetHead)
      .Method("SetPetHead", &R::SetPetHead)
      .Method("SetAge", &R::SetAge)
      .Method("SetMoneyInfo", &R::SetMoneyInfo)
      .Method("PlayMoneyAnimation", &R::PlayMoneyAnimation)
      .Method("PlayEventAnimation", &R::PlayEventAnimation)
      .Method("SetNormalState", &R::SetNormalState)
      .Method("SetDeathState", &R::SetDeathState)
      .Method("SetJailState", &R::SetJailState);

  using V = GameVampireRoleEntityModel;
  lua::ClassBuilder<V>(L, "Brackenly.GameVampireRoleEntityModel")
      .Base<GameRoleEntityModel>()
      .Method("SetBestialityValue", &V::SetBestialityValue)
      .Method("SetDeathState", &V::SetDeathState);
}

}  // namespace Brackenly::Entity
