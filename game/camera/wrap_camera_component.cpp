// Brackenly.CameraComponent (GameEntry.CameraMgr) and Engine.Camera.
#include "game/camera/wrap_camera_component.h"

#include "game/camera/camera_component.h"
#include "lua/binding/binding.h"

namespace Brackenly {

void RegisterCameraComponentLua(lua_State* L) {
  using engine::Camera;
  lua::ClassBuilder<Camera>(L, "Engine.Camera")
      .Base<engine::Component>()
      .Property("orthographicSize", &Camera::OrthographicSize)
      .Property("aspect", &Camera::Aspect)
      .Method("ScreenToWorldPoint", &Camera::ScreenToWorldPoint)
      .Method("WorldToScreenPoint", &Camera::WorldToScreenPoint)
      .Method("ViewportToWorldPoint", &Camera::ViewportToWorldPoint)
      .Method("WorldToViewportPoint", &Camera::WorldToViewportPoint);

  lua::EnumBuilder<CameraType>(L, "Brackenly.CameraType")
      .Value("Family", CameraType::Family)
      .Value("Invest", CameraType::Invest);

  using C = CameraComponent;
  lua::ClassBuilder<C>(L, "Brackenly.CameraComponent")
      .Base<engine::Component>()
      .Property("GetMainCamera", &C::GetMainCamera)
      .Property("UICamera", &C::UICamera)
      .Method("InitMainCameraAction",
              [](C& self, lua::LuaFunction action) {
                if (!action) {
                  self.InitMainCameraAction(nullptr);
                  return;
                }
                // A Lua error in the listener is logged by Call; the zoom goes on.
                self.InitMainCameraAction([action](float level) { action.Call(level); });
              })
      .Method("SetTouchMainCameraSmoothFactor", &C::SetTouchMainCameraSmoothFactor)
      .Method("SetCameraType", &C::SetCameraType)
      .Method("ScaleMainCamera", &C::ScaleMainCamera)
      .Method("SetMainCameraLockAtPostion", &C::SetMainCameraLockAtPostion)
      .Method("SetInvestCameraLookAtPostion", &C::SetInvestCameraLookAtPostion)
      .Method("ShowOrHideDLCBG", &C::ShowOrHideDLCBG)
      .Method("SetMainCameraBackgroudColor", &C::SetMainCameraBackgroudColor);
}

}  // namespace Brackenly
