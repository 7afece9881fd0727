/*
 * Turns a position in seconds into a loop number and an eased fraction, which goes to the derived
 * kind's Apply. Goto does this work for stepping, for sequences and for a completing Kill. It
 * reads a cached full duration and inverse duration, so setters that change timing must call
 * Recompute.
 */
#include "engine/tween/tween.h"

#include <algorithm>
#include <cmath>

namespace engine::tween {

Tween::Tween(float duration) : m_Duration(std::max(0.0f, duration)) { Recompute(); }

void Tween::Recompute() {
  m_InvDuration = m_Duration > 0.0f ? 1.0f / m_Duration : 0.0f;
  // The delay counts once, not per loop: delay 0.5, duration 2 and 3 loops give 6.5.
  m_FullDuration = m_Loops < 0 ? kInfinite : m_Delay + m_Duration * static_cast<float>(m_Loops);
}

Tween& Tween::SetEase(Ease ease, float overshoot, float period) {
  m_Ease = ease;
  m_Overshoot = overshoot;
  m_Period = period;
  return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
  // m_Loops is never 0 after this, so a test for > 0 means a finite tween.
  m_Loops = loops < 0 ? -1 : std::max(1, loops);
  m_LoopType = type;
  Recompute();
  return *this;
}

Tween& Tween::SetDelay(float seconds) {
  m_Delay = std::max(0.0f, seconds);
  Recompute();
  return *this;
}

Tween& Tween::SetId(std::string id) {
  m_Id = std::move(id);
  return *this;
}

Tween& Tween::SetTarget(const std::shared_ptr<const Object>& target) {
  m_Target = target;
  m_TargetObject = target.get();
  // An empty weak_ptr also reads as expired, so this flag tells "never bound" from "target gone".
  // Passing null unbinds.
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
  // An endless tween has no end to jump to, so it is just stopped, without its callback.
  if (complete && !TargetLost() && m_Loops > 0) {
    Goto(FullDuration());
    m_Completed = true;
    m_Killed = true;
    if (m_OnComplete) m_OnComplete();
    return;
  }
  m_Killed = true;
}

float Tween::FullDuration() const { return m_FullDuration; }


void Tween::Goto(float position) {
  m_Position = std::clamp(position, 0.0f, m_FullDuration);
  if (m_Position < m_Delay) return;  // not begun: the value stays untouched
  // Happens once; later rewinds and loops reuse the start value already read.
  if (!m_Started) {
    m_Started = true;
    Startup();
  }
  float run = m_Position - m_Delay;
  if (m_Loops < 0 && m_Duration > 0.0f && run > 2048.0f * m_Duration) {
    // Endless: drop whole pairs of loops, so the position keeps its
    // precision and a yoyo its direction.
    const float pair = 2.0f * m_Duration;
    // With duration 0.5, run 1024.75 is loop 2049 at half way; it becomes 0.75, loop 1 at half
    // way, still odd.
    run = std::fmod(run, pair);
    m_Position = m_Delay + run;
  }
  int loop = 0;
  float t = 1.0f;
  if (m_Duration > 0.0f) {
    const float loops = run * m_InvDuration;
    loop = static_cast<int>(loops);
    t = loops - static_cast<float>(loop);
    // With duration 2 and 3 loops, run 6 gives loop 3 at t 0, which would show the start value; it
    // becomes loop 2 at t 1.
    if (m_Loops > 0 && loop >= m_Loops) {  // at the very end: the last loop, finished
      loop = m_Loops - 1;
      t = 1.0f;
    }
  } else if (m_Loops > 0) {
    loop = m_Loops - 1;
  }
  m_CompletedLoops = m_Loops > 0 && m_Position >= m_FullDuration ? m_Loops : loop;
  // Mirrored before easing, so the way back retraces the same curve. A yoyo of 2 loops therefore
  // finishes on its start value.
  if (m_LoopType == LoopType::Yoyo && (loop % 2) == 1) t = 1.0f - t;
  const Ease ease = m_Ease == Ease::Unset ? DefaultEase() : m_Ease;
  Apply(Evaluate(ease, t, m_Overshoot, m_Period), t);
}

}  // namespace engine::tween
