// One timer of an entity: a pooled record stepped by the entity's frame
// update, calling a script callback with the entity id when it is due.
#pragma once

#include <cstdint>

#include "framework/pool/reference.h"
#include "lua/binding/lua_ref.h"

namespace Brackenly::Entity {

enum class TimerType : std::uint8_t { Once = 0, Loop = 1 };

class TimerTask : public framework::IReference {
 public:
  TimerTask() = default;

  // Arms the timer: it runs at once, from 0, towards `intervalTime`.
  virtual void Init(TimerType timerType, float interval, lua::LuaFunction callback);
  // Drops the callback and zeroes both times; kind and run state stay.
  void Clear() override;

  TimerType type = TimerType::Once;
  float nowTime = 0.0F;       // seconds since (re)start
  bool isAction = false;      // running; false while paused
  float intervalTime = 0.0F;  // seconds after which `action` fires
  lua::LuaFunction action;    // called with the owner's entity id; may be empty
};

}  // namespace Brackenly::Entity
