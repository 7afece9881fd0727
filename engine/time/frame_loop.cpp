/*
 * Repeats frames until a quit or the limit, reading Realtime after NextFrameDelta so it includes
 * that frame's wait.
 */
#include "engine/time/frame_loop.h"

namespace engine {

std::int64_t FrameLoop::Run(std::int64_t maxFrames) {
  std::int64_t frames = 0;
  while (!m_Target.QuitRequested() && (maxFrames <= 0 || frames < maxFrames)) {
    double delta = m_Clock.NextFrameDelta();
    m_Target.RunFrame(delta, m_Clock.Realtime());
    ++frames;
  }
  return frames;
}

}  // namespace engine
