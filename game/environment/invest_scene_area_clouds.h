// The clouds over one area of the investment map: the cloud sprites with
// their drift tweens, their shared alpha and the area's state-UI anchor.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/color.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "game/environment/drift_tween.h"

namespace Brackenly::Environment {

class InvestSceneAreaClouds {
 public:
  // Walks the direct children of `rootObject`: sprite renderers become
  // clouds (each with a paused drift tween), a child named "StateUIRoot"
  // without one the anchor. The object's active state is left alone.
  InvestSceneAreaClouds(std::int32_t areaId, engine::SceneObject* rootObject);
  ~InvestSceneAreaClouds() { Clear(); }
  InvestSceneAreaClouds(const InvestSceneAreaClouds&) = delete;
  InvestSceneAreaClouds& operator=(const InvestSceneAreaClouds&) = delete;

  std::int32_t AreaId() const { return _areaId; }
  engine::Transform* StateUIRoot() const;
  engine::SceneObject* RootSceneObject() const;
  bool IsShowRootSceneObject() const { return _isShowRootSceneObject; }
  const std::vector<std::unique_ptr<DriftTween>>& Tweens() const { return _tweenList; }
  std::vector<engine::SpriteRenderer*> Clouds() const;

  // Removes the clouds for good: tweens killed without completing, the
  // area object deactivated and forgotten.
  void Clear();
  // Every cloud back to opaque white, if an alpha was ever set.
  void ResetState();
  void ShowRootSceneObject();
  void HideRootSceneObject();
  // Plays the drift only while shown.
  void PlayCloudAnimation();
  void PauseCloudAnimation();
  void SetAllCloudAlpha(float alpha);
  // k in 1..4 and a duration of [100, 200) / 14 seconds from the shared
  // random sequence; the tween drifts local x by k / 10, paused.
  std::unique_ptr<DriftTween> CreateCloudAnimation(engine::Transform* transform);

  // Advances the drift by `deltaTime` seconds.
  void Advance(float deltaTime);

 private:
  std::int32_t _areaId = 0;
  std::weak_ptr<engine::SceneObject> _rootSceneObject;
  std::weak_ptr<engine::SceneObject> _stateUIRoot;
  std::vector<std::weak_ptr<engine::SpriteRenderer>> _cloudList;
  std::vector<std::unique_ptr<DriftTween>> _tweenList;
  engine::Color _cloudAlpha{1, 1, 1, 1};
  bool _isShowRootSceneObject = false;
  bool _isNeedResetState = false;
};

}  // namespace Brackenly::Environment
