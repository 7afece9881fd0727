/*
 * Finds the first component matching a registered type name, gathering matches in one list that
 * keeps its storage between calls.
 */
#include "game/utility/scene_object_extensions.h"

#include "engine/scene/world.h"

namespace Brackenly {

std::vector<engine::Component*>& SceneObjectExtensions::SharedList() {
  // The initialiser runs once, on the first call, and reserves room for 16 pointers.
  static std::vector<engine::Component*> list = [] {
    std::vector<engine::Component*> initial;
    initial.reserve(16);
    return initial;
  }();
  return list;
}

engine::Component* SceneObjectExtensions::BRKGetComponentNoAlloc(const engine::SceneObject* object,
                                                                 std::string_view componentType) {
  if (object == nullptr) return nullptr;
  const engine::ComponentTypeRegistry& types = object->GetWorld().Types();
  std::vector<engine::Component*>& list = SharedList();
  for (const auto& component : object->Components()) {
    if (types.IsA(component->TypeName(), componentType)) list.push_back(component.get());
  }
  engine::Component* first = list.empty() ? nullptr : list.front();
  // Must come after front() is read and before returning, or the next lookup would return a stale
  // match.
  list.clear();
  return first;
}

}  // namespace Brackenly
