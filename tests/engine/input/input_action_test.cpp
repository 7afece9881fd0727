// Input actions: phases per action type, composites, touches in slots,
// hold interactions and action definition documents.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/exception.h"
#include "engine/input/input_action.h"
#include "engine/input/input_system.h"

namespace engine {
namespace {

// Feeds synthetic key, mouse, stick and touch events to the shared input system and checks what
// action maps make of them. Most tests build a map, add actions with bindings, watch some of them,
// enable the map and then send events; the callbacks fill one log that is compared whole, so order
// and count both matter. Device state lives in GetInputSystem() and outlasts a test, which is why
// the fixture resets it before and after the body. Time moves only when BeginFrame is given a new
// absolute time. The last two tests cover error texts and maps built from a JSON document.
class InputActionTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetInputDevicesForTests(); }
  void TearDown() override { ResetInputDevicesForTests(); }

  // Records "<action> <phase>" for every callback.
  void Watch(InputAction& action) {
    // All three handlers append to the same log, so two watched actions appear interleaved in the
    // order they fired. They capture the fixture, which outlives the maps that are locals of a
    // test body.
    action.started.Add([this](InputAction& a) { log.push_back(a.Name() + " started"); });
    action.performed.Add([this](InputAction& a) { log.push_back(a.Name() + " performed"); });
    action.canceled.Add([this](InputAction& a) { log.push_back(a.Name() + " canceled"); });
  }
  InputSystem& input = GetInputSystem();
  std::vector<std::string> log;
};

using Log = std::vector<std::string>;

// Two bindings on one action share a single press. The log is read only after both releases, so it
// proves that they give one cancel between them, not which of the two gave it.
TEST_F(InputActionTest, ButtonStartsPerformsAndCancels) {
  InputActionMap map("Keyboard");
  InputAction& jump = map.AddAction("Jump", InputActionType::Button);
  jump.AddBinding("keyboard/space");
  jump.AddBinding("gamepad/south", InteractionKind::Press);
  Watch(jump);
  map.Enable();
  input.KeyDown(Key::Space);
  EXPECT_TRUE(jump.IsPressed());
  input.GamepadButtonChange(GamepadButton::South, true);  // already pressed: nothing new
  input.KeyUp(Key::Space);
  input.GamepadButtonChange(GamepadButton::South, false);
  EXPECT_EQ(log, (Log{"Jump started", "Jump performed", "Jump canceled"}));
  EXPECT_FALSE(jump.IsPressed());
  // Canceled is a passing phase: once the callback has run, the action rests in Waiting and is
  // ready for a new press.
  EXPECT_EQ(jump.Phase(), InputActionPhase::Waiting);
  // Disabled maps hear nothing.
  map.Disable();
  // Space was released above, so this is a real new press and the silence can only come from the
  // disabled map.
  input.KeyDown(Key::Space);
  EXPECT_EQ(log.size(), 3u);
}

TEST_F(InputActionTest, CompositeAndStickMovement) {
  InputActionMap map("Keyboard");
  InputAction& move = map.AddAction("MovementVector", InputActionType::Value);
  // Each composite turns four controls, in the order up, down, left, right, into one vector. With
  // both on one action, either device can drive it.
  move.AddCompositeBinding("KeyboardMovement", "keyboard/w", "keyboard/s", "keyboard/a", "keyboard/d");
  move.AddCompositeBinding("ControllerMovement", "gamepad/leftStick/up", "gamepad/leftStick/down",
                           "gamepad/leftStick/left", "gamepad/leftStick/right");
  Watch(move);
  map.Enable();
  input.KeyDown(Key::W);
  EXPECT_EQ(move.ReadVector2(), glm::vec2(0, 1));
  input.KeyDown(Key::D);
  // Up and right together give (1, 1), which is scaled to length 1: 1 / sqrt(2) = 0.7071 on each
  // axis, so diagonals are no faster than straight movement.
  EXPECT_NEAR(move.ReadVector2().x, 0.7071f, 1e-4f);
  EXPECT_NEAR(move.ReadVector2().y, 0.7071f, 1e-4f);
  input.KeyUp(Key::W);
  input.KeyUp(Key::D);
  EXPECT_EQ(move.ReadVector2(), glm::vec2(0, 0));
  // The keys are all up by now, so the value comes from the stick alone. Half deflection stays
  // -0.5: short vectors are not stretched to length 1.
  input.GamepadStickMove(GamepadStick::Left, {-0.5f, 0.0f});
  EXPECT_NEAR(move.ReadVector2().x, -0.5f, 1e-6f);
  // Traced by event: W down gives started and performed, D down performed, W up performed because
  // D still holds (1, 0), D up canceled because the value is zero, and the stick move started and
  // performed again.
  EXPECT_EQ(log, (Log{"MovementVector started", "MovementVector performed", "MovementVector performed",
                      "MovementVector performed", "MovementVector canceled", "MovementVector started",
                      "MovementVector performed"}));
}

TEST_F(InputActionTest, InitialStateCheckFiresOnEnable) {
  // The key goes down before the map exists, so no key event ever reaches the action; only the
  // check on enabling can find it.
  input.KeyDown(Key::S);
  InputActionMap map("Keyboard");
  InputAction& move = map.AddAction("Move", InputActionType::Value);
  move.SetInitialStateCheck(true);
  move.AddCompositeBinding("Keys", "keyboard/w", "keyboard/s", "keyboard/a", "keyboard/d");
  // Watching has to come before Enable, because the callbacks fire inside that call.
  Watch(move);
  map.Enable();
  EXPECT_EQ(move.ReadVector2(), glm::vec2(0, -1));
  EXPECT_EQ(log, (Log{"Move started", "Move performed"}));
}

// Slots are given out by arrival, not by finger id: finger 7 gets slot 0 and finger 3 gets slot 1.
// A finger keeps its slot until it lifts, so bindings such as touch/1/press follow the same finger
// throughout.
TEST_F(InputActionTest, FingersKeepTheirSlotsWhateverTheLiftOrder) {
  InputActionMap map("Touch");
  InputAction& p1 = map.AddAction("Touch1Press", InputActionType::Button);
  p1.AddBinding("touch/0/press", InteractionKind::Press);
  InputAction& p2 = map.AddAction("Touch2Press", InputActionType::Button);
  p2.AddBinding("touch/1/press", InteractionKind::Press);
  InputAction& pos2 = map.AddAction("Touch2Pos", InputActionType::Value);
  pos2.AddBinding("touch/1/position");
  Watch(p1);
  Watch(p2);
  map.Enable();
  EXPECT_TRUE(input.TouchDown(7, {10, 10}));
  EXPECT_TRUE(input.TouchDown(3, {50, 60}));
  EXPECT_FALSE(input.TouchDown(3, {1, 1}));  // already down
  // Still the position of the accepted touch: the refused second down at (1, 1) changed nothing.
  EXPECT_EQ(pos2.ReadVector2(), glm::vec2(50, 60));
  EXPECT_TRUE(input.TouchUp(7));  // the first finger goes first
  // Finger 3 does not slide down into the freed slot 0, otherwise the second action would cancel
  // here and the first would stay pressed.
  EXPECT_TRUE(p2.IsPressed());
  EXPECT_FALSE(p1.IsPressed());
  EXPECT_FALSE(input.TouchMove(7, {5, 5}));  // not down any more
  EXPECT_TRUE(input.TouchDown(9, {20, 20}));   // takes the free slot 0
  EXPECT_EQ(input.Devices().TouchSlotOf(9), 0);
  EXPECT_EQ(input.Devices().touches[0].phase, TouchPhase::Began);
  InputActionMap phases("Phases");
  InputAction& phase = phases.AddAction("Touch1Phase", InputActionType::PassThrough);
  phase.AddBinding("touch/0/phase");
  // This map is enabled while finger 9 is already down, and the read below still gives the slot's
  // current phase without a further touch event.
  phases.Enable();
  EXPECT_EQ(phase.ReadFloat(), static_cast<float>(TouchPhase::Began));
  // Began lasts for one frame. The finger has not moved since, so the new frame makes it
  // Stationary, and the bound action sees that change too.
  input.BeginFrame(0.1);
  EXPECT_EQ(input.Devices().touches[0].phase, TouchPhase::Stationary);
  EXPECT_EQ(phase.ReadFloat(), static_cast<float>(TouchPhase::Stationary));
  // The refused down and the move of a lifted finger leave no entries. The second start of
  // Touch1Press belongs to finger 9 reusing slot 0.
  EXPECT_EQ(log, (Log{"Touch1Press started", "Touch1Press performed", "Touch2Press started", "Touch2Press performed",
                      "Touch1Press canceled", "Touch1Press started", "Touch1Press performed"}));
}

// The press action is added first on purpose. If actions were updated and fired one at a time in
// map order, its callback would still read the position from before the touch.
TEST_F(InputActionTest, ValuesOfOtherActionsAreCurrentInCallbacks) {
  InputActionMap map("Touch");
  InputAction& press = map.AddAction("Touch1Press", InputActionType::Button);  // before the position
  press.AddBinding("touch/0/press");
  InputAction& pos = map.AddAction("Touch1Pos", InputActionType::Value);
  pos.AddBinding("touch/0/position");
  // Starts at a value that is neither zero nor the touch, so a callback that never ran can be told
  // from one that read a stale zero.
  glm::vec2 seen(-1.0f);
  press.started.Add([&](InputAction&) { seen = pos.ReadVector2(); });
  map.Enable();
  input.TouchDown(0, {321, 123});
  EXPECT_EQ(seen, glm::vec2(321, 123));
}

TEST_F(InputActionTest, HoldPerformsAfterItsTime) {
  InputActionMap map("Keyboard");
  InputAction& slide = map.AddAction("Slide", InputActionType::Button);
  slide.AddBinding("gamepad/rightStick/down", InteractionKind::Hold);
  Watch(slide);
  map.Enable();
  input.BeginFrame(1.0);
  // The stick event carries no time of its own, so the hold counts from the last BeginFrame, at
  // 1.0.
  input.GamepadStickMove(GamepadStick::Right, {0, -1});
  input.BeginFrame(1.2);
  EXPECT_EQ(log, (Log{"Slide started"}));
  // No hold time is set on the binding, so the default applies: 0.2 after the start is too short,
  // 0.5 is enough.
  input.BeginFrame(1.5);
  input.GamepadStickMove(GamepadStick::Right, {0, 0});
  // Read after the release, so this also shows that letting go of a completed hold adds no cancel.
  EXPECT_EQ(log, (Log{"Slide started", "Slide performed"}));
  // Released early: canceled.
  input.GamepadStickMove(GamepadStick::Right, {0, -1});
  // This hold began at 1.5 and ends at 1.6, only 0.1 long, so the release cancels it.
  input.BeginFrame(1.6);
  input.GamepadStickMove(GamepadStick::Right, {0, 0});
  EXPECT_EQ(log.back(), "Slide canceled");
}

// A pass-through action has no press to begin or end: it reports performed for each change, the
// drop back to zero included, and neither started nor canceled.
TEST_F(InputActionTest, PassThroughFiresEveryChange) {
  InputActionMap map("Mouse");
  InputAction& look = map.AddAction("MouseLookX", InputActionType::PassThrough);
  look.AddBinding("mouse/delta");
  Watch(look);
  map.Enable();
  input.MouseMove({10, 0});
  EXPECT_EQ(look.ReadVector2(), glm::vec2(10, 0));
  input.BeginFrame(0.1);  // the delta drops to zero
  EXPECT_EQ(look.ReadVector2(), glm::vec2(0, 0));
  EXPECT_EQ(log, (Log{"MouseLookX performed", "MouseLookX performed"}));
}

TEST_F(InputActionTest, ActionsMayDisableTheirMapInACallback) {
  InputActionMap map("Keyboard");
  InputAction& a = map.AddAction("A", InputActionType::Button);
  a.AddBinding("keyboard/a");
  InputAction& b = map.AddAction("B", InputActionType::Button);
  b.AddBinding("keyboard/a");
  // Both actions listen to the same key and A was added first, so the map is switched off halfway
  // through handling one event. B must then stay silent although its key is down.
  a.started.Add([&](InputAction&) { map.Disable(); });
  Watch(b);
  map.Enable();
  input.KeyDown(Key::A);
  EXPECT_FALSE(map.Enabled());
  EXPECT_TRUE(log.empty());
}

TEST_F(InputActionTest, BadBindingsAndDocumentsAreNamed) {
  InputAction action("Jump", InputActionType::Button);
  struct Case {
    const char* path;
    const char* expected;
  };
  // Each path breaks at a different step: the key name, the slot number, the device, the stick
  // direction. The message must name that step.
  const Case paths[] = {{"keyboard/space2", "names no key"}, {"touch/10/press", "touch slot"},
                        {"wheel/up", "names no device"}, {"gamepad/leftStick/sideways", "stick direction"}};
  for (const auto& c : paths) {
    try {
      action.AddBinding(c.path);
      // ADD_FAILURE records the miss and lets the loop go on, so one accepted path does not hide
      // the others.
      ADD_FAILURE() << c.path;
    } catch (const EngineException& e) {
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
    }
  }
  // Reuses Case with the JSON text in path. Errors in well-formed JSON are located by a path such
  // as /maps/0/actions/0/type; the last text is cut short, has no such path, and is located by
  // offset.
  const Case docs[] = {
      {R"({"maps": 3})", "at /maps: expected an array"},
      {R"({"maps": [{"name": "K", "actions": [{"name": "J", "type": "jump", "bindings": []}]}]})",
       "/maps/0/actions/0/type"},
      {R"({"maps": [{"name": "K", "actions": [{"name": "J", "type": "button", "bindings": [{"path": "keyboard/?"}]}]}]})",
       "/maps/0/actions/0/bindings/0/path"},
      {R"({"maps": [)", "offset"},
  };
  for (const auto& c : docs) {
    try {
      InputActionAsset::Parse(c.path, "Controls.json");
      ADD_FAILURE() << c.path;
    } catch (const EngineException& e) {
      EXPECT_NE(std::string(e.what()).find("'Controls.json'"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
    }
  }
}

TEST_F(InputActionTest, DocumentBuildsMapsWithHoldTimes) {
  auto asset = InputActionAsset::Parse(R"({"maps": [{"name": "Keyboard", "actions": [
      {"name": "Slide", "type": "button", "bindings": [{"path": "keyboard/c", "interaction": "hold", "holdTime": 1.5}]},
      {"name": "Move", "type": "value", "initialStateCheck": true,
       "bindings": [{"composite": "vector2", "name": "Keys", "up": "keyboard/w", "down": "keyboard/s",
                     "left": "keyboard/a", "right": "keyboard/d"}]}]}]})",
                                       "Controls.json");
  // The asset is what holds the map, so it has to stay alive as long as this pointer is used.
  InputActionMap* map = asset->FindMap("Keyboard");
  ASSERT_NE(map, nullptr);
  EXPECT_FLOAT_EQ((*map)["Slide"].Bindings()[0].holdTime, 1.5f);
  EXPECT_TRUE((*map)["Move"].InitialStateCheck());
  // Looking up an unknown action by name throws and does not create one, unlike operator[] on a
  // std::map.
  EXPECT_THROW((*map)["Nope"], EngineException);
  asset->Enable();
  input.KeyDown(Key::A);
  // A is the left part of the composite, hence (-1, 0); enabling the asset was enough to enable
  // the map inside it.
  EXPECT_EQ((*map)["Move"].ReadVector2(), glm::vec2(-1, 0));
}

}  // namespace
}  // namespace engine
