// Brackenly.CameraComponent (GameEntry.CameraMgr) and Engine.Camera.
#include "game/camera/wrap_camera_component.h"

#include "game/camera/camera_component.h"
#include "lua/binding/binding.h"

namespace Brackenly {

// Each Doc follows the entry it describes, and the brace list names the Lua parameters in call
// order. The strings are the names scripts look up, so spellings such as
// SetMainCameraLockAtPostion have to change here and in the scripts together.
void RegisterCameraComponentLua(lua_State* L) {
  using engine::Camera;
  lua::ClassBuilder<Camera>(L, "Engine.Camera")
      .Doc("A camera that draws the scene; converts points between world, screen and viewport space.")
      .Base<engine::Component>()
      .Property("orthographicSize", &Camera::OrthographicSize)
      .Doc("Half the visible height in world units.")
      .Property("aspect", &Camera::Aspect)
      .Doc("Width over height of what the camera shows.")
      .Method("ScreenToWorldPoint", &Camera::ScreenToWorldPoint)
      .Doc("Converts a screen pixel point (z: distance from the camera) to world space.", {"screenPoint"})
      .Method("WorldToScreenPoint", &Camera::WorldToScreenPoint)
      .Doc("Converts a world point to screen pixels (z: distance from the camera).", {"worldPoint"})
      .Method("ViewportToWorldPoint", &Camera::ViewportToWorldPoint)
      .Doc("Converts a viewport point (0 to 1 across the view) to world space.", {"viewportPoint"})
      .Method("WorldToViewportPoint", &Camera::WorldToViewportPoint)
      .Doc("Converts a world point to viewport coordinates (0 to 1 across the view).", {"worldPoint"});

  // Family is 1 and Invest is 2, with no entry for 0. SetCameraType is bound with a plain 8-bit
  // parameter instead of this enum, so a script can also pass a number that is not listed here.
  lua::EnumBuilder<CameraType>(L, "Brackenly.CameraType")
      .Doc("The two views of the camera rig.")
      .Value("Family", CameraType::Family)
      .Doc("The family view.")
      .Value("Invest", CameraType::Invest)
      .Doc("The investment map view.");

  using C = CameraComponent;
  // GetMainCamera is bound as a property despite its verb name, so scripts read it like a field,
  // the same way as UICamera. The touch handlers and SetInvestVirtualCameraBoundingShape2D are not
  // bound here, which leaves drag, pinch and the confining shape to C++ callers.
  lua::ClassBuilder<C>(L, "Brackenly.CameraComponent")
      .Doc("The camera rig (GameEntry.CameraMgr): the family and investment views, zoom, look-at and background.")
      .Base<engine::Component>()
      .Property("GetMainCamera", &C::GetMainCamera)
      .Doc("The world camera, or nil when the scene lacks it.")
      .Property("UICamera", &C::UICamera)
      .Doc("The UI camera, or nil when the scene lacks it.")
      .Method("InitMainCameraAction",
              [](C& self, lua::LuaFunction action) {
                // A nil argument arrives as an empty LuaFunction. It has to be turned into a null
                // std::function here, because a lambda wrapped around an empty LuaFunction would
                // itself be non-empty and the component could not tell that the listener was
                // cleared.
                if (!action) {
                  self.InitMainCameraAction(nullptr);
                  return;
                }
                // A Lua error in the listener is logged by Call; the zoom goes on.
                self.InitMainCameraAction([action](float level) { action.Call(level); });
              })
      .Doc("Sets the function told about each zoom-level change of the family view (nil clears it).",
           {"onZoom: fun(level: number)"})
      .Method("SetTouchMainCameraSmoothFactor", &C::SetTouchMainCameraSmoothFactor)
      .Doc("Sets how fast the family view follows a drag.", {"factor"})
      .Method("SetCameraType", &C::SetCameraType)
      .Doc("Switches to a Brackenly.CameraType view; the current or an unknown value does nothing.", {"cameraType"})
      .Method("ScaleMainCamera", &C::ScaleMainCamera)
      .Doc("Zooms the current view to a level from 0 (widest) to 100 (closest).", {"level"})
      .Method("SetMainCameraLockAtPostion", &C::SetMainCameraLockAtPostion)
      .Doc("Moves the family view's look-at to a world position.", {"x", "y", "z"})
      .Method("SetInvestCameraLookAtPostion", &C::SetInvestCameraLookAtPostion)
      .Doc("Moves the investment view's look-at to a world position.", {"x", "y", "z"})
      .Method("ShowOrHideDLCBG", &C::ShowOrHideDLCBG)
      .Doc("Shows or hides the extra background.", {"show"})
      .Method("SetMainCameraBackgroudColor", &C::SetMainCameraBackgroudColor)
      .Doc("Sets the world camera's background colour (components 0 to 1).", {"r", "g", "b", "a"});
}

}  // namespace Brackenly
