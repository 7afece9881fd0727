// Components: the behaviour and data attached to a scene object, with the
// engine's life cycle of callbacks.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/object.h"

namespace engine {

class SceneObject;
class Transform;
class World;

// Life cycle, all driven by the World:
//   Awake      once, when the component exists on an object active in the
//              hierarchy (at creation, or when the object first becomes active);
//   OnEnable   each time it starts running (enabled and object active);
//   Start      once, before its first FixedUpdate/Update/LateUpdate;
//   FixedUpdate, Update, LateUpdate while running, by ExecutionOrder();
//   OnDisable  each time it stops running (disabled, deactivated, destroyed);
//   OnDestroy  once at teardown, only if Awake ran.
// An exception (std::exception) thrown by a callback is logged and the frame
// goes on.
class Component : public Object {
 public:
  Component() = default;

  const char* TypeName() const override { return "Component"; }

  // The object this component is attached to (null only after teardown).
  SceneObject* GetSceneObject() const { return m_Owner; }
  // The owner's transform.
  Transform* GetTransform() const;
  // The world of the owner. Only valid while the component is attached.
  World& GetWorld() const;

  // The component's own switch; it runs only when enabled and its object is
  // active in the hierarchy.
  bool IsEnabled() const { return m_Enabled; }
  void SetEnabled(bool enabled);
  // True while the component runs (OnEnable called, OnDisable not yet).
  bool IsActiveAndEnabled() const { return m_Running; }

  // Update order across the world: lower first; equal orders run in creation
  // order. Read once, when the component is added. Framework managers use
  // negative values so they run before game components.
  virtual int ExecutionOrder() const { return 0; }

  // Shorthands for the owner's lookups.
  template <class T>
  T* GetComponent() const;

 protected:
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

 private:
  friend class World;
  friend class SceneObject;

  void MarkDead() { MarkDestroyed(); }

  SceneObject* m_Owner = nullptr;  // owns us; cleared at teardown
  std::uint64_t m_Sequence = 0;    // creation order within the world
  int m_Order = 0;                 // ExecutionOrder() read at creation
  bool m_Enabled = true;
  bool m_Awoken = false;
  bool m_Running = false;  // between OnEnable and OnDisable
  bool m_Started = false;
  bool m_DestroyQueued = false;
  bool m_BeingDestroyed = false;
};

}  // namespace engine
