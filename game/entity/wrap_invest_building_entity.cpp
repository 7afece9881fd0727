/*
 * Publishes the investment building to Lua on top of the common entity class.
 */
#include "game/entity/wrap_invest_building_entity.h"

#include "game/entity/invest_building_entity.h"
#include "lua/binding/binding.h"

namespace Brackenly::Entity {

void RegisterInvestBuildingEntityLua(lua_State* L) {
  using B = InvestBuildingEntity;
  // SetNormal and SetGrayScale are the two ends of one switch, each undoing the other. GetUIState
  // may answer nil, so scripts test the result before they use it.
  lua::ClassBuilder<B>(L, "Brackenly.InvestBuildingEntity")
      .Doc("An investment building entity: its sprite, grey-scale state and UI state object.")
      .Base<BRKEntity>()
      .Method("SetSprite", &B::SetSprite)
      .Doc("Shows a sprite as the building.", {"sprite"})
      .Method("SetNormal", &B::SetNormal)
      .Doc("Draws the building in colour.")
      .Method("SetGrayScale", &B::SetGrayScale)
      .Doc("Draws the building in grey-scale.")
      .Method("GetUIState", &B::GetUIState)
      .Doc("The building's \"UIState\" child, or nil when it has none.");
}

}  // namespace Brackenly::Entity
