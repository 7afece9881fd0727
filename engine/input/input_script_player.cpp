/*
 * Replays scripted events frame by frame into the input system and passes touch and mouse events
 * on to the UI event systems of a world. PlayFrame opens the input frame and then hands each event
 * that is due to Deliver, which can also be called directly. Deliver updates the input system
 * first and the UI second, so UI handlers see device state that already includes the event. Keys
 * and gamepad events stop at the input system.
 */
#include "engine/input/input_script_player.h"

#include "engine/input/input_system.h"
#include "engine/scene/world.h"
#include "engine/ui/event_system.h"

namespace engine {
namespace {

template <class Call>
void ForEachEventSystem(World& world, Call call) {
  std::vector<EventSystem*> systems;
  for (const auto& root : world.Roots()) {
    for (EventSystem* s : root->GetComponentsInChildren<EventSystem>()) systems.push_back(s);
  }
  for (EventSystem* s : systems) {
    // Checked right before the call, so a system switched off by an earlier one in this loop is
    // skipped.
    if (s->IsActiveAndEnabled()) call(*s);
  }
}

PointerButton ToPointerButton(MouseButton button) {
  switch (button) {
    case MouseButton::Right: return PointerButton::Right;
    case MouseButton::Middle: return PointerButton::Middle;
    default: return PointerButton::Left;
  }
}

}  // namespace

void InputScriptPlayer::PlayFrame(long long frame, double time, World& world) {
  InputSystem& input = GetInputSystem();
  // Must come before any event, so that the events count towards this frame and not the one
  // before.
  input.BeginFrame(time);
  while (m_Next < m_Events.size() && m_Events[m_Next].frame <= frame) Deliver(m_Events[m_Next++], world);
}

void InputScriptPlayer::Deliver(const InputScriptEvent& e, World& world) {
  InputSystem& input = GetInputSystem();
  using K = InputScriptEvent::Kind;
  switch (e.kind) {
    case K::TouchDown:
      // The UI hears of a touch only if the input system accepted it; the same holds for move and
      // up.
      if (input.TouchDown(e.finger, e.position)) {
        ForEachEventSystem(world, [&](EventSystem& s) { s.PointerDown(e.position, e.finger); });
      }
      break;
    case K::TouchMove:
      if (input.TouchMove(e.finger, e.position)) {
        ForEachEventSystem(world, [&](EventSystem& s) { s.PointerMove(e.position, e.finger); });
      }
      break;
    case K::TouchUp: {
      // TouchSlotOf finds pressed slots only, so the last position has to be fetched before the
      // release below.
      int slot = input.Devices().TouchSlotOf(e.finger);
      // `slot < 0` also guards the array index: an unknown finger falls back to the event's own
      // position.
      glm::vec2 at = e.hasPosition || slot < 0 ? e.position : input.Devices().touches[slot].position;
      if (input.TouchUp(e.finger, at)) {
        ForEachEventSystem(world, [&](EventSystem& s) { s.PointerUp(at, e.finger); });
      }
      break;
    }
    case K::KeyDown: input.KeyDown(e.key); break;
    case K::KeyUp: input.KeyUp(e.key); break;
    case K::MouseMove:
      input.MouseMove(e.position);
      ForEachEventSystem(world, [&](EventSystem& s) { s.PointerMove(e.position, kMousePointerId); });
      break;
    case K::MouseDown:
      input.MouseButtonDown(e.mouseButton);
      ForEachEventSystem(world, [&](EventSystem& s) {
        // Button events carry no position of their own, so the pointer is placed where the last
        // mouse move left it.
        s.PointerDown(input.Devices().mousePosition, kMousePointerId, ToPointerButton(e.mouseButton));
      });
      break;
    case K::MouseUp:
      input.MouseButtonUp(e.mouseButton);
      ForEachEventSystem(world, [&](EventSystem& s) {
        s.PointerUp(input.Devices().mousePosition, kMousePointerId, ToPointerButton(e.mouseButton));
      });
      break;
    case K::StickMove: input.GamepadStickMove(e.stick, e.position); break;
    case K::GamepadDown: input.GamepadButtonChange(e.gamepadButton, true); break;
    case K::GamepadUp: input.GamepadButtonChange(e.gamepadButton, false); break;
  }
}

}  // namespace engine
