#include "game/entity/wrap_lua_entity_helper.h"

#include "game/entity/game_line_entity_model.h"
#include "game/entity/game_role_emoji_entity_model.h"
#include "game/entity/game_role_entity_model.h"
#include "game/entity/invest_building_entity.h"
#include "game/entity/lua_entity_helper.h"
#include "lua/binding/binding.h"

namespace Brackenly {

void RegisterLuaEntityHelperLua(lua_State* L) {
  using H = LuaEntityHelper;
  lua::ClassBuilder<H>(L, "Brackenly.LuaEntityHelper")
      .Base<engine::Component>()
      .Method("LuaSetInit", &H::LuaSetInit)
      .Method("Initialize", &H::Initialize)
      .Method("Shutdown", &H::Shutdown)
      .Method("ShowGameRoleEntityModel", &H::ShowGameRoleEntityModel)
      .Method("ShowGameVampireRoleEntityModel", &H::ShowGameVampireRoleEntityModel)
      .Method("ShowGameLineEntityModel", &H::ShowGameLineEntityModel)
      .Method("ShowGameRoleEmojiEntityModel", &H::ShowGameRoleEmojiEntityModel)
      .Method("ShowInvestBuildingEntity", &H::ShowInvestBuildingEntity)
      .Method("GetGameRoleEntityModel", &H::GetGameRoleEntityModel)
      .Method("GetGameVampireRoleEntityModel", &H::GetGameVampireRoleEntityModel)
      .Method("GetGameLineEntityModel", &H::GetGameLineEntityModel)
      .Method("GetGameRoleEmojiEntityModel", &H::GetGameRoleEmojiEntityModel)
      .Method("GetInvestBuildingEntity", &H::GetInvestBuildingEntity)
      .Method("HideEntity", &H::HideEntity);
}

}  // namespace Brackenly
