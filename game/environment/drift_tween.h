// A small tween of a transform's local x: back and forth between its start
// and a target for ever (yoyo), advanced by its owner every frame.
#pragma once

#include <memory>

#include "engine/scene/transform.h"

namespace Brackenly::Environment {

class DriftTween {
 public:
  // Created paused, at the transform's current local x.
  DriftTween(engine::Transform* target, float toX, float duration);

  void Play() { if (!m_Killed) m_Playing = true; }
  void Pause() { m_Playing = false; }
  // Stops for good; the transform stays where it is (no jump to the end).
  void Kill() {
    m_Killed = true;
    m_Playing = false;
  }
  bool IsPlaying() const { return m_Playing; }
  bool IsKilled() const { return m_Killed; }
  float FromX() const { return m_From; }
  float ToX() const { return m_To; }
  float Duration() const { return m_Duration; }

  // Moves on by `deltaTime` seconds while playing; a destroyed target
  // kills the tween.
  void Advance(float deltaTime);

 private:
  std::weak_ptr<engine::SceneObject> m_Target;
  float m_From = 0.0f;
  float m_To = 0.0f;
  float m_Duration = 1.0f;
  double m_Elapsed = 0.0;  // along a cycle of two durations
  bool m_Playing = false;
  bool m_Killed = false;
};

}  // namespace Brackenly::Environment
