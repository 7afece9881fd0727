// Clocks that drive the frame loop: the real clock and a deterministic one.
#pragma once

#include <chrono>

namespace engine {

class Clock {
 public:
  virtual ~Clock() = default;
  // Unscaled length of the frame about to run, in seconds (>= 0). Called
  // once per frame; may wait (frame-rate cap).
  virtual double NextFrameDelta() = 0;
  // Seconds since the clock started.
  virtual double Realtime() const = 0;
};

// Fixed frame time: every frame is exactly `dt` seconds long, and Realtime()
// is the sum of the frames so far, so runs are reproducible.
class DeterministicClock : public Clock {
 public:
  // Throws EngineException unless dt is finite and >= 0.
  explicit DeterministicClock(double dt);
  double NextFrameDelta() override;
  double Realtime() const override { return m_Elapsed; }

 private:
  double m_Dt;
  double m_Elapsed = 0.0;
};

// Wall-clock frames. A long stall (debugger, slow disk) is cut to
// MaximumDelta() so the fixed steps do not try to catch up for seconds.
class RealClock : public Clock {
 public:
  RealClock();
  double NextFrameDelta() override;
  double Realtime() const override;

  double MaximumDelta() const { return m_MaximumDelta; }
  // Throws EngineException unless seconds is finite and > 0.
  void SetMaximumDelta(double seconds);
  // Frames per second the clock waits for; <= 0 means no cap (default).
  void SetTargetFrameRate(int framesPerSecond) { m_TargetFrameRate = framesPerSecond; }
  int TargetFrameRate() const { return m_TargetFrameRate; }

 private:
  using Steady = std::chrono::steady_clock;
  Steady::time_point m_Start;
  Steady::time_point m_LastFrame;
  double m_MaximumDelta = 1.0 / 3.0;
  int m_TargetFrameRate = 0;
};

}  // namespace engine
