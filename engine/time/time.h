// Frame time of one world: scaled and unscaled deltas, totals, fixed steps.
#pragma once

#include <cstdint>

namespace engine {

// Advanced once per frame by the world (BeginFrame) and once per fixed step
// (BeginFixedStep/EndFixedStep). All values are in seconds.
class Time {
 public:
  // Scaled frame time; inside a fixed step it is FixedDeltaTime().
  double DeltaTime() const { return m_InFixedStep ? m_FixedDeltaTime : m_DeltaTime; }
  // Real frame time, not affected by the time scale.
  double UnscaledDeltaTime() const { return m_UnscaledDeltaTime; }

  // Factor from unscaled to scaled time (default 1; 0 pauses game time).
  double TimeScale() const { return m_TimeScale; }
  // Throws EngineException unless scale is finite and >= 0.
  void SetTimeScale(double scale);

  // Interval of fixed steps in scaled time (default 0.02).
  double FixedDeltaTime() const { return m_FixedDeltaTime; }
  // Throws EngineException unless interval is finite and > 0.
  void SetFixedDeltaTime(double interval);

  // Frames begun so far (1 during the first frame).
  std::int64_t FrameCount() const { return m_FrameCount; }
  // Scaled game time since start (inside a fixed step: the step's time).
  double GameTime() const { return m_InFixedStep ? m_FixedTime : m_GameTime; }
  // Scaled time at the start of the current or last fixed step.
  double FixedTime() const { return m_FixedTime; }
  // Unscaled time since start (sum of the unscaled deltas).
  double UnscaledTime() const { return m_UnscaledTime; }
  // Real time since start as reported by the clock driving the frames.
  double RealtimeSinceStartup() const { return m_Realtime; }
  // True while fixed steps run.
  bool InFixedStep() const { return m_InFixedStep; }

  // Starts a frame of `unscaledDelta` seconds (>= 0); `realtime` is the
  // clock's reading. Throws EngineException on a negative or non-finite delta.
  void BeginFrame(double unscaledDelta, double realtime);
  // Starts the next fixed step if the accumulated scaled time allows one.
  bool BeginFixedStep();
  void EndFixedStep() { m_InFixedStep = false; }

 private:
  double m_DeltaTime = 0.0;
  double m_UnscaledDeltaTime = 0.0;
  double m_TimeScale = 1.0;
  double m_FixedDeltaTime = 0.02;
  double m_GameTime = 0.0;
  double m_FixedTime = 0.0;
  double m_UnscaledTime = 0.0;
  double m_Realtime = 0.0;
  double m_FixedAccumulator = 0.0;  // scaled time not yet covered by fixed steps
  std::int64_t m_FrameCount = 0;
  bool m_InFixedStep = false;
};

}  // namespace engine
