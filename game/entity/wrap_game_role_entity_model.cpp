/*
 * Publishes the role card and its vampire variant to Lua. The classes form a chain, entity to role
 * card to vampire card, so each one binds just what it adds or changes.
 */
#include "game/entity/wrap_game_role_entity_model.h"

#include "game/entity/game_role_entity_model.h"
#include "lua/binding/binding.h"

namespace Brackenly::Entity {

void RegisterGameRoleEntityModelLua(lua_State* L) {
  using R = GameRoleEntityModel;
  // A hide drops the click function, so a card that is shown again needs Initialize again.
  // SetMoneyInfo fills the format by position: "{0}{1}" with amount 5 and unit K reads 5K.
  // PlayEventAnimation takes the time of one direction, so 0.2 makes the whole pulse last 0.4
  // seconds.
  lua::ClassBuilder<R>(L, "Brackenly.GameRoleEntityModel")
      .Doc("A role card entity: head, age, money, animations and life state.")
      .Base<BRKEntity>()
      .Method("Initialize", &R::Initialize)
      .Doc("Sets the function called when the card is clicked; a hide drops it.", {"onClick: fun(entityId: integer)"})
      .Method("SetHead", &R::SetHead)
      .Doc("Shows a sprite as the role's head.", {"sprite"})
      .Method("SetPetHead", &R::SetPetHead)
      .Doc("Shows a sprite as the pet's head; nil hides the pet head.", {"sprite"})
      .Method("SetAge", &R::SetAge)
      .Doc("Shows the role's age.", {"age"})
      .Method("SetMoneyInfo", &R::SetMoneyInfo)
      .Doc("Shows the money on both money labels: format with {0} the amount and {1} the unit.",
           {"format", "money", "unit"})
      .Method("PlayMoneyAnimation", &R::PlayMoneyAnimation)
      .Doc("Shows the money pop-up rising for 0.4 s, then hides it.")
      .Method("PlayEventAnimation", &R::PlayEventAnimation)
      .Doc("Pulses the card up to 1.5 times its size and back, animationTime seconds each way.", {"animationTime"})
      .Method("SetNormalState", &R::SetNormalState)
      .Doc("Shows the card in its living state.")
      .Method("SetDeathState", &R::SetDeathState)
      .Doc("Shows the card in its death state.")
      .Method("SetJailState", &R::SetJailState)
      .Doc("Shows or hides the jail state of the card.", {"isJail"});

  using V = GameVampireRoleEntityModel;
  // SetDeathState is bound again under the same name because the vampire version also puts the
  // gauge away. The other role card calls come from the base class.
  lua::ClassBuilder<V>(L, "Brackenly.GameVampireRoleEntityModel")
      .Doc("A vampire role card: a role card with a bestiality gauge.")
      .Base<GameRoleEntityModel>()
      .Method("SetBestialityValue", &V::SetBestialityValue)
      .Doc("Fills the bestiality gauge, 0 to 1.", {"value"})
      .Method("SetDeathState", &V::SetDeathState)
      .Doc("Shows the death state; the gauge goes away.");
}

}  // namespace Brackenly::Entity
