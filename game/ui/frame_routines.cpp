/*
 * Advances routines step by step and lets them be started or stopped while a step is running.
 * Stopping marks an entry, which leaves the list at once when idle and otherwise when the step
 * ends, so the loop's indexes stay valid. RoutineRunner drives this from LateUpdate.
 */
#include "game/ui/frame_routines.h"

#include <algorithm>

#include "engine/scene/world.h"

namespace Brackenly::UI {

int FrameRoutines::Start(std::unique_ptr<FrameRoutine> routine) {
  if (!routine) return 0;
  const int id = m_NextId++;
  m_Running.push_back(Entry{id, std::move(routine)});
  return id;
}

bool FrameRoutines::Stop(int id) {
  auto it = std::find_if(m_Running.begin(), m_Running.end(), [id](const Entry& e) { return e.id == id && !e.stopped; });
  if (it == m_Running.end()) return false;
  it->stopped = true;
  if (!m_Stepping) std::erase_if(m_Running, [](const Entry& e) { return e.stopped; });
  return true;
}

void FrameRoutines::StopAll() {
  for (auto& entry : m_Running) entry.stopped = true;
  if (!m_Stepping) m_Running.clear();
}

bool FrameRoutines::IsRunning(int id) const {
  return std::any_of(m_Running.begin(), m_Running.end(), [id](const Entry& e) { return e.id == id && !e.stopped; });
}

int FrameRoutines::Count() const {
  return static_cast<int>(std::count_if(m_Running.begin(), m_Running.end(), [](const Entry& e) { return !e.stopped; }));
}

// With ids 1 and 2 running, lastId is 2; a routine started by either gets id 3 and is skipped
// until the next call.
void FrameRoutines::Step(float deltaTime) {
  // Routines started during this step wait for the next one.
  const int lastId = m_NextId - 1;
  m_Stepping = true;
  // Cleans up in a destructor so that the stepping flag is cleared even if a routine throws.
  struct Done {
    FrameRoutines& self;
    ~Done() {
      self.m_Stepping = false;
      std::erase_if(self.m_Running, [](const Entry& e) { return e.stopped; });
    }
  } done{*this};
  for (std::size_t i = 0; i < m_Running.size(); ++i) {
    if (m_Running[i].id > lastId || m_Running[i].stopped) continue;
    // The vector may grow while the routine runs; its object does not move.
    FrameRoutine* routine = m_Running[i].routine.get();
    const bool more = routine->Step(deltaTime);
    // Indexes again, since a start during the step may have moved the entries.
    if (!more) m_Running[i].stopped = true;
  }
}

engine::ComponentTypeInfo RoutineRunner::TypeInfo() {
  return engine::DescribeComponent<RoutineRunner>("RoutineRunner", {});
}

int RoutineRunner::StartKeyed(const void* key, std::unique_ptr<FrameRoutine> routine) {
  auto it = std::find_if(m_Keyed.begin(), m_Keyed.end(), [key](const auto& entry) { return entry.first == key; });
  if (it != m_Keyed.end()) {
    m_Routines.Stop(it->second);
  } else {
    it = m_Keyed.emplace(m_Keyed.end(), key, 0);
  }
  // A null routine stores id 0 here, after the key's previous routine has already been stopped.
  it->second = m_Routines.Start(std::move(routine));
  return it->second;
}

void RoutineRunner::LateUpdate() { m_Routines.Step(static_cast<float>(GetWorld().GetTime().DeltaTime())); }

}  // namespace Brackenly::UI
