/*
 * Supplies frame lengths from a fixed step or from the steady clock. The real clock measures from
 * one NextFrameDelta call to the next, so a frame-rate wait is part of the measured delta.
 */
#include "engine/time/clock.h"

#include <cmath>
#include <thread>

#include <fmt/format.h>

#include "engine/core/exception.h"

namespace engine {

DeterministicClock::DeterministicClock(double dt) : m_Dt(dt) {
  if (!std::isfinite(dt) || dt < 0.0) {
    throw EngineException(fmt::format("Invalid frame time {}; expected a finite number >= 0.", dt));
  }
}

double DeterministicClock::NextFrameDelta() {
  m_Elapsed += m_Dt;
  return m_Dt;
}

RealClock::RealClock() : m_Start(Steady::now()), m_LastFrame(m_Start) {}

double RealClock::Realtime() const {
  return std::chrono::duration<double>(Steady::now() - m_Start).count();
}

void RealClock::SetMaximumDelta(double seconds) {
  if (!std::isfinite(seconds) || seconds <= 0.0) {
    throw EngineException(fmt::format("Invalid maximum frame time {}; expected a finite number > 0.", seconds));
  }
  m_MaximumDelta = seconds;
}

double RealClock::NextFrameDelta() {
  if (m_TargetFrameRate > 0) {
    // At 50 frames per second this is 20 ms after the last frame; a time already past causes no
    // wait.
    auto due = m_LastFrame + std::chrono::duration_cast<Steady::duration>(
                                 std::chrono::duration<double>(1.0 / m_TargetFrameRate));
    std::this_thread::sleep_until(due);
  }
  auto now = Steady::now();
  double delta = std::chrono::duration<double>(now - m_LastFrame).count();
  // Stores the actual time even when the delta is cut, so the excess is dropped and not carried
  // over.
  m_LastFrame = now;
  return delta > m_MaximumDelta ? m_MaximumDelta : delta;
}

}  // namespace engine
