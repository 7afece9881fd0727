/*
 * Arms and empties a pooled timer record. Clear leaves type and isAction as they were, so reuse
 * relies on Init.
 */
#include "game/entity/timer_task.h"

#include <utility>

namespace Brackenly::Entity {

void TimerTask::Init(TimerType timerType, float interval, lua::LuaFunction callback) {
  action = std::move(callback);
  type = timerType;
  intervalTime = interval;
  nowTime = 0.0F;
  isAction = true;
}

void TimerTask::Clear() {
  action.Reset();
  nowTime = 0.0F;
  intervalTime = 0.0F;
}

}  // namespace Brackenly::Entity
