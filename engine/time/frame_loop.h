// The frame loop: asks a clock for each frame's length and runs a frame
// target (the world) until a frame limit or a quit request.
#pragma once

#include <cstdint>

#include "engine/time/clock.h"

namespace engine {

// What the loop drives; World implements it.
class FrameTarget {
 public:
  virtual ~FrameTarget() = default;
  // Runs one whole frame of `unscaledDelta` seconds.
  virtual void RunFrame(double unscaledDelta, double realtime) = 0;
  // True once someone asked the loop to stop.
  virtual bool QuitRequested() const = 0;
};

class FrameLoop {
 public:
  FrameLoop(FrameTarget& target, Clock& clock) : m_Target(target), m_Clock(clock) {}

  // Runs frames until the target asks to quit or, when maxFrames > 0, until
  // maxFrames frames ran. Returns the number of frames run. A quit request
  // made before Run stops it before the first frame.
  std::int64_t Run(std::int64_t maxFrames = 0);

 private:
  FrameTarget& m_Target;
  Clock& m_Clock;
};

}  // namespace engine
