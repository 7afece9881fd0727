// Lua registration of the host's static utilities.
#pragma once

struct lua_State;

namespace Brackenly {

// Registers Brackenly.MathUtility, Brackenly.SystemDataUtility and
// Brackenly.UIUtility with their static functions. Engine.Vector2,
// Engine.Vector3 and Engine.Transform must be registered first (throws
// std::logic_error naming the missing class otherwise); the forms taking a
// RichTextLabel directly are added when Engine.RichTextLabel is registered.
void RegisterUtilityLua(lua_State* L);

}  // namespace Brackenly
