#include "game/entity/wrap_invest_building_entity.h"

#include "game/entity/invest_building_entity.h"
#include "lua/binding/binding.h"

namespace Brackenly::Entity {

void RegisterInvestBuildingEntityLua(lua_State* L) {
  using B = InvestBuildingEntity;
  lua::ClassBuilder<B>(L, "Brackenly.InvestBuildingEntity")
      .Base<BRKEntity>()
      .Method("SetSprite", &B::SetSprite)
      .Method("SetNormal", &B::SetNormal)
      .Method("SetGrayScale", &B::SetGrayScale)
      .Method("GetUIState", &B::GetUIState);
}

}  // namespace Brackenly::Entity
