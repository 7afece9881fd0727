/*
 * Moves a transform's local x back and forth along a cosine curve, one step per Advance call. The
 * target is held weakly, so the tween never keeps a scene object alive and kills itself once the
 * object is gone.
 */
#include "game/environment/drift_tween.h"

#include <cmath>

#include "engine/scene/scene_object.h"

namespace Brackenly::Environment {

DriftTween::DriftTween(engine::Transform* target, float toX, float duration)
    : m_Target(target ? engine::WeakFrom(target->GetSceneObject()) : std::weak_ptr<engine::SceneObject>()),
      m_From(target ? target->LocalPosition().x : 0.0f),
      m_To(toX),
      m_Duration(duration > 0.0f && std::isfinite(duration) ? duration : 1.0f) {}

void DriftTween::Advance(float deltaTime) {
  // The negated comparison also turns away NaN, which would otherwise stay in m_Elapsed for good.
  if (!m_Playing || m_Killed || !(deltaTime > 0.0f) || !std::isfinite(deltaTime)) return;
  auto target = m_Target.lock();
  if (!target || !target->IsAlive()) {
    Kill();
    return;
  }
  // Wraps at one full round trip. With a duration of 10, an elapsed 15 gives t = 1.5, folded to
  // 0.5, which is halfway back.
  m_Elapsed = std::fmod(m_Elapsed + deltaTime, 2.0 * m_Duration);
  double t = m_Elapsed / m_Duration;
  if (t > 1.0) t = 2.0 - t;  // the way back
  // Ease in and out of each end, as drifting clouds slow before turning.
  double eased = 0.5 - 0.5 * std::cos(t * 3.14159265358979323846);
  // Reads the position afresh so that y and z changes made elsewhere survive.
  glm::vec3 p = target->GetTransform()->LocalPosition();
  p.x = static_cast<float>(m_From + (m_To - m_From) * eased);
  target->GetTransform()->SetLocalPosition(p);
}

}  // namespace Brackenly::Environment
