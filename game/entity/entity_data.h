// The pooled record that travels with every show request of a game entity:
// the entity id the scripts chose, the DREntity row naming its template, and
// where to put it.
#pragma once

#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "framework/pool/reference.h"

namespace Brackenly::Entity {

class EntityData : public framework::IReference {
 public:
  EntityData() = default;

  std::int32_t Id() const { return m_Id; }
  std::int32_t TypeId() const { return m_TypeId; }
  const glm::vec3& Position() const { return m_Position; }
  void SetPosition(const glm::vec3& position) { m_Position = position; }
  const glm::quat& Rotation() const { return m_Rotation; }
  void SetRotation(const glm::quat& rotation) { m_Rotation = rotation; }

  // Sets the ids; position and rotation stay as they are.
  virtual void Init(std::int32_t entityId, std::int32_t typeId);
  // Back to a fresh record: ids 0, position zero, rotation identity.
  void Clear() override;

 private:
  std::int32_t m_Id = 0;
  std::int32_t m_TypeId = 0;
  glm::vec3 m_Position{0.0F};
  glm::quat m_Rotation{1.0F, 0.0F, 0.0F, 0.0F};  // w first: identity
};

}  // namespace Brackenly::Entity
