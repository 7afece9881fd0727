/*
 * Lets pointer events reach 2D colliders in the world through the camera on the same object.
 * Raycast turns the screen point into a ray, meets it with each collider's z plane, and tests the
 * point found there against the polygon. Hits carry the sorting values of the object's renderer,
 * so what is drawn in front is also hit first. Each collider is tested separately, so an object
 * with several can appear more than once.
 */
#include "engine/ui/physics2d_raycaster.h"

#include <cmath>

#include "engine/camera/camera.h"
#include "engine/physics2d/polygon_collider2d.h"
#include "engine/render/line_renderer.h"
#include "engine/render/sorting_layers.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "engine/ui/world_text_label.h"

namespace engine {
namespace {

// Sorting layer value and order of the renderer on `object`, if any.
void SortingOf(const SceneObject& object, int& layerValue, int& order) {
  // The first renderer found decides: sprite, then line, then text. Without one the outputs are
  // left untouched, so the caller must initialise them; RaycastResult starts both at 0.
  if (auto* sprite = object.GetComponent<SpriteRenderer>()) {
    layerValue = SortingLayers::GetLayerValueFromID(sprite->SortingLayerID());
    order = sprite->SortingOrder();
  } else if (auto* line = object.GetComponent<LineRenderer>()) {
    layerValue = SortingLayers::GetLayerValueFromID(line->SortingLayerID());
    order = line->SortingOrder();
  } else if (auto* text = object.GetComponent<WorldTextLabel>()) {
    layerValue = SortingLayers::GetLayerValueFromID(text->SortingLayerID());
    order = text->SortingOrder();
  }
}

}  // namespace

ComponentTypeInfo Physics2DRaycaster::TypeInfo() {
  return DescribeComponent<Physics2DRaycaster>("Physics2DRaycaster",
                                               {Field("eventMask", &Physics2DRaycaster::m_EventMask)});
}

void Physics2DRaycaster::Raycast(glm::vec2 screenPoint, std::vector<RaycastResult>& results) const {
  SceneObject* owner = GetSceneObject();
  if (!owner || !IsActiveAndEnabled()) return;
  const Camera* camera = owner->GetComponent<Camera>();
  if (!camera || !camera->IsActiveAndEnabled()) return;
  const glm::vec4 rect = camera->PixelRect();
  // The pixel rect holds x, y, width and height. Points outside it are not in this camera's view,
  // which matters when a camera covers only part of the screen.
  if (screenPoint.x < rect.x || screenPoint.y < rect.y || screenPoint.x > rect.x + rect.z ||
      screenPoint.y > rect.y + rect.w) {
    return;
  }
  const Ray ray = camera->ScreenPointToRay(screenPoint);
  const glm::vec3 forward = camera->GetTransform()->Rotation() * glm::vec3(0.0f, 0.0f, 1.0f);
  const glm::vec3 eye = camera->GetTransform()->Position();

  std::vector<RaycastResult> hits;
  for (const auto& root : GetWorld().Roots()) {
    for (PolygonCollider2D* collider : root->GetComponentsInChildren<PolygonCollider2D>()) {
      if (!collider->IsActiveAndEnabled()) continue;
      SceneObject& object = *collider->GetSceneObject();
      const int layer = object.GetLayer();
      // Both the camera and the event mask must allow the layer. Layer 3 tests bit 8 of the mask.
      if (!camera->DrawsLayer(layer) || (EventMask() & (1u << layer)) == 0) continue;
      // Where the ray meets the collider's plane.
      const float planeZ = object.GetTransform()->Position().z;
      // A ray almost parallel to the plane has no usable crossing, and the division below would
      // blow up.
      if (std::abs(ray.direction.z) < 1e-6f) continue;
      // Steps along the ray to reach the plane: from z -10 with direction z 0.5, a plane at z 5 is
      // 30 away. A negative value means the plane lies behind the ray's origin.
      const float along = (planeZ - ray.origin.z) / ray.direction.z;
      if (along < 0.0f) continue;
      const glm::vec3 point = ray.GetPoint(along);
      // Depth is measured along the view axis, not along the slanted ray, because the clip planes
      // are set that way. The same value later orders hits that tie on sorting layer and order.
      const float depth = glm::dot(point - eye, forward);
      if (depth < camera->NearClipPlane() || depth > camera->FarClipPlane()) continue;
      if (!collider->OverlapPoint(glm::vec2(point))) continue;
      RaycastResult hit;
      hit.object = &object;
      hit.hierarchy = HierarchyPath(object);
      hit.screenPosition = screenPoint;
      hit.worldSpace = true;
      hit.distance = depth;
      SortingOf(object, hit.sortingLayerValue, hit.sortingOrder);
      hits.push_back(std::move(hit));
    }
  }
  // As with canvas hits, only this raycaster's own hits are sorted before they are appended.
  SortRaycastResults(hits);
  results.insert(results.end(), std::make_move_iterator(hits.begin()), std::make_move_iterator(hits.end()));
}

}  // namespace engine
