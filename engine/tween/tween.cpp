#include "engine/tween/tween.h"

#include <algorithm>
#include <cmath>

namespace engine::tween {

Tween::Tween(float duration) : m_Duration(std::max(0.0f, duration)) {}

Tween& Tween::SetEase(Ease ease, float overshoot, float period) {
  m_Ease = ease;
  m_Overshoot = overshoot;
  m_Period = period;
  return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
  m_Loops = loops < 0 ? -1 : std::max(1, loops);
  m_LoopType = type;
  return *this;
}

Tween& Tween::SetDelay(float seconds) {
  m_Delay = std::max(0.0f, seconds);
  return *this;
}

Tween& Tween::SetId(std::string id) {
  m_Id = std::move(id);
  return *this;
}

Tween& Tween::SetTarget(const std::shared_ptr<const Object>& target) {
  m_Target = target;
  m_HasTarget = target != nullptr;
  return *this;
}

Tween& Tween::SetUpdate(UpdateType type) {
  m_UpdateType = type;
  return *this;
}

Tween& Tween::SetSnapping(bool snapping) {
  m_Snapping = snapping;
  return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
  m_OnComplete = std::move(callback);
  return *this;
}

Tween& Tween::OnUpdate(std::function<void()> callback) {
  m_OnUpdate = std::move(callback);
  return *this;
}

void Tween::Kill(bool complete) {
  if (m_Killed) return;
  if (complete && !TargetLost() && m_Loops > 0) {
    Goto(FullDuration());
    m_Completed = true;
    m_Killed = true;
    if (m_OnComplete) m_OnComplete();
    return;
  }
  m_Killed = true;
}

float Tween::FullDuration() const {
  if (m_Loops < 0) return kInfinite;
  return m_Delay + m_Duration * static_cast<float>(m_Loops);
}

bool Tween::TargetLost() const {
  if (!m_HasTarget) return false;
  auto target = m_Target.lock();
  return !target || !target->IsAlive();
}

void Tween::Goto(float position) {
  m_Position = std::clamp(position, 0.0f, FullDuration());
  if (m_Position < m_Delay) return;  // not begun: the value stays untouched
  if (!m_Started) {
    m_Started = true;
    Startup();
  }
  const float run = m_Position - m_Delay;
  int loop = 0;
  float local = m_Duration;
  if (m_Duration > 0.0f) {
    loop = static_cast<int>(std::floor(run / m_Duration));
    local = run - static_cast<float>(loop) * m_Duration;
    if (m_Loops > 0 && loop >= m_Loops) {  // at the very end: the last loop, finished
      loop = m_Loops - 1;
      local = m_Duration;
    }
  } else if (m_Loops > 0) {
    loop = m_Loops - 1;
  }
  m_CompletedLoops = m_Loops > 0 && m_Position >= FullDuration() ? m_Loops : loop;
  float t = m_Duration > 0.0f ? local / m_Duration : 1.0f;
  if (m_LoopType == LoopType::Yoyo && (loop % 2) == 1) t = 1.0f - t;
  const Ease ease = m_Ease == Ease::Unset ? DefaultEase() : m_Ease;
  Apply(Evaluate(ease, t, m_Overshoot, m_Period), t);
}

}  // namespace engine::tween
