// Engine.Vector2, Engine.Vector3.
#pragma once

struct lua_State;

namespace Brackenly {

void RegisterEngineMathLua(lua_State* L);

}  // namespace Brackenly
