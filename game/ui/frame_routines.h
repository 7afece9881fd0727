// Frame-stepped routines: small state machines advanced once per frame by
// the component that runs them (fades of alpha, scale and slider values).
// A component either keeps a FrameRoutines list and steps it from its own
// frame callback, or adds a RoutineRunner, which steps its list at the end
// of every frame with the frame's scaled delta time.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "engine/scene/component_types.h"

namespace Brackenly::UI {

class FrameRoutine {
 public:
  virtual ~FrameRoutine() = default;
  // One step; `deltaTime` is the frame's scaled delta. False once finished.
  virtual bool Step(float deltaTime) = 0;
};

class FrameRoutines {
 public:
  // Takes the routine (null is ignored, id 0); its first step comes with
  // the next Step. Ids start at 1.
  int Start(std::unique_ptr<FrameRoutine> routine);
  // False when the id is not running.
  bool Stop(int id);
  void StopAll();
  bool IsRunning(int id) const;
  int Count() const;
  // Steps every routine once, in start order; finished ones are dropped.
  // Routines may start and stop routines while stepping.
  void Step(float deltaTime);

 private:
  struct Entry {
    int id;
    std::unique_ptr<FrameRoutine> routine;
    bool stopped = false;  // dropped after the step in progress, so a
                           // routine may stop itself
  };
  std::vector<Entry> m_Running;
  int m_NextId = 1;
  bool m_Stepping = false;
};

class RoutineRunner final : public engine::Component {
 public:
  const char* TypeName() const override { return "RoutineRunner"; }
  static engine::ComponentTypeInfo TypeInfo();

  FrameRoutines& Routines() { return m_Routines; }
  int StartRoutine(std::unique_ptr<FrameRoutine> routine) { return m_Routines.Start(std::move(routine)); }
  // Starts `routine` after stopping the one last started with the same key,
  // if it is still running: one routine per key and runner.
  int StartKeyed(const void* key, std::unique_ptr<FrameRoutine> routine);
  bool StopRoutine(int id) { return m_Routines.Stop(id); }
  void StopAllRoutines() { m_Routines.StopAll(); }

 protected:
  // The end of the frame: a routine started during the frame's updates gets
  // its first step in the same frame.
  void LateUpdate() override;
  // A disabled runner drops its routines, as a deactivated object would.
  void OnDisable() override { m_Routines.StopAll(); }

 private:
  FrameRoutines m_Routines;
  std::vector<std::pair<const void*, int>> m_Keyed;  // key -> id of its last routine
};

}  // namespace Brackenly::UI
