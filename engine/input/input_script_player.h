// Plays an input script into the input system and the UI event systems.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/input/input_script.h"

namespace engine {

class World;

// Touches also reach every running event system of the world as pointers
// with the finger id; the mouse as pointer -1 with its button.
class InputScriptPlayer {
 public:
  static constexpr int kMousePointerId = -1;

  explicit InputScriptPlayer(std::vector<InputScriptEvent> events) : m_Events(std::move(events)) {}

  // Starts input frame `frame` (1-based) at `time` seconds, then delivers
  // that frame's events in file order. Frames must be played in order.
  void PlayFrame(long long frame, double time, World& world);
  // True once every event has been delivered.
  bool Finished() const { return m_Next >= m_Events.size(); }
  // Delivers one event now, as a scripted one would be (live input from a
  // window goes the same way).
  void Deliver(const InputScriptEvent& event, World& world);

 private:

  std::vector<InputScriptEvent> m_Events;
  std::size_t m_Next = 0;
};

}  // namespace engine
