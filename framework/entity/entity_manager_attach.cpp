// Attachments between shown entities, and entities the world tears down on
// its own.
#include <algorithm>

#include <fmt/format.h>

#include "engine/scene/transform.h"
#include "framework/core/exception.h"
#include "framework/entity/entity_manager.h"

namespace framework {

// Links shown entities into parent and child trees and takes the links apart again. The public
// overloads check the ids and settle on a transform, then meet in Attach; Detach is the reverse,
// and Attach uses it to leave an old parent. A link is stored twice, as hasParent and parentId on
// the child and as an id in the parent's childIds, so both sides must change together. Hooks run
// after the records are changed and may hide or destroy entities, so the tables are asked again
// before work goes on. When the world destroys a logic component, OnEntityDestroyed removes its
// bookkeeping without hooks.
void EntityManager::AttachEntity(int childEntityId, int parentEntityId, const std::string& parentTransformPath,
                                 std::any userData) {
  RequireInitialized("attach an entity");
  RequireShown(childEntityId, "attach");
  const ShownEntity& parent = RequireShown(parentEntityId, "attach to");
  Entity* parentLogic = LiveLogic(parent);
  engine::SceneObject* parentObject = parentLogic ? parentLogic->GetSceneObject() : nullptr;
  if (!parentObject) {
    throw FrameworkException(fmt::format("Failed to attach entity {} to entity {}: the parent has no instance.",
                                         childEntityId, parentEntityId));
  }
  engine::Transform* transform = parentObject->GetTransform();
  if (!parentTransformPath.empty()) {
    transform = transform->Find(parentTransformPath);
    if (!transform) {
      throw FrameworkException(fmt::format("Failed to attach entity {} to entity {}: no transform at path '{}'.",
                                           childEntityId, parentEntityId, parentTransformPath));
    }
  }
  Attach(childEntityId, parentEntityId, *transform, userData);
}

void EntityManager::AttachEntity(const Entity& childEntity, const Entity& parentEntity,
                                 const std::string& parentTransformPath, std::any userData) {
  AttachEntity(childEntity.Id(), parentEntity.Id(), parentTransformPath, std::move(userData));
}

void EntityManager::AttachEntity(int childEntityId, int parentEntityId, engine::Transform& parentTransform,
                                 std::any userData) {
  RequireInitialized("attach an entity");
  RequireShown(childEntityId, "attach");
  const ShownEntity& parent = RequireShown(parentEntityId, "attach to");
  Entity* parentLogic = LiveLogic(parent);
  // A transform outside the parent's instance is refused, since the entity link and the scene
  // hierarchy would then name different parents.
  if (!parentLogic || !parentLogic->GetTransform() || !parentTransform.IsChildOf(parentLogic->GetTransform())) {
    throw FrameworkException(
        fmt::format("Failed to attach entity {} to entity {}: the transform '{}' is not part of the parent.",
                    childEntityId, parentEntityId,
                    parentTransform.GetSceneObject() ? parentTransform.GetSceneObject()->GetName() : ""));
  }
  Attach(childEntityId, parentEntityId, parentTransform, userData);
}

// The checks up to the detach come before the first change, so a throw from them leaves an old
// attachment in place. Only the check after Detach can throw with the child already loose.
void EntityManager::Attach(int childEntityId, int parentEntityId, engine::Transform& parentTransform,
                           const std::any& userData) {
  auto fail = [&](const char* reason) {
    throw FrameworkException(
        fmt::format("Failed to attach entity {} to entity {}: {}.", childEntityId, parentEntityId, reason));
  };
  if (childEntityId == parentEntityId) fail("an entity can not be attached to itself");
  // The parent must not hang below the child, neither by entity links nor
  // by transforms.
  for (const ShownEntity* up = FindShown(parentEntityId); up && up->hasParent; up = FindShown(up->parentId)) {
    // With 3 under 2 under 1, attaching 1 to 3 looks at 3 (parent 2), then at 2 (parent 1), which
    // is the child, and fails.
    if (up->parentId == childEntityId) fail("the parent is attached below the child");
  }
  Entity* child = GetEntity(childEntityId);
  Entity* parent = GetEntity(parentEntityId);
  if (!child || !parent || !child->GetTransform()) fail("one of them has no instance");
  // Pinned: hooks may tear either instance down.
  std::shared_ptr<Entity> keepChild = engine::WeakFrom(child).lock();
  std::shared_ptr<Entity> keepParent = engine::WeakFrom(parent).lock();
  if (parentTransform.IsChildOf(child->GetTransform())) fail("the parent transform is below the child");

  // Also runs when the new parent is the old one: the id then leaves childIds and comes back at
  // its end, never standing there twice.
  if (FindShown(childEntityId)->hasParent) {
    // The transform is a component of its own, so pinning the two entities does not cover it;
    // IsAlive is called on it after the hooks.
    std::shared_ptr<engine::Component> keepTransform = engine::WeakFrom<engine::Component>(&parentTransform).lock();
    Detach(childEntityId, userData);
    // A detach hook may have hidden either of them.
    if (GetEntity(childEntityId) != child || GetEntity(parentEntityId) != parent || !parentTransform.IsAlive()) {
      fail("it was hidden while being detached from its old parent");
    }
  }
  child->GetTransform()->SetParent(&parentTransform);
  // Fetched only now, because Detach's hooks could have erased a record looked up earlier.
  ShownEntity* childShown = FindShown(childEntityId);
  childShown->hasParent = true;
  childShown->parentId = parentEntityId;
  // Added at the end to keep attach order, which GetChildEntities returns and HideShown works
  // through from the back.
  FindShown(parentEntityId)->childIds.push_back(childEntityId);

  RunHook(*child, "OnAttachTo", [&] { child->OnAttachTo(*parent, &parentTransform, userData); });
  if (IsValidEntity(parent) && IsValidEntity(child)) {
    RunHook(*parent, "OnAttached", [&] { parent->OnAttached(*child, &parentTransform, userData); });
  }
}

void EntityManager::DetachEntity(int childEntityId, std::any userData) {
  RequireInitialized("detach an entity");
  RequireShown(childEntityId, "detach");
  Detach(childEntityId, userData);
}

void EntityManager::DetachEntity(const Entity& childEntity, std::any userData) {
  DetachEntity(childEntity.Id(), std::move(userData));
}

void EntityManager::DetachChildEntities(int parentEntityId, std::any userData) {
  RequireInitialized("detach child entities");
  // A copy, because Detach erases from the live list while this loop runs.
  const std::vector<int> childIds = RequireShown(parentEntityId, "detach the children of").childIds;
  for (int childId : childIds) {
    const ShownEntity* child = FindShown(childId);
    // Tested again for each id: a hook of an earlier detach may have hidden this child or given it
    // another parent.
    if (child && child->hasParent && child->parentId == parentEntityId) Detach(childId, userData);
  }
}

void EntityManager::Detach(int childEntityId, const std::any& userData) {
  ShownEntity* childShown = FindShown(childEntityId);
  if (!childShown || !childShown->hasParent) return;
  const int parentEntityId = childShown->parentId;
  // Cleared before the hooks, so a hook that detaches the same child again returns at the check
  // above.
  childShown->hasParent = false;
  EntityGroup* group = childShown->group;
  if (ShownEntity* parentShown = FindShown(parentEntityId)) std::erase(parentShown->childIds, childEntityId);

  Entity* child = GetEntity(childEntityId);
  if (child && child->GetTransform()) child->GetTransform()->SetParent(GroupRoot(*group));
  Entity* parent = GetEntity(parentEntityId);
  if (!child || !parent) return;
  // Pinned: hooks may tear either instance down.
  std::shared_ptr<Entity> keepChild = engine::WeakFrom(child).lock();
  std::shared_ptr<Entity> keepParent = engine::WeakFrom(parent).lock();
  RunHook(*child, "OnDetachFrom", [&] { child->OnDetachFrom(*parent, userData); });
  if (IsValidEntity(parent) && IsValidEntity(child)) {
    RunHook(*parent, "OnDetached", [&] { parent->OnDetached(*child, userData); });
  }
}

Entity* EntityManager::GetParentEntity(int childEntityId) const {
  const ShownEntity& child = RequireShown(childEntityId, "get the parent of");
  // parentId keeps its last value after a detach, so hasParent alone decides whether it counts.
  return child.hasParent ? GetEntity(child.parentId) : nullptr;
}

std::vector<Entity*> EntityManager::GetChildEntities(int parentEntityId) const {
  const ShownEntity& parent = RequireShown(parentEntityId, "get the children of");
  std::vector<Entity*> children;
  children.reserve(parent.childIds.size());
  for (int childId : parent.childIds) {
    if (Entity* child = GetEntity(childId)) children.push_back(child);
  }
  return children;
}

void EntityManager::OnEntityDestroyed(Entity& entity) {
  // Both are read before Unbind, because the record still has to be discarded once the entity has
  // let go of it.
  EntityInstance* instance = entity.m_Instance;
  EntityGroup* group = entity.m_Group;
  // No hooks: the logic is being torn down. Only the bookkeeping goes.
  if (auto it = m_IdOfEntity.find(&entity); it != m_IdOfEntity.end()) ForgetShown(it->second);
  entity.Unbind();
  // Does not depend on the table lookup above: an entity destroyed while pooled is not shown but
  // still has a record.
  if (instance && group) DiscardInstance(*group, *instance);
}

}  // namespace framework
