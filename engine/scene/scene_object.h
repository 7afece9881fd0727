// Scene objects: named nodes of the scene tree that carry components.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/scene/component.h"

namespace engine {

class RectTransform;
class Transform;
class World;

enum class TransformKind { Plain, Rect };

// Created only by World::CreateObject (or by instantiation). The first
// component is always the Transform; parent and children are reached through
// it. Children are owned by their parent's transform, root objects by the
// world.
class SceneObject : public Object {
 public:
  SceneObject(World& world, std::string name);
  ~SceneObject() override;

  const char* TypeName() const override { return "SceneObject"; }

  World& GetWorld() const { return *m_World; }
  Transform* GetTransform() const { return m_Transform; }
  // The transform as a rect transform, or null for a plain one.
  RectTransform* GetRectTransform() const;

  // Own active flag; the object runs only when it and all its parents are active.
  bool ActiveSelf() const { return m_ActiveSelf; }
  void SetActive(bool active);
  bool ActiveInHierarchy() const;

  // Layer number 0..31 (Layers names them). Throws EngineException when out of range.
  int GetLayer() const { return m_Layer; }
  void SetLayer(int layer);

  // Adds a component of type T (not Transform). Awake/OnEnable run at once
  // when the object is active in the hierarchy. Throws EngineException on a
  // destroyed object.
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto component = std::make_shared<T>(std::forward<Args>(args)...);
    T* raw = component.get();
    Attach(std::move(component));
    return raw;
  }
  // Adds a component of a type registered with the world's type registry.
  // Throws EngineException for an unknown type name.
  Component* AddComponent(std::string_view typeName);

  // Components in order (the transform first). Do not keep the reference
  // across calls that add or remove components.
  const std::vector<std::shared_ptr<Component>>& Components() const { return m_Components; }

  // First component of C++ type T (dynamic_cast), or null.
  template <class T>
  T* GetComponent() const {
    for (const auto& c : m_Components) {
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : m_Components) {
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    return out;
  }
  // Searches this object, then its children depth first. Without
  // includeInactive, objects not active in the hierarchy are skipped.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    return dynamic_cast<T*>(FindInChildren(&MatchType<T>, nullptr, includeInactive));
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<Component*> found;
    CollectInChildren(&MatchType<T>, nullptr, includeInactive, found);
    std::vector<T*> out;
    out.reserve(found.size());
    for (Component* c : found) out.push_back(static_cast<T*>(c));
    return out;
  }
  // Searches this object, then its parents up to the root.
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const {
    return dynamic_cast<T*>(FindInParents(&MatchType<T>, nullptr, includeInactive));
  }

  // The same lookups by registered type name: a component matches when its
  // type is that name or registered as derived from it.
  Component* GetComponent(std::string_view typeName) const;
  std::vector<Component*> GetComponents(std::string_view typeName) const;
  Component* GetComponentInChildren(std::string_view typeName, bool includeInactive = false) const;
  std::vector<Component*> GetComponentsInChildren(std::string_view typeName, bool includeInactive = false) const;
  Component* GetComponentInParent(std::string_view typeName, bool includeInactive = false) const;

  // True when Destroy was called and the object awaits the end of the frame.
  bool IsDestroyQueued() const { return m_DestroyQueued; }

 private:
  friend class World;
  friend class Transform;

  using Matcher = bool (*)(const Component&, const void* context);
  template <class T>
  static bool MatchType(const Component& c, const void*) {
    return dynamic_cast<const T*>(&c) != nullptr;
  }
  static bool MatchTypeName(const Component& c, const void* context);

  void Attach(std::shared_ptr<Component> component);
  Component* FindInChildren(Matcher match, const void* context, bool includeInactive) const;
  void CollectInChildren(Matcher match, const void* context, bool includeInactive,
                         std::vector<Component*>& out) const;
  Component* FindInParents(Matcher match, const void* context, bool includeInactive) const;
  void MarkDead() { MarkDestroyed(); }

  World* m_World;
  Transform* m_Transform = nullptr;  // == m_Components[0] while alive
  std::vector<std::shared_ptr<Component>> m_Components;
  int m_Layer = 0;
  bool m_ActiveSelf = true;
  bool m_DestroyQueued = false;
  bool m_BeingDestroyed = false;  // teardown under way: counts as inactive
};

template <class T>
T* Component::GetComponent() const {
  return m_Owner ? m_Owner->GetComponent<T>() : nullptr;
}

// A weak reference to an engine object held by raw pointer (null stays empty).
template <class T>
std::weak_ptr<T> WeakFrom(T* object) {
  if (!object) return {};
  return std::weak_ptr<T>(std::static_pointer_cast<T>(object->shared_from_this()));
}

}  // namespace engine
