/*
 * Gathers the cloud sprites directly under one area object and drives their drift, visibility and
 * alpha as a group. The constructor pairs each cloud with a paused tween, showing or hiding the
 * area starts or stops those tweens, and Advance has to be called regularly for them to move.
 * Scene objects are held weakly while the tweens are owned here, so destroyed clouds are skipped
 * rather than kept alive.
 */
#include "game/environment/invest_scene_area_clouds.h"

#include <cmath>

#include "game/utility/math_utility.h"

namespace Brackenly::Environment {
namespace {

// Gives null both when the object is freed and when it still exists but is no longer alive. The
// raw pointer owns nothing, so use it at once and don't store it.
template <class T>
T* Live(const std::weak_ptr<T>& ref) {
  auto locked = ref.lock();
  return locked && locked->IsAlive() ? locked.get() : nullptr;
}

}  // namespace

InvestSceneAreaClouds::InvestSceneAreaClouds(std::int32_t areaId, engine::SceneObject* rootObject) : _areaId(areaId) {
  if (!rootObject) return;
  _rootSceneObject = engine::WeakFrom(rootObject);
  engine::Transform* root = rootObject->GetTransform();
  for (int i = 0; i < root->ChildCount(); ++i) {
    engine::Transform* child = root->GetChild(i);
    engine::SceneObject* object = child->GetSceneObject();
    // The sprite test comes first, so a child with a sprite renderer counts as a cloud even if it
    // is named "StateUIRoot".
    if (auto* cloud = object->GetComponent<engine::SpriteRenderer>()) {
      _cloudList.push_back(engine::WeakFrom(cloud));
      _tweenList.push_back(CreateCloudAnimation(child));
    } else if (object->GetName() == "StateUIRoot") {
      _stateUIRoot = engine::WeakFrom(object);
    }
  }
}

engine::Transform* InvestSceneAreaClouds::StateUIRoot() const {
  engine::SceneObject* anchor = Live(_stateUIRoot);
  return anchor ? anchor->GetTransform() : nullptr;
}

engine::SceneObject* InvestSceneAreaClouds::RootSceneObject() const { return Live(_rootSceneObject); }

std::vector<engine::SpriteRenderer*> InvestSceneAreaClouds::Clouds() const {
  std::vector<engine::SpriteRenderer*> out;
  for (const auto& ref : _cloudList) {
    if (auto* cloud = Live(ref)) out.push_back(cloud);
  }
  return out;
}

std::unique_ptr<DriftTween> InvestSceneAreaClouds::CreateCloudAnimation(engine::Transform* transform) {
  // The upper bound is exclusive. Drawing 3 and then 140 for a cloud at x = 2.0 gives a drift to
  // 2.3 taking 10 seconds each way. Both draws advance the shared random sequence, so their order
  // affects later results.
  const int k = MathUtility::GetRandom(1, 5);
  const float targetX = transform->LocalPosition().x + static_cast<float>(k) / 10.0f;
  const float duration = static_cast<float>(MathUtility::GetRandom(100, 200)) / 14.0f;
  return std::make_unique<DriftTween>(transform, targetX, duration);
}

void InvestSceneAreaClouds::Clear() {
  _areaId = 0;
  _isShowRootSceneObject = false;
  // Must come before the reset below, since the object is reached through that reference. A second
  // Clear, such as the destructor's, finds no root and no tweens and does nothing more.
  if (engine::SceneObject* root = RootSceneObject()) root->SetActive(false);
  _rootSceneObject.reset();
  _cloudList.clear();
  _cloudList.shrink_to_fit();
  for (auto& tween : _tweenList) tween->Kill();
  _tweenList.clear();
  _tweenList.shrink_to_fit();
}

void InvestSceneAreaClouds::ResetState() {
  if (!_isNeedResetState) return;
  _cloudAlpha = {1, 1, 1, 1};
  for (const auto& ref : _cloudList) {
    if (auto* cloud = Live(ref)) cloud->SetColor(_cloudAlpha);
  }
}

void InvestSceneAreaClouds::ShowRootSceneObject() {
  if (engine::SceneObject* root = RootSceneObject()) root->SetActive(true);
  _isShowRootSceneObject = true;
  for (auto& tween : _tweenList) tween->Play();
}

void InvestSceneAreaClouds::HideRootSceneObject() {
  if (engine::SceneObject* root = RootSceneObject()) root->SetActive(false);
  _isShowRootSceneObject = false;
  for (auto& tween : _tweenList) tween->Pause();
}

void InvestSceneAreaClouds::PlayCloudAnimation() {
  // Keeps a hidden area still when the controller is enabled again and asks every area to play.
  if (!_isShowRootSceneObject) return;
  for (auto& tween : _tweenList) tween->Play();
}

void InvestSceneAreaClouds::PauseCloudAnimation() {
  for (auto& tween : _tweenList) tween->Pause();
}

void InvestSceneAreaClouds::SetAllCloudAlpha(float alpha) {
  if (!std::isfinite(alpha)) return;
  _cloudAlpha.a = alpha;
  for (const auto& ref : _cloudList) {
    // Writes white with the new alpha, so any tint the sprite had is replaced.
    if (auto* cloud = Live(ref)) cloud->SetColor({1, 1, 1, alpha});
  }
  _isNeedResetState = true;
}

void InvestSceneAreaClouds::Advance(float deltaTime) {
  for (auto& tween : _tweenList) tween->Advance(deltaTime);
}

}  // namespace Brackenly::Environment
