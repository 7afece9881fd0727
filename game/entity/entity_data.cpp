/*
 * Fills the ids of a show record and resets all its fields, so reuse carries over no earlier
 * placement.
 */
#include "game/entity/entity_data.h"

namespace Brackenly::Entity {

void EntityData::Init(std::int32_t entityId, std::int32_t typeId) {
  m_Id = entityId;
  m_TypeId = typeId;
}

void EntityData::Clear() {
  m_Id = 0;
  m_TypeId = 0;
  m_Position = glm::vec3(0.0F);
  m_Rotation = glm::quat(1.0F, 0.0F, 0.0F, 0.0F);
}

}  // namespace Brackenly::Entity
