// The investment map's root component: hands the map's bounding polygon to
// the camera and keeps the clouds of every cloud-covered area for the
// scripts, which decide when areas are covered and uncovered.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <tuple>

#include "engine/scene/component_types.h"
#include "game/environment/invest_scene_area_clouds.h"

namespace Brackenly::Environment {

class InvestSceneController final : public engine::Component {
 public:
  const char* TypeName() const override { return "InvestSceneController"; }
  static engine::ComponentTypeInfo TypeInfo();

  static constexpr const char* _AreaCouldPathName = "CloudGroup/Area_{0}";

  // Finds "Bounds" and "CloudGroup"; gives the bounds to the camera.
  void Initialize();
  // Builds the area's record unless it has one. False (and a logged error)
  // when the scene has no object for the area.
  bool InitSceneAreaCloudsForAreaId(std::int32_t areaId);
  void ShowCloudForAreaId(std::int32_t areaId);
  void HideCloudForAreaId(std::int32_t areaId);
  void SetCloudAlphaForAreaId(std::int32_t areaId, float alpha);
  void ResetCloudForAreaId(std::int32_t areaId);
  // Removes the area's clouds for good and forgets the area.
  void ClearCloudAlphaForAreaId(std::int32_t areaId);
  engine::Transform* GetCloudStateUIRootForAreaId(std::int32_t areaId) const;
  // World position of the area's anchor; zeros without a record or anchor.
  std::tuple<float, float, float> GetCloudStateUIRootPositionForAreaId(std::int32_t areaId) const;

  // The area's record, or null.
  InvestSceneAreaClouds* FindArea(std::int32_t areaId) const;
  int AreaCount() const { return _dicAreaClouds ? static_cast<int>(_dicAreaClouds->size()) : 0; }
  engine::Transform* Bounds() const;

  // The controller enabled last that is still alive, or null: how the
  // scripts find the map once its scene has loaded.
  static InvestSceneController* Current();

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnDestroy() override;

 private:
  std::weak_ptr<engine::SceneObject> _bounds;
  std::weak_ptr<engine::SceneObject> _cloudGroup;
  std::optional<std::map<std::int32_t, std::unique_ptr<InvestSceneAreaClouds>>> _dicAreaClouds;
  static inline std::weak_ptr<InvestSceneController> s_Current;
};

// Registers InvestSceneController.
void RegisterEnvironmentTypes(engine::ComponentTypeRegistry& types);

}  // namespace Brackenly::Environment
