/*
 * Toggles the object of a shown entity and, when the component goes away, reports to the manager
 * it is still bound to.
 */
#include "framework/entity/entity.h"

#include "engine/scene/scene_object.h"
#include "framework/entity/entity_manager.h"

namespace framework {

engine::ComponentTypeInfo Entity::TypeInfo() { return engine::DescribeComponent<Entity>("Entity", {}); }

void Entity::SetVisible(bool visible) {
  if (!m_Available) return;
  m_Visible = visible;
  if (engine::SceneObject* object = GetSceneObject()) object->SetActive(visible);
}

void Entity::OnDestroy() {
  // Null after Unbind, so a component released by its pool record reports nothing.
  if (m_Manager) m_Manager->OnEntityDestroyed(*this);
}

void Entity::Unbind() {
  m_Manager = nullptr;
  m_Instance = nullptr;
  m_Group = nullptr;
  m_Available = false;
  m_Visible = false;
}

}  // namespace framework
