/*
 * Keeps one cloud record per area id and passes script requests on to the matching record. A
 * record exists only after InitSceneAreaCloudsForAreaId has succeeded for its id; until then the
 * show, hide, alpha, reset and clear calls do nothing. Update advances all records each frame,
 * while enabling and disabling the component resumes and pauses their drift. The last enabled
 * controller is also reachable through a weak static reference, which doesn't keep it alive.
 */
#include "game/environment/invest_scene_controller.h"

#include <string>

#include "engine/core/log.h"
#include "engine/scene/world.h"
#include "game/camera/camera_component.h"
#include "game/entry/game_entry.h"

namespace Brackenly::Environment {

engine::ComponentTypeInfo InvestSceneController::TypeInfo() {
  return engine::DescribeComponent<InvestSceneController>("InvestSceneController", {});
}

engine::Transform* InvestSceneController::Bounds() const {
  auto bounds = _bounds.lock();
  return bounds && bounds->IsAlive() ? bounds->GetTransform() : nullptr;
}

void InvestSceneController::Initialize() {
  engine::Transform* self = GetTransform();
  // Both children are looked up independently, so a missing one is logged without stopping the
  // other lookup. Running this again replaces both references.
  engine::Transform* bounds = self->Find("Bounds");
  _bounds = bounds ? engine::WeakFrom(bounds->GetSceneObject()) : std::weak_ptr<engine::SceneObject>();
  if (!bounds) {
    engine::LogError("InvestSceneController on '{}' has no child named 'Bounds'.", GetSceneObject()->GetName());
  } else if (CameraComponent* camera = GameEntry::CameraMgr()) {
    camera->SetInvestVirtualCameraBoundingShape2D(bounds);
  } else {
    engine::LogWarning("InvestSceneController: no camera component is registered; the map's bounds are not set.");
  }
  engine::Transform* group = self->Find("CloudGroup");
  _cloudGroup = group ? engine::WeakFrom(group->GetSceneObject()) : std::weak_ptr<engine::SceneObject>();
  if (!group) engine::LogError("InvestSceneController on '{}' has no child named 'CloudGroup'.", GetSceneObject()->GetName());
}

bool InvestSceneController::InitSceneAreaCloudsForAreaId(std::int32_t areaId) {
  if (!_dicAreaClouds) _dicAreaClouds.emplace();
  // An existing record is kept as it is, so repeated calls don't lose its alpha or shown state.
  if (_dicAreaClouds->count(areaId)) return true;
  // Area 3 becomes "CloudGroup/Area_3", looked up from this component's own transform.
  std::string path = "CloudGroup/Area_" + std::to_string(areaId);
  engine::Transform* area = GetTransform()->Find(path);
  if (!area) {
    engine::LogError("InvestSceneController on '{}' has no area object '{}'.", GetSceneObject()->GetName(), path);
    return false;
  }
  // The new record counts as not shown and its tweens are paused, whatever the object's active
  // state, so the drift starts only with ShowCloudForAreaId.
  _dicAreaClouds->emplace(areaId, std::make_unique<InvestSceneAreaClouds>(areaId, area->GetSceneObject()));
  return true;
}

// The map owns the record, so the pointer is valid only until the area is cleared or the
// controller is destroyed.
InvestSceneAreaClouds* InvestSceneController::FindArea(std::int32_t areaId) const {
  if (!_dicAreaClouds) return nullptr;
  auto it = _dicAreaClouds->find(areaId);
  return it == _dicAreaClouds->end() ? nullptr : it->second.get();
}

void InvestSceneController::ShowCloudForAreaId(std::int32_t areaId) {
  if (auto* area = FindArea(areaId)) area->ShowRootSceneObject();
}

void InvestSceneController::HideCloudForAreaId(std::int32_t areaId) {
  if (auto* area = FindArea(areaId)) area->HideRootSceneObject();
}

void InvestSceneController::SetCloudAlphaForAreaId(std::int32_t areaId, float alpha) {
  if (auto* area = FindArea(areaId)) area->SetAllCloudAlpha(alpha);
}

void InvestSceneController::ResetCloudForAreaId(std::int32_t areaId) {
  if (auto* area = FindArea(areaId)) area->ResetState();
}

void InvestSceneController::ClearCloudAlphaForAreaId(std::int32_t areaId) {
  auto* area = FindArea(areaId);
  if (!area) return;
  // Clearing deactivates the area object and kills the tweens. The erase then frees the record, so
  // `area` must not be used after it. A later init for the same id builds a new record.
  area->Clear();
  _dicAreaClouds->erase(areaId);
}

engine::Transform* InvestSceneController::GetCloudStateUIRootForAreaId(std::int32_t areaId) const {
  auto* area = FindArea(areaId);
  return area ? area->StateUIRoot() : nullptr;
}

std::tuple<float, float, float> InvestSceneController::GetCloudStateUIRootPositionForAreaId(std::int32_t areaId) const {
  // An area without an anchor answers zeros too, rather than failing.
  engine::Transform* anchor = GetCloudStateUIRootForAreaId(areaId);
  if (!anchor) return {0.0f, 0.0f, 0.0f};
  glm::vec3 p = anchor->Position();
  return {p.x, p.y, p.z};
}

InvestSceneController* InvestSceneController::Current() {
  auto current = s_Current.lock();
  return current && current->IsAlive() ? current.get() : nullptr;
}

void InvestSceneController::OnEnable() {
  // Disabling doesn't clear this, so Current can return a controller that is disabled but still
  // alive. With two maps, the one enabled last wins.
  s_Current = std::static_pointer_cast<InvestSceneController>(shared_from_this());
  if (!_dicAreaClouds) return;
  for (auto& [id, area] : *_dicAreaClouds) area->PlayCloudAnimation();
}

void InvestSceneController::OnDisable() {
  if (!_dicAreaClouds) return;
  // Pausing leaves each area's shown flag alone, which is how OnEnable resumes only the areas that
  // were showing.
  for (auto& [id, area] : *_dicAreaClouds) area->PauseCloudAnimation();
}

void InvestSceneController::Update() {
  if (!_dicAreaClouds) return;
  const float dt = static_cast<float>(GetWorld().GetTime().DeltaTime());
  // Paused tweens ignore the step, so hidden areas can be advanced along with the rest.
  for (auto& [id, area] : *_dicAreaClouds) area->Advance(dt);
}

void InvestSceneController::OnDestroy() {
  if (!_dicAreaClouds) return;
  for (auto& [id, area] : *_dicAreaClouds) area->Clear();
  // With the map gone, FindArea returns null, so late script calls on an area find nothing to act
  // on.
  _dicAreaClouds.reset();
}

void RegisterEnvironmentTypes(engine::ComponentTypeRegistry& types) { types.Register(InvestSceneController::TypeInfo()); }

}  // namespace Brackenly::Environment
