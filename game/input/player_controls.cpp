/*
 * Keeps the control layout as one embedded JSON text and parses it each time a PlayerControls is
 * constructed. The object holds the parsed asset and plain pointers to its three maps, which the
 * accessors hand out as references. Lookups by name, such as those made by the Lua binding, go
 * through FindMap, while Enable and Disable act on the whole asset.
 */
#include "game/input/player_controls.h"

namespace {

// Map names here must match the constructor's lookups, and scripts use map and action names as
// strings too. Several controls serve two actions: keyboard/c is bound to Crouch and Slide,
// keyboard/v to Vault and Cover, gamepad/east to Vault and FallOff. The raw string ends at the
// first closing parenthesis followed by a quote, so the text must not contain that pair.
constexpr const char* kDefinitions = R"({ "maps": [
  { "name": "Keyboard", "actions": [
    { "name": "MovementVector", "type": "value", "initialStateCheck": true, "bindings": [
      { "composite": "vector2", "name": "KeyboardMovement",
        "up": "keyboard/w", "down": "keyboard/s", "left": "keyboard/a", "right": "keyboard/d" },
      { "composite": "vector2", "name": "ControllerMovement",
        "up": "gamepad/leftStick/up", "down": "gamepad/leftStick/down",
        "left": "gamepad/leftStick/left", "right": "gamepad/leftStick/right" } ] },
    { "name": "Crouch", "type": "button", "bindings": [ { "path": "keyboard/c" }, { "path": "gamepad/rightStickPress" } ] },
    { "name": "Jump", "type": "button", "bindings": [ { "path": "keyboard/space" }, { "path": "gamepad/south" } ] },
    { "name": "Sprint", "type": "button", "bindings": [ { "path": "keyboard/shift" }, { "path": "gamepad/leftStickPress" } ] },
    { "name": "Vault", "type": "button", "bindings": [ { "path": "keyboard/v" }, { "path": "gamepad/east" } ] },
    { "name": "Slide", "type": "button", "bindings": [
      { "path": "gamepad/rightStick/down", "interaction": "hold" }, { "path": "keyboard/c" } ] },
    { "name": "Cover", "type": "button", "bindings": [ { "path": "keyboard/v" }, { "path": "gamepad/north" } ] },
    { "name": "Escape", "type": "button", "bindings": [ { "path": "keyboard/escape" }, { "path": "gamepad/start" } ] },
    { "name": "FallOff", "type": "button", "bindings": [ { "path": "keyboard/x" }, { "path": "gamepad/east" } ] },
    { "name": "Run", "type": "button", "bindings": [ { "path": "keyboard/leftShift" } ] } ] },
  { "name": "Mouse", "actions": [
    { "name": "MouseLookX", "type": "passThrough", "bindings": [ { "path": "mouse/delta" }, { "path": "gamepad/rightStick" } ] },
    { "name": "LeftMouseDownPos", "type": "value", "initialStateCheck": true, "bindings": [ { "path": "mouse/position" } ] },
    { "name": "LeftMouseDownPress", "type": "button", "bindings": [ { "path": "mouse/left", "interaction": "press" } ] } ] },
  { "name": "Touch", "actions": [
    { "name": "Touch1Pos", "type": "value", "initialStateCheck": true, "bindings": [ { "path": "touch/0/position" } ] },
    { "name": "Touch2Pos", "type": "value", "initialStateCheck": true, "bindings": [ { "path": "touch/1/position" } ] },
    { "name": "Touch1Press", "type": "button", "bindings": [ { "path": "touch/0/press", "interaction": "press" } ] },
    { "name": "Touch2Press", "type": "button", "bindings": [ { "path": "touch/1/press", "interaction": "press" } ] } ] }
] })";

}  // namespace

// Members are initialised in the header's declaration order, so m_Asset must stay declared before
// the three map pointers that are looked up in it.
PlayerControls::PlayerControls()
    : m_Asset(engine::InputActionAsset::Parse(kDefinitions, "PlayerControls")),
      m_Keyboard(m_Asset->FindMap("Keyboard")),
      m_Mouse(m_Asset->FindMap("Mouse")),
      m_Touch(m_Asset->FindMap("Touch")) {}

// Points at static text, so callers need not free it.
const char* PlayerControls::Definitions() { return kDefinitions; }
