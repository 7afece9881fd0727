// Static helpers on the framework's entity manager for the game's entities.
#pragma once

#include <any>
#include <cstdint>
#include <string>

#include "framework/entity/entity_manager.h"
#include "game/entity/brk_entity.h"
#include "game/entity/entity_data.h"

namespace Brackenly::Entity {

class EntityExtension {
 public:
  EntityExtension() = delete;

  // The shown entity with this id as a game entity, or null.
  static BRKEntity* GetGameEntity(framework::EntityManager& entityComponent, std::int32_t entityId);
  // Hides the entity (throws framework::FrameworkException when it is not
  // a shown entity of this manager).
  static void HideEntity(framework::EntityManager& entityComponent, const BRKEntity& entity);
  // Attaches `entity` to the shown entity `ownerId` under the transform at
  // `parentTransformPath` ("" for its root). Errors of the manager (hidden
  // entities, a missing path) are thrown with the ids and the path.
  static void AttachEntity(framework::EntityManager& entityComponent, const BRKEntity& entity, std::int32_t ownerId,
                           const std::string& parentTransformPath, std::any userData = {});
  // Shows entity data->Id() from the template of DREntity row
  // data->TypeId() with logic `logicType`, passing `data` as user data; the
  // outcome arrives as a show-success or show-failure event. The record is
  // the request's from here on: it is given back to the reference pool when
  // no show follows (no data row, or the manager refuses the request and
  // throws).
  static void ShowEntity(framework::EntityManager& entityComponent, const std::string& logicType,
                         const std::string& entityGroup, int priority, EntityData* data);

  // The EntityData a failed show carried, given back to the reference pool;
  // other user data is left alone.
  static void ReleaseFailedShowData(const std::any& userData);
};

}  // namespace Brackenly::Entity
