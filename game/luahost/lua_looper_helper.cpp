/*
 * Keeps three Lua callbacks and forwards the frame, late and fixed-step calls to them; a beat
 * whose function is empty returns before it reads the time or calls into Lua.
 */
#include "game/luahost/lua_looper_helper.h"

#include <utility>

#include "engine/scene/world.h"
#include "lua/binding/callback_errors.h"

namespace Brackenly {

void LuaLooperHelper::LuaSetInit(lua::LuaFunction updateBeat, lua::LuaFunction lateUpdateBeat,
                                 lua::LuaFunction fixedUpdateBeat) {
  UpdateBeat = std::move(updateBeat);
  LateUpdateBeat = std::move(lateUpdateBeat);
  FixedUpdateBeat = std::move(fixedUpdateBeat);
}

void LuaLooperHelper::Shutdown() {
  UpdateBeat = {};
  LateUpdateBeat = {};
  FixedUpdateBeat = {};
}

void LuaLooperHelper::Update() {
  if (!UpdateBeat) return;
  const auto& time = GetWorld().GetTime();
  // A named local, so it lasts until the beat has returned; an unnamed temporary would be
  // destroyed before the call on the next line.
  lua::CallbackRole role("frame beat of the looper");
  UpdateBeat.Call(static_cast<float>(time.DeltaTime()), static_cast<float>(time.UnscaledDeltaTime()));
}

void LuaLooperHelper::LateUpdate() {
  if (!LateUpdateBeat) return;
  lua::CallbackRole role("late beat of the looper");
  LateUpdateBeat.Call();
}

void LuaLooperHelper::FixedUpdate() {
  if (!FixedUpdateBeat) return;
  lua::CallbackRole role("fixed-step beat of the looper");
  FixedUpdateBeat.Call(static_cast<float>(GetWorld().GetTime().FixedDeltaTime()));
}

}  // namespace Brackenly
