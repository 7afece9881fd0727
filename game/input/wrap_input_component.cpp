// Brackenly.InputComponent (GameEntry.InputMgr).
#include "game/input/wrap_input_component.h"

#include <string>
#include <string_view>

#include "game/input/input_component.h"
#include "game/input/input_types.h"
#include "game/input/touch_joystick.h"
#include "lua/binding/binding.h"

namespace Brackenly {
namespace {

// The control map's action, or a Lua-visible error naming map and action.
// Names are viewed, not copied: scripts poll actions every frame.
engine::InputAction& FindAction(const InputComponent& self, std::string_view map, std::string_view action) {
  // A component without a control map is handled like an unknown map name, so scripts see one kind
  // of error for both. Valid map names are those in the embedded definitions: Keyboard, Mouse and
  // Touch.
  PlayerControls* controls = self.InputActions();
  engine::InputActionMap* found = controls ? controls->FindMap(map) : nullptr;
  // The name is copied into a string only on this failing path, which keeps the per-frame polling
  // free of that cost.
  if (!found) throw std::runtime_error("The control map has no action map named '" + std::string(map) + "'.");
  return (*found)[action];
}

}  // namespace

// Makes the device enum, the input component and the joysticks known to Lua. Scripts depend on the
// quoted names, so renaming one breaks its callers even though the C++ still compiles.
// TouchJoystick is set up before the two joysticks that name it as their base.
void RegisterInputComponentLua(lua_State* L) {
  // The first Doc describes the enum itself and each later one the value just before it, so a new
  // value has to go in together with its own text.
  lua::EnumBuilder<Input::InputDevice::InputDeviceType>(L, "Brackenly.Input.InputDeviceType")
      .Doc("The kinds of device the game takes input from.")
      .Value("Mobilephone", Input::InputDevice::InputDeviceType::Mobilephone)
      .Doc("A phone or tablet: touches and the on-screen joystick.")
      .Value("PC", Input::InputDevice::InputDeviceType::PC)
      .Doc("A computer: keyboard and mouse.");

  using C = InputComponent;
  // SetMovement is registered in two forms, and the lambdas select which C++ call each makes:
  // without an argument it reads the keyboard, with a vector it takes a joystick value. The second
  // is the same call the listener added by TouchJoystick::SetInputEvent makes, so a script can
  // stand in for the joystick. Keep each Doc directly after the entry it describes.
  lua::ClassBuilder<C>(L, "Brackenly.InputComponent")
      .Doc(
          "The input component (GameEntry.InputMgr): movement from keys or joystick, touch limits, idle time and the "
          "control map's actions.")
      .Base<engine::Component>()
      .Property("InputDetectionActive", &C::InputDetectionActive)
      .Doc("Master switch for camera gestures and movement.")
      .Property("IsMobile", &C::IsMobile)
      .Doc("True when movement comes from the on-screen joystick rather than the keyboard.")
      .Property("Threshold", &C::Threshold)
      .Doc("The movement length (x) below which a movement counts as none.")
      .Property("PrimaryMovement", &C::PrimaryMovement)
      .Doc("The current movement.")
      .Property("LastNonNullPrimaryMovement", &C::LastNonNullPrimaryMovement)
      .Doc("The last movement longer than the threshold.")
      .Method("SetIsMobile", &C::SetIsMobile)
      .Doc("Chooses joystick (true) or keyboard (false) movement.", {"isMobile"})
      .Method("SetInputDetectionActive", &C::SetInputDetectionActive)
      .Doc("Turns camera gestures and movement on or off.", {"active"})
      .Method("SetMovement", [](C& self) { self.SetMovement(); })
      .Doc("Reads the movement from the keyboard (when not mobile and detection is on).")
      .Method("SetMovement", [](C& self, glm::vec2 movement) { self.SetMovement(movement); })
      .Doc("Sets the movement from a joystick value (when mobile and detection is on).", {"movement"})
      .Method("GetLastNonNullValues", &C::GetLastNonNullValues)
      .Doc("Keeps the current movement as the last one when it is longer than the threshold.")
      .Method("SetLimitingTouchInfo", &C::SetLimitingTouchInfo)
      .Doc("Sets the margins in pixels from the screen edges inside which a one-finger drag may start.",
           {"top", "bottom", "left", "right"})
      .Method("SetIsRecordPlayerNoOperation", &C::SetIsRecordPlayerNoOperation)
      .Doc("Turns the idle-time count on or off.", {"record"})
      .Method("SetCurSceneIsRecordPlayerNoOperation", &C::SetCurSceneIsRecordPlayerNoOperation)
      .Doc("Turns the idle-time count on or off for the current scene.", {"record"})
      .Method("SetOpenFunctionPlayerNoOperation", &C::SetOpenFunctionPlayerNoOperation)
      .Doc("Turns the idle-time feature on or off.", {"open"})
      .Method("SetPlayerNoOperationTimeToZero", &C::SetPlayerNoOperationTimeToZero)
      .Doc("Restarts the idle time from 0.")
      .Method("GetPlayerNoOperationTime", &C::GetPlayerNoOperationTime)
      .Doc("Seconds since the player last touched or pressed anything.")
      // The control map's other actions, for the scripts: value as x, y.
      .Method("ReadActionValue",
              [](const C& self, std::string_view map, std::string_view action) {
                glm::vec2 v = FindAction(self, map, action).ReadVector2();
                // The tuple hands Lua two plain numbers instead of a vector object, so a script
                // can write local x, y = input:ReadActionValue("Keyboard", "MovementVector"). For
                // button actions such as Jump, IsActionPressed gives the plain yes or no.
                return std::tuple<float, float>(v.x, v.y);
              })
      .Doc("The value of a control-map action as x, y; raises when the map has no such action map.",
           {"mapName", "actionName"})
      .Method("IsActionPressed", [](const C& self, std::string_view map,
                                    std::string_view action) { return FindAction(self, map, action).IsPressed(); })
      .Doc("True while a control-map action is pressed; raises when the map has no such action map.",
           {"mapName", "actionName"});

  using Input::TouchController::TouchJoystick;
  // RawValue changes as pointer events arrive, while NormalizedValue and Magnitude are worked out
  // from it in the joystick's Update. A script that calls ResetJoystick therefore reads a zero
  // RawValue at once but the old values of the other two until the next Update. ClearJoystickValue
  // drops every listener of the value event, including those added from C++, and leaves the
  // normalised and magnitude events alone. ComputedMaxRange is bound to a function, so it reflects
  // the current range mode.
  lua::ClassBuilder<TouchJoystick>(L, "Brackenly.Input.TouchController.TouchJoystick")
      .Doc("An on-screen joystick that turns a drag into a movement value.")
      .Base<engine::Component>()
      .Property("RawValue", &TouchJoystick::RawValue)
      .Doc("The knob's offset from the centre, in pixels.")
      .Property("NormalizedValue", &TouchJoystick::NormalizedValue)
      .Doc("The knob's offset as a fraction of the range, length at most 1.")
      .Property("Magnitude", &TouchJoystick::Magnitude)
      .Doc("The length of the normalised value, 0 to 1.")
      .Property("ComputedMaxRange", &TouchJoystick::ComputedMaxRange)
      .Doc("The knob's range in pixels.")
      .Method("SetInputEvent", &TouchJoystick::SetInputEvent)
      .Doc("Feeds the joystick's value to the input component's movement.")
      .Method("ClearJoystickValue", &TouchJoystick::ClearJoystickValue)
      .Doc("Stops feeding the joystick's value to anyone.")
      .Method("ResetJoystick", &TouchJoystick::ResetJoystick)
      .Doc("Puts the knob back in the centre with a zero value.");
  // Adds no members of its own; scripts read the value through the base class. Once the finger is
  // past the range, that value has length 1 however far the background still has to travel.
  lua::ClassBuilder<Input::TouchController::TouchFollowerJoystick>(
      L, "Brackenly.Input.TouchController.TouchFollowerJoystick")
      .Doc("A joystick whose base follows the finger once it drags past the edge.")
      .Base<TouchJoystick>();
  // Also relies on the base class for its members. ResetJoystick called from a script returns the
  // knob to the current neutral point, which is the last accepted touch-down, and does not move
  // the background.
  lua::ClassBuilder<Input::TouchController::TouchRepositionableJoystick>(
      L, "Brackenly.Input.TouchController.TouchRepositionableJoystick")
      .Doc("A joystick that appears where the finger first touches.")
      .Base<TouchJoystick>();
}

}  // namespace Brackenly
