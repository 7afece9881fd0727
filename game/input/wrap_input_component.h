// Lua registration of the input component and the input device type.
#pragma once

struct lua_State;

namespace Brackenly {

// Registers Brackenly.InputComponent, Brackenly.Input.InputDeviceType and the
// joysticks of Brackenly.Input.TouchController
// (Engine.Component and Engine.Vector2 must be registered first).
void RegisterInputComponentLua(lua_State* L);

}  // namespace Brackenly
