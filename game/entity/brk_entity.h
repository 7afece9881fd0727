// The logic base of every entity the game shows in the world: places the
// instance from its EntityData at each show and runs the entity's timers.
#pragma once

#include <any>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/scene/component_types.h"
#include "framework/entity/entity.h"
#include "game/entity/entity_data.h"
#include "game/entity/timer_task.h"
#include "lua/binding/lua_ref.h"

namespace Brackenly::Entity {

// Timers exist from AddTimerTask until the next hide, which gives every
// record back to the reference pool. They are stepped once per frame in run
// list order on real (unscaled) frame time; a callback may add, pause or
// restart timers, or hide its own entity, while the step runs.
class BRKEntity : public framework::Entity {
 public:
  const char* TypeName() const override { return "BRKEntity"; }
  static engine::ComponentTypeInfo TypeInfo();

  ~BRKEntity() override;

  // The DREntity row id of the current show. Throws
  // framework::FrameworkException when the show carried no EntityData.
  std::int32_t TypeId() const;
  // The record of the current show, or null.
  EntityData* GetEntityData() const { return m_EntityData; }

  // World position of the instance root.
  virtual void SetPosition(float x, float y, float z);

  // A known id keeps its kind, callback and run state and restarts from 0
  // with the new interval; a new id gets a pooled timer that runs at once.
  // Either way the id joins the run list unless it is there already.
  void AddTimerTask(std::int32_t id, TimerType timerType, float intervalTime, lua::LuaFunction action);
  void StartTimerTask(std::int32_t id);
  void PauseTimerTask(std::int32_t id);
  // From 0 and running; a fired one-shot timer stays out of the run list.
  void RestartTimerTask(std::int32_t id);
  // Seconds the timer has run, or 0 for an unknown id.
  float GetTimerTaskNowTime(std::int32_t id) const;
  // One step of every timer in the run list (see brk_entity.cpp).
  void ExecuteTimerTask(float realElapseSeconds);

  // For tests and tools: the timer of an id (null when none), the run list.
  const TimerTask* FindTimerTask(std::int32_t id) const;
  const std::vector<std::int32_t>& RunList() const { return m_Tasks; }
  int TimerTaskCount() const { return static_cast<int>(m_TimerTasks.size()); }

 protected:
  void OnInit(const std::any& userData) override;
  void OnRecycle() override;
  void OnShow(const std::any& userData) override;
  void OnHide(bool isShutdown, const std::any& userData) override;
  void OnUpdate(float elapseSeconds, float realElapseSeconds) override;
  // A torn-down instance gives its records back too.
  void OnDestroy() override;

 private:
  TimerTask* Find(std::int32_t id) const;
  void ReleaseTimerTasks();
  void ReleaseEntityData();

  EntityData* m_EntityData = nullptr;
  // Few timers per entity: a flat table keeps its capacity across shows, so
  // adding timers to a pooled instance does not allocate.
  std::vector<std::pair<std::int32_t, TimerTask*>> m_TimerTasks;
  std::vector<std::int32_t> m_Tasks;  // run list
  // Bumped whenever the timers are given back, so a step whose callback hid
  // the entity stops touching them.
  unsigned m_TimerGeneration = 0;
  std::int32_t m_FiringId = 0;
  bool m_Firing = false;
  bool m_FiringReAdded = false;  // the firing timer was re-added by its own callback
};

}  // namespace Brackenly::Entity
