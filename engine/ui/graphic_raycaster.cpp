/*
 * Finds the graphics under a screen point and orders them topmost first. Raycast filters the
 * graphics below its object, gives each hit its canvas order and hierarchy path, sorts its own
 * hits and appends them to the caller's list. The sort and the path helper also serve world-space
 * hits, so both kinds can be ordered in one list.
 */
#include "engine/ui/graphic_raycaster.h"

#include <algorithm>

#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"

namespace engine {
namespace {

// The nearest enabled raycaster governing `object` (on it or above it).
const GraphicRaycaster* GoverningRaycaster(const SceneObject& object) {
  // The walk starts at the object itself and passes over disabled raycasters, so graphics under a
  // disabled nested raycaster fall to the next enabled one above.
  for (const SceneObject* o = &object; o;) {
    for (auto* raycaster : o->GetComponents<GraphicRaycaster>()) {
      if (raycaster->IsEnabled()) return raycaster;
    }
    Transform* parent = o->GetTransform()->GetParent();
    o = parent ? parent->GetSceneObject() : nullptr;
  }
  return nullptr;
}

}  // namespace

ComponentTypeInfo GraphicRaycaster::TypeInfo() { return DescribeComponent<GraphicRaycaster>("GraphicRaycaster", {}); }

std::vector<int> HierarchyPath(const SceneObject& object) {
  std::vector<int> path;
  const Transform* t = object.GetTransform();
  // Indices are gathered from the object upwards, with the root's index last, then reversed. The
  // second child of the third root pushes 1, then 2, and ends as {2, 1}.
  for (; t->GetParent(); t = t->GetParent()) path.push_back(t->GetSiblingIndex());
  const auto& roots = object.GetWorld().Roots();
  for (std::size_t i = 0; i < roots.size(); ++i) {
    if (roots[i].get() == t->GetSceneObject()) path.push_back(static_cast<int>(i));
  }
  std::reverse(path.begin(), path.end());
  return path;
}

void SortRaycastResults(std::vector<RaycastResult>& results) {
  std::stable_sort(results.begin(), results.end(), [](const RaycastResult& a, const RaycastResult& b) {
    // Past this line both hits are of the same kind, so testing only `a.worldSpace` below is
    // enough.
    if (a.worldSpace != b.worldSpace) return b.worldSpace;
    if (a.worldSpace && a.sortingLayerValue != b.sortingLayerValue) return a.sortingLayerValue > b.sortingLayerValue;
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
    if (a.worldSpace && a.distance != b.distance) return a.distance < b.distance;
    // Of {0, 2} and {0, 2, 1} the longer path is the greater, so the child comes before its
    // parent, as it is drawn over it.
    return b.hierarchy < a.hierarchy;  // lexicographic: deeper and later sort later
  });
}

void GraphicRaycaster::Raycast(glm::vec2 screenPoint, std::vector<RaycastResult>& results) const {
  SceneObject* owner = GetSceneObject();
  if (!owner || !IsActiveAndEnabled()) return;
  std::vector<RaycastResult> hits;
  for (Graphic* graphic : owner->GetComponentsInChildren<Graphic>()) {
    if (!graphic->IsActiveAndEnabled() || !graphic->RaycastTarget()) continue;
    SceneObject& object = *graphic->GetSceneObject();
    // Leaves graphics governed by a nested raycaster to that one; otherwise both would report the
    // same graphic.
    if (GoverningRaycaster(object) != this) continue;
    if (!CanvasGroup::AllowsRaycasts(object)) continue;
    if (!graphic->IsRaycastHit(screenPoint)) continue;
    Canvas* canvas = graphic->GetCanvas();
    hits.push_back({&object, graphic, canvas ? canvas->GetSortingOrder() : 0, HierarchyPath(object), screenPoint});
  }
  SortRaycastResults(hits);
  // Entries already in `results` stay in front and are not re-sorted, so a list merged from
  // several raycasters needs SortRaycastResults over the whole of it.
  results.insert(results.end(), std::make_move_iterator(hits.begin()), std::make_move_iterator(hits.end()));
}

std::vector<SceneObject*> GraphicRaycaster::RaycastObjects(glm::vec2 screenPoint) const {
  std::vector<RaycastResult> hits;
  Raycast(screenPoint, hits);
  std::vector<SceneObject*> objects;
  for (const auto& hit : hits) objects.push_back(hit.object);
  return objects;
}

}  // namespace engine
