// The engine's three loop beats for the Lua scripts: registered once with
// LuaSetInit, then called every frame, after every frame and at every fixed
// step while the helper's object is active.
#pragma once

#include <tuple>

#include "engine/scene/component.h"
#include "engine/scene/component_types.h"
#include "lua/binding/lua_ref.h"

namespace Brackenly {

class LuaLooperHelper final : public engine::Component {
 public:
  const char* TypeName() const override { return "LuaLooperHelper"; }
  static engine::ComponentTypeInfo TypeInfo() {
    return engine::DescribeComponent<LuaLooperHelper>("LuaLooperHelper", {});
  }

  // Stores the three beats (any may be empty); a later call replaces them.
  void LuaSetInit(lua::LuaFunction updateBeat, lua::LuaFunction lateUpdateBeat, lua::LuaFunction fixedUpdateBeat);
  // The three beats, to be put back later with LuaSetInit (the test runner).
  std::tuple<lua::LuaFunction, lua::LuaFunction, lua::LuaFunction> GetBeats() const {
    return {UpdateBeat, LateUpdateBeat, FixedUpdateBeat};
  }
  // Forgets all three beats.
  void Shutdown();

 protected:
  // UpdateBeat(deltaTime, unscaledDeltaTime).
  void Update() override;
  // LateUpdateBeat().
  void LateUpdate() override;
  // FixedUpdateBeat(fixedDeltaTime).
  void FixedUpdate() override;
  // A destroyed helper never calls into Lua again.
  void OnDestroy() override { Shutdown(); }

 private:
  // Script errors are logged with their traceback by Call; the beats keep
  // running next frame.
  lua::LuaFunction UpdateBeat;
  lua::LuaFunction LateUpdateBeat;
  lua::LuaFunction FixedUpdateBeat;
};

}  // namespace Brackenly
