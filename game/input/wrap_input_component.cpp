// Brackenly.InputComponent (GameEntry.InputMgr).
#include "game/input/wrap_input_component.h"

#include <string>

#include "game/input/input_component.h"
#include "game/input/input_types.h"
#include "game/input/touch_joystick.h"
#include "lua/binding/binding.h"

namespace Brackenly {
namespace {

// The control map's action, or a Lua-visible error naming map and action.
engine::InputAction& FindAction(const InputComponent& self, const std::string& map, const std::string& action) {
  PlayerControls* controls = self.InputActions();
  engine::InputActionMap* found = controls ? controls->FindMap(map) : nullptr;
  if (!found) throw std::runtime_error("The control map has no action map named '" + map + "'.");
  return (*found)[action];
}

}  // namespace

void RegisterInputComponentLua(lua_State* L) {
  lua::EnumBuilder<Input::InputDevice::InputDeviceType>(L, "Brackenly.Input.InputDeviceType")
      .Value("Mobilephone", Input::InputDevice::InputDeviceType::Mobilephone)
      .Value("PC", Input::InputDevice::InputDeviceType::PC);

  using C = InputComponent;
  lua::ClassBuilder<C>(L, "Brackenly.InputComponent")
      .Base<engine::Component>()
      .Property("InputDetectionActive", &C::InputDetectionActive)
      .Property("IsMobile", &C::IsMobile)
      .Property("Threshold", &C::Threshold)
      .Property("PrimaryMovement", &C::PrimaryMovement)
      .Property("LastNonNullPrimaryMovement", &C::LastNonNullPrimaryMovement)
      .Method("SetIsMobile", &C::SetIsMobile)
      .Method("SetInputDetectionActive", &C::SetInputDetectionActive)
      .Method("SetMovement", [](C& self) { self.SetMovement(); })
      .Method("SetMovement", [](C& self, glm::vec2 movement) { self.SetMovement(movement); })
      .Method("GetLastNonNullValues", &C::GetLastNonNullValues)
      .Method("SetLimitingTouchInfo", &C::SetLimitingTouchInfo)
      .Method("SetIsRecordPlayerNoOperation", &C::SetIsRecordPlayerNoOperation)
      .Method("SetCurSceneIsRecordPlayerNoOperation", &C::SetCurSceneIsRecordPlayerNoOperation)
      .Method("SetOpenFunctionPlayerNoOperation", &C::SetOpenFunctionPlayerNoOperation)
      .Method("SetPlayerNoOperationTimeToZero", &C::SetPlayerNoOperationTimeToZero)
      .Method("GetPlayerNoOperationTime", &C::GetPlayerNoOperationTime)
      // The control map's other actions, for the scripts: value as x, y.
      .Method("ReadActionValue",
              [](const C& self, std::string map, std::string action) {
                glm::vec2 v = FindAction(self, map, action).ReadVector2();
                return std::tuple<float, float>(v.x, v.y);
              })
      .Method("IsActionPressed", [](const C& self, std::string map, std::string action) {
        return FindAction(self, map, action).IsPressed();
      });

  using Input::TouchController::TouchJoystick;
  lua::ClassBuilder<TouchJoystick>(L, "Brackenly.Input.TouchController.TouchJoystick")
      .Base<engine::Component>()
      .Property("RawValue", &TouchJoystick::RawValue)
      .Property("NormalizedValue", &TouchJoystick::NormalizedValue)
      .Property("Magnitude", &TouchJoystick::Magnitude)
      .Property("ComputedMaxRange", &TouchJoystick::ComputedMaxRange)
      .Method("SetInputEvent", &TouchJoystick::SetInputEvent)
      .Method("ClearJoystickValue", &TouchJoystick::ClearJoystickValue)
      .Method("ResetJoystick", &TouchJoystick::ResetJoystick);
  lua::ClassBuilder<Input::TouchController::TouchFollowerJoystick>(L,
                                                                   "Brackenly.Input.TouchController.TouchFollowerJoystick")
      .Base<TouchJoystick>();
  lua::ClassBuilder<Input::TouchController::TouchRepositionableJoystick>(
      L, "Brackenly.Input.TouchController.TouchRepositionableJoystick")
      .Base<TouchJoystick>();
}

}  // namespace Brackenly
