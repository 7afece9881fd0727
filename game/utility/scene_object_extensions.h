// Component lookups on scene objects that reuse one shared list instead of
// allocating a result list per call. Main thread only.
#pragma once

#include <string_view>
#include <vector>

#include "engine/scene/scene_object.h"

namespace Brackenly {

class SceneObjectExtensions {
 public:
  // The first component on `object` whose registered type is
  // `componentType` or derives from it, or null (also for a null object).
  static engine::Component* BRKGetComponentNoAlloc(const engine::SceneObject* object, std::string_view componentType);

  // The first component of C++ type T on `object`, or null.
  template <class T>
  static T* BRKGetComponentNoAlloc(const engine::SceneObject* object) {
    if (object == nullptr) return nullptr;
    std::vector<engine::Component*>& list = SharedList();
    for (const auto& component : object->Components()) {
      if (dynamic_cast<T*>(component.get()) != nullptr) list.push_back(component.get());
    }
    T* first = list.empty() ? nullptr : static_cast<T*>(list.front());
    list.clear();  // keeps its capacity for the next lookup
    return first;
  }

  // The first T on `object` or its descendants (inactive ones included),
  // else on `object` or its ancestors, else a new T added to `object`.
  template <class T>
  static T* BRKGetComponentAroundOrAdd(engine::SceneObject& object) {
    if (T* below = object.GetComponentInChildren<T>(true)) return below;
    if (T* above = object.GetComponentInParent<T>(true)) return above;
    return object.AddComponent<T>();
  }

  // The list the lookups fill and empty; empty between calls.
  static std::vector<engine::Component*>& SharedList();
};

}  // namespace Brackenly
