/*
 * Publishes to Lua the helper through which scripts show, find and hide entities. A script first
 * hands over its two report functions, then asks for a show under an entity id it picks itself,
 * and fetches the typed entity by that id once the show has been reported. The same id later hides
 * the entity or cancels its load.
 */
#include "game/entity/wrap_lua_entity_helper.h"

#include "game/entity/game_line_entity_model.h"
#include "game/entity/game_role_emoji_entity_model.h"
#include "game/entity/game_role_entity_model.h"
#include "game/entity/invest_building_entity.h"
#include "game/entity/lua_entity_helper.h"
#include "lua/binding/binding.h"

namespace Brackenly {

// Every entity kind has a pair of entries here, a Show and a Get. A new kind needs both, besides
// its own Lua class and its line in RegisterEntityComponentTypes.
void RegisterLuaEntityHelperLua(lua_State* L) {
  using H = LuaEntityHelper;
  // Two ids are in play: typeId picks the table row, entityId names the one entity that is shown.
  // A typeId without a row is passed over silently, so nothing is shown under that entityId, and a
  // HideEntity for it raises unless the id is otherwise in use. The getters answer nil both for an
  // id that is not shown and for an entity of another kind. After Shutdown the report functions
  // are gone, so Initialize alone does not bring the reports back; LuaSetInit does.
  lua::ClassBuilder<H>(L, "Brackenly.LuaEntityHelper")
      .Doc("Shows, finds and hides the game's entities by id and reports each show.")
      .Base<engine::Component>()
      .Method("LuaSetInit", &H::LuaSetInit)
      .Doc("Sets the functions told about each show, by entity id, and subscribes to the show events.",
           {"onShown: fun(entityId: integer)", "onFailed: fun(entityId: integer)"})
      .Method("Initialize", &H::Initialize)
      .Doc("Subscribes to the show events; LuaSetInit calls it for you.")
      .Method("Shutdown", &H::Shutdown)
      .Doc("Forgets both functions and unsubscribes.")
      .Method("ShowGameRoleEntityModel", &H::ShowGameRoleEntityModel)
      .Doc(
          "Shows a role card of the DREntity row typeId as entity entityId in a group at a world position; a type id "
          "without a row does nothing, a used id or unknown group raises.",
          {"entityId", "typeId", "entityGroup", "x", "y", "z"})
      .Method("ShowGameVampireRoleEntityModel", &H::ShowGameVampireRoleEntityModel)
      .Doc(
          "Shows a vampire role card of the DREntity row typeId as entity entityId in a group at a world position; a "
          "type id without a row does nothing, a used id or unknown group raises.",
          {"entityId", "typeId", "entityGroup", "x", "y", "z"})
      .Method("ShowGameLineEntityModel", &H::ShowGameLineEntityModel)
      .Doc(
          "Shows a line of the DREntity row typeId as entity entityId in a group at a world position; a type id "
          "without a row does nothing, a used id or unknown group raises.",
          {"entityId", "typeId", "entityGroup", "x", "y", "z"})
      .Method("ShowGameRoleEmojiEntityModel", &H::ShowGameRoleEmojiEntityModel)
      .Doc(
          "Shows an emoji bubble of the DREntity row typeId as entity entityId in a group at a world position; a type "
          "id without a row does nothing, a used id or unknown group raises.",
          {"entityId", "typeId", "entityGroup", "x", "y", "z"})
      .Method("ShowInvestBuildingEntity", &H::ShowInvestBuildingEntity)
      .Doc(
          "Shows an investment building of the DREntity row typeId as entity entityId in a group at a world position; "
          "a type id without a row does nothing, a used id or unknown group raises.",
          {"entityId", "typeId", "entityGroup", "x", "y", "z"})
      .Method("GetGameRoleEntityModel", &H::GetGameRoleEntityModel)
      .Doc("The shown entity of that id as a role card, or nil (none, or another kind).", {"entityId"})
      .Method("GetGameVampireRoleEntityModel", &H::GetGameVampireRoleEntityModel)
      .Doc("The shown entity of that id as a vampire role card, or nil (none, or another kind).", {"entityId"})
      .Method("GetGameLineEntityModel", &H::GetGameLineEntityModel)
      .Doc("The shown entity of that id as a line, or nil (none, or another kind).", {"entityId"})
      .Method("GetGameRoleEmojiEntityModel", &H::GetGameRoleEmojiEntityModel)
      .Doc("The shown entity of that id as an emoji bubble, or nil (none, or another kind).", {"entityId"})
      .Method("GetInvestBuildingEntity", &H::GetInvestBuildingEntity)
      .Doc("The shown entity of that id as an investment building, or nil (none, or another kind).", {"entityId"})
      .Method("HideEntity", &H::HideEntity)
      .Doc("Hides a shown entity or cancels one being loaded; any other id raises.", {"entityId"});
}

}  // namespace Brackenly
