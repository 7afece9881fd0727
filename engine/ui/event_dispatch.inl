// Template part of event_system.h.
#pragma once

#include <exception>
#include <memory>
#include <vector>

#include "engine/core/log.h"
#include "engine/scene/transform.h"

namespace engine::event_dispatch {

template <class Handler>
bool HasHandler(const SceneObject& object) {
  for (const auto& component : object.Components()) {
    if (component->IsActiveAndEnabled() && dynamic_cast<Handler*>(component.get())) return true;
  }
  return false;
}

template <class Handler>
SceneObject* GetEventHandler(SceneObject* start) {
  for (SceneObject* o = start; o && o->IsAlive();) {
    if (HasHandler<Handler>(*o)) return o;
    Transform* parent = o->GetTransform()->GetParent();
    o = parent ? parent->GetSceneObject() : nullptr;
  }
  return nullptr;
}

template <class Handler, class Call>
bool Execute(SceneObject* object, Call call) {
  if (!object || !object->IsAlive()) return false;
  // Copy first: a handler may add or remove components.
  std::vector<std::shared_ptr<Component>> components = object->Components();
  bool any = false;
  for (const auto& component : components) {
    if (!component->IsAlive() || !component->IsActiveAndEnabled()) continue;
    auto* handler = dynamic_cast<Handler*>(component.get());
    if (!handler) continue;
    any = true;
    try {
      call(*handler);
    } catch (const std::exception& e) {
      LogError("Failed to run a pointer handler of '{}' on '{}': {}", component->TypeName(), object->GetName(),
               e.what());
    }
  }
  return any;
}

}  // namespace engine::event_dispatch
