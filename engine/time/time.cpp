/*
 * Advances a world's time totals and divides scaled time into fixed steps. Call BeginFrame once,
 * then BeginFixedStep until it returns false, with EndFixedStep after each step that began. A 0.05
 * s frame at interval 0.02 yields two steps and carries 0.01 over.
 */
#include "engine/time/time.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/core/exception.h"

namespace engine {

void Time::SetTimeScale(double scale) {
  if (!std::isfinite(scale) || scale < 0.0) {
    throw EngineException(fmt::format("Invalid time scale {}; expected a finite number >= 0.", scale));
  }
  m_TimeScale = scale;
}

void Time::SetFixedDeltaTime(double interval) {
  if (!std::isfinite(interval) || interval <= 0.0) {
    throw EngineException(fmt::format("Invalid fixed delta time {}; expected a finite number > 0.", interval));
  }
  m_FixedDeltaTime = interval;
}

void Time::BeginFrame(double unscaledDelta, double realtime) {
  if (!std::isfinite(unscaledDelta) || unscaledDelta < 0.0) {
    throw EngineException(fmt::format("Invalid frame delta {}; expected a finite number >= 0.", unscaledDelta));
  }
  ++m_FrameCount;
  m_UnscaledDeltaTime = unscaledDelta;
  // The scale is applied here, so a change made during a frame affects the next one.
  m_DeltaTime = unscaledDelta * m_TimeScale;
  m_UnscaledTime += unscaledDelta;
  m_GameTime += m_DeltaTime;
  m_Realtime = realtime;
  m_FixedAccumulator += m_DeltaTime;
}

bool Time::BeginFixedStep() {
  // The tolerance keeps a frame of exactly one interval (0.02 + 0.02 + ...)
  // from losing a step to rounding.
  if (m_FixedAccumulator + m_FixedDeltaTime * 1e-6 < m_FixedDeltaTime) return false;
  m_FixedAccumulator -= m_FixedDeltaTime;
  // The tolerance can admit a step slightly early, leaving a tiny negative remainder.
  if (m_FixedAccumulator < 0.0) m_FixedAccumulator = 0.0;
  m_FixedTime += m_FixedDeltaTime;
  m_InFixedStep = true;
  return true;
}

}  // namespace engine
