// Lua registration of the camera component, the engine camera and CameraType.
#pragma once

struct lua_State;

namespace Brackenly {

// Registers Engine.Camera, Brackenly.CameraType and Brackenly.CameraComponent
// (Engine.Component and Engine.Vector3 must be registered first).
void RegisterCameraComponentLua(lua_State* L);

}  // namespace Brackenly
