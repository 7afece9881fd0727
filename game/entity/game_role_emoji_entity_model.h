// The emoji bubble over a role card: an entity with timers and nothing else.
#pragma once

#include "game/entity/brk_entity.h"

namespace Brackenly::Entity {

class GameRoleEmojiEntityModel final : public BRKEntity {
 public:
  const char* TypeName() const override { return "GameRoleEmojiEntityModel"; }
  static engine::ComponentTypeInfo TypeInfo() {
    return engine::DescribeComponent<GameRoleEmojiEntityModel>("GameRoleEmojiEntityModel", {}, "BRKEntity");
  }
};

}  // namespace Brackenly::Entity
