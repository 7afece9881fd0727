#include "game/entity/brk_entity.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/scene/transform.h"
#include "framework/core/exception.h"
#include "framework/pool/reference_pool.h"

namespace Brackenly::Entity {

engine::ComponentTypeInfo BRKEntity::TypeInfo() {
  return engine::DescribeComponent<BRKEntity>("BRKEntity", {}, "Entity");
}

BRKEntity::~BRKEntity() {
  ReleaseTimerTasks();
  ReleaseEntityData();
}

std::int32_t BRKEntity::TypeId() const {
  if (!m_EntityData) {
    throw framework::FrameworkException("Entity " + std::to_string(Id()) +
                                        " was shown without an EntityData record, so it has no TypeId.");
  }
  return m_EntityData->TypeId();
}

void BRKEntity::SetPosition(float x, float y, float z) {
  if (engine::Transform* transform = CachedTransform()) transform->SetPosition({x, y, z});
}

void BRKEntity::OnInit(const std::any& userData) {
  framework::Entity::OnInit(userData);
  m_TimerTasks.clear();
  m_Tasks.clear();
}

void BRKEntity::OnShow(const std::any& userData) {
  framework::Entity::OnShow(userData);
  EntityData* const* data = std::any_cast<EntityData*>(&userData);
  if (m_EntityData && (!data || *data != m_EntityData)) ReleaseEntityData();  // never left over, but never leaked
  m_EntityData = data ? *data : nullptr;
  if (!m_EntityData) return;
  if (engine::Transform* transform = CachedTransform()) {
    transform->SetLocalPosition(m_EntityData->Position());
    transform->SetLocalRotation(m_EntityData->Rotation());
    transform->SetLocalScale(glm::vec3(1.0F));
  }
}

void BRKEntity::OnUpdate(float elapseSeconds, float realElapseSeconds) {
  framework::Entity::OnUpdate(elapseSeconds, realElapseSeconds);
  ExecuteTimerTask(realElapseSeconds);
}

void BRKEntity::OnHide(bool isShutdown, const std::any& userData) {
  framework::Entity::OnHide(isShutdown, userData);
  if (!m_TimerTasks.empty() || !m_Tasks.empty()) ReleaseTimerTasks();
}

void BRKEntity::OnRecycle() {
  framework::Entity::OnRecycle();
  ReleaseEntityData();
}

void BRKEntity::OnDestroy() {
  framework::Entity::OnDestroy();
  ReleaseTimerTasks();
  ReleaseEntityData();
}

namespace {

// Also runs from the destructor, so a pool that refuses the record (reset
// by a test meanwhile) is logged, not thrown.
void GiveBack(framework::IReference* reference, const char* what, int entityId) {
  try {
    framework::ReferencePool::Release(reference);
  } catch (const std::exception& e) {
    engine::LogError("Entity {} could not give its {} back to the reference pool: {}", entityId, what, e.what());
  }
}

}  // namespace

void BRKEntity::ReleaseTimerTasks() {
  ++m_TimerGeneration;
  for (auto& [id, task] : m_TimerTasks) GiveBack(task, "timer", Id());
  m_TimerTasks.clear();
  m_Tasks.clear();
}

void BRKEntity::ReleaseEntityData() {
  if (!m_EntityData) return;
  EntityData* data = m_EntityData;
  m_EntityData = nullptr;
  if (data->IsAcquiredFromPool()) GiveBack(data, "EntityData", Id());
}

TimerTask* BRKEntity::Find(std::int32_t id) const {
  for (const auto& [taskId, task] : m_TimerTasks)
    if (taskId == id) return task;
  return nullptr;
}

const TimerTask* BRKEntity::FindTimerTask(std::int32_t id) const { return Find(id); }

void BRKEntity::AddTimerTask(std::int32_t id, TimerType timerType, float intervalTime, lua::LuaFunction action) {
  if (TimerTask* task = Find(id)) {
    task->nowTime = 0.0F;
    task->intervalTime = intervalTime;
    if (m_Firing && m_FiringId == id) m_FiringReAdded = true;
  } else {
    auto* created = framework::ReferencePool::Acquire<TimerTask>();
    created->Init(timerType, intervalTime, std::move(action));
    m_TimerTasks.emplace_back(id, created);
  }
  // One entry per id: a second one would step the timer twice per frame.
  if (std::find(m_Tasks.begin(), m_Tasks.end(), id) == m_Tasks.end()) m_Tasks.push_back(id);
}

void BRKEntity::StartTimerTask(std::int32_t id) {
  if (TimerTask* task = Find(id)) task->isAction = true;
}

void BRKEntity::PauseTimerTask(std::int32_t id) {
  if (TimerTask* task = Find(id)) task->isAction = false;
}

void BRKEntity::RestartTimerTask(std::int32_t id) {
  if (TimerTask* task = Find(id)) {
    task->nowTime = 0.0F;
    task->isAction = true;
  }
}

float BRKEntity::GetTimerTaskNowTime(std::int32_t id) const {
  const TimerTask* task = Find(id);
  return task ? task->nowTime : 0.0F;
}

// Walks the run list by index while the index is below its current length
// (callbacks may append). A due repeating timer restarts from 0, dropping
// any overshoot; a due one-shot timer leaves the run list and ends the step
// for this frame, so the timers after it wait a frame. The fired one-shot
// record stays until the hide, keeping its time readable.
void BRKEntity::ExecuteTimerTask(float realElapseSeconds) {
  for (std::size_t i = 0; i < m_Tasks.size(); ++i) {
    const std::int32_t id = m_Tasks[i];
    TimerTask* task = Find(id);
    if (!task || !task->isAction) continue;
    task->nowTime += realElapseSeconds;
    if (task->nowTime < task->intervalTime) continue;

    // Pinned: the callback may tear this instance down.
    const std::shared_ptr<engine::Object> keep = weak_from_this().lock();
    const unsigned generation = m_TimerGeneration;
    m_Firing = true;
    m_FiringId = id;
    m_FiringReAdded = false;
    if (task->action) task->action.Call(Id());  // a Lua error is logged; the step goes on
    m_Firing = false;
    if (generation != m_TimerGeneration) return;  // the callback hid the entity: its timers are gone

    if (task->type == TimerType::Loop) {
      task->nowTime = 0.0F;
      continue;
    }
    // Re-added by its own callback: it stays in the run list, restarted.
    if (!m_FiringReAdded) m_Tasks.erase(m_Tasks.begin() + static_cast<std::ptrdiff_t>(i));
    return;
  }
}

}  // namespace Brackenly::Entity
