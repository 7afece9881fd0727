/*
 * Manages the components of a scene object, its active state and the searches for components
 * around it. Adding a component ends in Attach, which stores it and hands it to the world; changes
 * to active or enabled flags are likewise passed on to the world to sync. Searches by C++ type and
 * by registered name share the same tree walks and differ only in the matcher function and its
 * context pointer.
 */
#include "engine/scene/scene_object.h"

#include <fmt/format.h>

#include "engine/core/exception.h"
#include "engine/scene/layers.h"
#include "engine/scene/rect_transform.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

namespace engine {

SceneObject::SceneObject(World& world, std::string name) : Object(std::move(name)), m_World(&world) {}

SceneObject::~SceneObject() = default;

RectTransform* SceneObject::GetRectTransform() const { return dynamic_cast<RectTransform*>(m_Transform); }

void SceneObject::SetActive(bool active) {
  if (m_ActiveSelf == active) return;
  m_ActiveSelf = active;
  // The whole subtree is synced because the active state of every descendant depends on this flag.
  if (IsAlive()) m_World->SyncTree(*this);
}

// Walks from this object to its root on each call and stops at the first one that is switched off,
// being torn down or dead. An object whose own flag is true therefore still reports false under an
// inactive parent.
bool SceneObject::ActiveInHierarchy() const {
  for (const SceneObject* o = this; o;) {
    if (!o->m_ActiveSelf || o->m_BeingDestroyed || !o->IsAlive()) return false;
    const Transform* parent = o->m_Transform ? o->m_Transform->GetParent() : nullptr;
    o = parent ? parent->GetSceneObject() : nullptr;
  }
  return true;
}

void SceneObject::SetLayer(int layer) {
  if (layer < 0 || layer >= Layers::kLayerCount) {
    throw EngineException(fmt::format("Invalid layer {} for '{}'; expected 0..{}.", layer, GetName(), Layers::kLayerCount - 1));
  }
  m_Layer = layer;
}

// Common end of every component addition. The first component must be a transform and later ones
// must not be, which keeps m_Transform equal to the first list entry.
void SceneObject::Attach(std::shared_ptr<Component> component) {
  if (!IsAlive() || m_BeingDestroyed) {
    throw EngineException(fmt::format("Cannot add a '{}' component to the destroyed object '{}'.",
                                      component->TypeName(), GetName()));
  }
  if (m_Transform && dynamic_cast<Transform*>(component.get())) {
    throw EngineException(fmt::format("Object '{}' already has a transform.", GetName()));
  }
  component->m_Owner = this;
  if (!m_Transform) {
    m_Transform = dynamic_cast<Transform*>(component.get());
    if (!m_Transform) throw EngineException(fmt::format("Object '{}' needs its transform first.", GetName()));
  }
  // Taken before the move below, which leaves the shared pointer empty; the list then keeps the
  // component alive.
  Component& added = *component;
  m_Components.push_back(std::move(component));
  // The component is already in the list with its owner set when the world sees it, so code run
  // from here can find it through this object.
  m_World->AddToWorld(added);
  m_World->Sync(added);
}

Component* SceneObject::AddComponent(std::string_view typeName) {
  const ComponentTypeInfo* info = m_World->Types().Find(typeName);
  if (!info) throw EngineException(fmt::format("Unknown component type '{}'.", typeName));
  return info->create(*this);
}

// The context points to a string_view in the caller's frame, so it is valid only while the search
// runs. A component without an owner never matches, since the type registry is reached through the
// owner's world.
bool SceneObject::MatchTypeName(const Component& c, const void* context) {
  const auto& name = *static_cast<const std::string_view*>(context);
  const SceneObject* owner = c.GetSceneObject();
  return owner && owner->m_World->Types().IsA(c.TypeName(), name);
}

Component* SceneObject::GetComponent(std::string_view typeName) const {
  for (const auto& c : m_Components) {
    if (MatchTypeName(*c, &typeName)) return c.get();
  }
  return nullptr;
}

std::vector<Component*> SceneObject::GetComponents(std::string_view typeName) const {
  std::vector<Component*> out;
  for (const auto& c : m_Components) {
    if (MatchTypeName(*c, &typeName)) out.push_back(c.get());
  }
  return out;
}

Component* SceneObject::GetComponentInChildren(std::string_view typeName, bool includeInactive) const {
  return FindInChildren(&MatchTypeName, &typeName, includeInactive);
}

std::vector<Component*> SceneObject::GetComponentsInChildren(std::string_view typeName, bool includeInactive) const {
  std::vector<Component*> out;
  CollectInChildren(&MatchTypeName, &typeName, includeInactive, out);
  return out;
}

Component* SceneObject::GetComponentInParent(std::string_view typeName, bool includeInactive) const {
  return FindInParents(&MatchTypeName, &typeName, includeInactive);
}

// Depth-first search that tests an object's own components before its children. An inactive object
// ends its whole branch, which loses nothing because everything below it is inactive too.
Component* SceneObject::FindInChildren(Matcher match, const void* context, bool includeInactive) const {
  if (!includeInactive && !ActiveInHierarchy()) return nullptr;
  for (const auto& c : m_Components) {
    if (match(*c, context)) return c.get();
  }
  if (!m_Transform) return nullptr;
  for (const auto& child : m_Transform->m_Children) {
    if (Component* found = child->FindInChildren(match, context, includeInactive)) return found;
  }
  return nullptr;
}

void SceneObject::CollectInChildren(Matcher match, const void* context, bool includeInactive,
                                    std::vector<Component*>& out) const {
  if (!includeInactive && !ActiveInHierarchy()) return;
  for (const auto& c : m_Components) {
    if (match(*c, context)) out.push_back(c.get());
  }
  if (!m_Transform) return;
  for (const auto& child : m_Transform->m_Children) child->CollectInChildren(match, context, includeInactive, out);
}

// Unlike the downward searches, an inactive object is skipped but the walk goes on, because a
// parent can be active while its child is not.
Component* SceneObject::FindInParents(Matcher match, const void* context, bool includeInactive) const {
  for (const SceneObject* o = this; o;) {
    if (includeInactive || o->ActiveInHierarchy()) {
      for (const auto& c : o->m_Components) {
        if (match(*c, context)) return c.get();
      }
    }
    const Transform* parent = o->m_Transform ? o->m_Transform->GetParent() : nullptr;
    o = parent ? parent->GetSceneObject() : nullptr;
  }
  return nullptr;
}

Transform* Component::GetTransform() const { return m_Owner ? m_Owner->GetTransform() : nullptr; }

World& Component::GetWorld() const {
  if (!m_Owner) throw EngineException(fmt::format("The '{}' component is destroyed and has no world.", TypeName()));
  return m_Owner->GetWorld();
}

void Component::SetEnabled(bool enabled) {
  if (m_Enabled == enabled) return;
  m_Enabled = enabled;
  // A component without an owner just keeps the flag, as there is no world to tell.
  if (m_Owner) m_Owner->GetWorld().Sync(*this);
}

}  // namespace engine
