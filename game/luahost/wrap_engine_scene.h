// Engine.Component, Engine.SceneObject, Engine.Transform, Engine.RectTransform.
#pragma once

struct lua_State;

namespace Brackenly {

void RegisterEngineSceneLua(lua_State* L);

}  // namespace Brackenly
