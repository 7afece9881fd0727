// Graphic raycasters: which raycast-target graphics of a canvas lie under
// a screen point, topmost first.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/component_types.h"

namespace engine {

class Graphic;

// One hit. Pointers are valid until the scene changes.
struct RaycastResult {
  SceneObject* object = nullptr;
  Graphic* graphic = nullptr;
  int sortingOrder = 0;         // effective order of the graphic's canvas
  std::vector<int> hierarchy;   // sibling indices from the world's roots down
  glm::vec2 screenPosition{0.0f};
  // Hits of world objects (a raycaster's camera looking into the scene)
  // sort below every canvas hit, by sorting layer value and order of their
  // renderer, then nearest first.
  bool worldSpace = false;
  int sortingLayerValue = 0;
  float distance = 0.0f;
};

// Topmost first: canvas hits before world hits; canvas hits by higher
// sorting order, then later in the hierarchy (a child above its parent, a
// later sibling above an earlier one); world hits as RaycastResult says.
void SortRaycastResults(std::vector<RaycastResult>& results);
// The sibling-index path of an object from the world's roots.
std::vector<int> HierarchyPath(const SceneObject& object);

// What the event system asks for the objects under a screen point.
class BaseRaycaster : public Component {
 public:
  // Appends the hits under `screenPoint`, topmost first.
  virtual void Raycast(glm::vec2 screenPoint, std::vector<RaycastResult>& results) const = 0;
};

// Sits on a canvas's object and tests the graphics below it, except those
// under a deeper canvas that has a raycaster of its own.
class GraphicRaycaster : public BaseRaycaster {
 public:
  const char* TypeName() const override { return "GraphicRaycaster"; }
  static ComponentTypeInfo TypeInfo();

  // Appends the hits under `screenPoint`: graphics that are running, raycast
  // targets, not under a canvas group that stops raycasts, and contain the
  // point. Sorted topmost first.
  void Raycast(glm::vec2 screenPoint, std::vector<RaycastResult>& results) const override;
  // The same, returning the hit objects topmost first.
  std::vector<SceneObject*> RaycastObjects(glm::vec2 screenPoint) const;
};

}  // namespace engine
