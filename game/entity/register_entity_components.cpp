/*
 * Hands the type descriptions of the entity logics, the model component and the Lua entity helper
 * to one component type registry.
 */
#include "game/entity/register_entity_components.h"

#include "game/entity/brk_entity.h"
#include "game/entity/game_line_entity_model.h"
#include "game/entity/game_role_emoji_entity_model.h"
#include "game/entity/game_role_entity_model.h"
#include "game/entity/invest_building_entity.h"
#include "game/entity/lua_entity_helper.h"
#include "game/entity/model_component.h"

namespace Brackenly::Entity {

// Base types stand before the types built on them: BRKEntity comes first, and GameRoleEntityModel
// precedes GameVampireRoleEntityModel. A new entity kind needs its own line here.
void RegisterEntityComponentTypes(engine::ComponentTypeRegistry& types) {
  types.Register(BRKEntity::TypeInfo());
  types.Register(GameRoleEntityModel::TypeInfo());
  types.Register(GameVampireRoleEntityModel::TypeInfo());
  types.Register(GameLineEntityModel::TypeInfo());
  types.Register(GameRoleEmojiEntityModel::TypeInfo());
  types.Register(InvestBuildingEntity::TypeInfo());
  types.Register(ModelComponent::TypeInfo());
  types.Register(LuaEntityHelper::TypeInfo());
}

}  // namespace Brackenly::Entity
