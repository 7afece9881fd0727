// Input scripts: the line format, bad lines by number, and playing events
// into the input system and the UI event system.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/input/input_script.h"
#include "engine/input/input_script_player.h"
#include "engine/input/input_system.h"
#include "engine/scene/world.h"
#include "engine/ui/event_system.h"

namespace engine {
namespace {

// Parses text scripts of input events and plays them back by frame number. The parser does not
// throw on bad text: it returns the events along with a list of error strings, so callers look at
// the errors before using the events. The player takes over the event list, and each PlayFrame
// call delivers what is due to both the input devices and the UI event system found in the world.
TEST(InputScript, ParsesEveryEventKind) {
  InputScript s = ParseInputScript(R"(# a pan, a key and the mouse
1 touch down 0 540 960
2 touch move 0 560.5 950   # dragging
3 touch up 0
3 key down w
4 key up leftShift
5 mouse move 10 20
5 mouse down left
6 mouse up right
7 gamepad stick left -0.5 1
7 gamepad down south
8 gamepad up start
9 touch down 0 1 2
9 touch up 0 3 4
)",
                                   "pan.input");
  // The streamed errors[0] is evaluated only when the assertion fails, so an empty list is not
  // indexed.
  ASSERT_TRUE(s.errors.empty()) << s.errors[0];
  ASSERT_EQ(s.events.size(), 13u);
  using K = InputScriptEvent::Kind;
  EXPECT_EQ(s.events[1].kind, K::TouchMove);
  EXPECT_FLOAT_EQ(s.events[1].position.x, 560.5f);
  EXPECT_EQ(s.events[1].line, 3);
  // The position after touch up is optional. Here it is left out; the last event of the script
  // gives one.
  EXPECT_FALSE(s.events[2].hasPosition);
  EXPECT_EQ(s.events[3].key, Key::W);
  EXPECT_EQ(s.events[5].kind, K::MouseMove);
  EXPECT_EQ(s.events[7].mouseButton, MouseButton::Right);
  EXPECT_EQ(s.events[8].stick, GamepadStick::Left);
  EXPECT_EQ(s.events[10].gamepadButton, GamepadButton::Start);
  EXPECT_TRUE(s.events[12].hasPosition);
}

TEST(InputScript, BadLinesAreNamedByNumber) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // Each text must give exactly one error. Frames may repeat but not go back, and the parser
  // tracks which fingers are down, so a move without a down, or a second down, is caught before
  // anything is played.
  const Case cases[] = {
      {"0 key down w", "line 1: '0' is not a frame number"},
      {"x key down w", "line 1: 'x' is not a frame number"},
      {"5 key down w\n3 key up w", "line 2: frame 3 comes after frame 5"},
      {"1 key down ww", "'ww' is not a key name"},
      {"1 touch move 0 1 2", "finger 0 is not down"},
      {"1 touch down 0 1 2\n2 touch down 0 3 4", "line 2: finger 0 is already down"},
      {"1 touch up 4", "finger 4 is not down"},
      {"1 touch down 0 nan 2", "is not a position"},
      {"1 touch down 0 inf 2", "is not a position"},
      {"1 touch down -1 0 0", "is not a finger id"},
      {"1 touch down 0 1", "expected \"<frame> touch down <finger> <x> <y>\""},
      {"1 key down w extra", "expected \"<frame> key down|up <key>\""},
      {"1 joystick left", "'joystick' is not a device"},
      {"1 gamepad stick left 2 0", "stick values lie in -1..1"},
      {"1 mouse down thumb", "'thumb' is not a mouse button"},
      {"1", "expected a device"},
  };
  for (const auto& c : cases) {
    InputScript s = ParseInputScript(c.text, "bad.input");
    ASSERT_EQ(s.errors.size(), 1u) << c.text;
    EXPECT_NE(s.errors[0].find(c.expected), std::string::npos) << s.errors[0];
    // rfind with start 0 can match only at the beginning, so this checks a prefix.
    EXPECT_EQ(s.errors[0].rfind("bad.input line ", 0), 0u) << s.errors[0];
  }
}

TEST(InputScript, ListsManyErrorsThenCounts) {
  std::string text;
  for (int i = 0; i < 30; ++i) text += "1 bad line\n";
  // The limit of 5 caps the listed lines, not the count: 30 bad lines give 5 messages and a sixth
  // that sums up the other 25.
  InputScript s = ParseInputScript(text, "many.input", 5);
  ASSERT_EQ(s.errors.size(), 6u);
  EXPECT_NE(s.errors[4].find("line 5:"), std::string::npos);
  EXPECT_NE(s.errors[5].find("25 more bad lines"), std::string::npos);
}

TEST(InputScript, MissingFileIsOneError) {
  // A file that cannot be opened is reported in the same list as a bad line, not by an exception.
  InputScript s = LoadInputScript("/nonexistent/dir/x.input");
  ASSERT_EQ(s.errors.size(), 1u);
  EXPECT_NE(s.errors[0].find("'/nonexistent/dir/x.input'"), std::string::npos);
}

TEST(InputScriptPlayer, DeliversByFrameToDevicesAndPointers) {
  // There is no fixture here, so the shared device state is reset by hand at both ends.
  ResetInputDevicesForTests();
  World world;
  world.CreateObject("EventSystem")->AddComponent<EventSystem>();
  InputScript s = ParseInputScript("2 touch down 4 10 10\n2 key down a\n4 touch move 4 30 10\n5 touch up 4\n",
                                   "play.input");
  ASSERT_TRUE(s.errors.empty());
  // The events are moved into the player, so s.events must not be read after this.
  InputScriptPlayer player(std::move(s.events));
  InputSystem& input = GetInputSystem();
  player.PlayFrame(1, 0.0, world);
  // -1 means that the finger holds no slot: the first events are due in frame 2.
  EXPECT_EQ(input.Devices().TouchSlotOf(4), -1);
  player.PlayFrame(2, 0.1, world);
  EXPECT_EQ(input.Devices().TouchSlotOf(4), 0);
  EXPECT_TRUE(input.Devices().IsKeyDown(Key::A));
  // One touch event reaches two places: device slot 0 above, and a UI pointer stored under the
  // finger id 4.
  EXPECT_NE(world.Roots()[0]->GetComponent<EventSystem>()->Pointer(4), nullptr);
  player.PlayFrame(3, 0.2, world);
  player.PlayFrame(4, 0.3, world);
  EXPECT_EQ(input.Devices().touches[0].position, glm::vec2(30, 10));
  // The delta is the step since the last position: 30 - 10 = 20 in x. The empty frame 3 in between
  // does not disturb it.
  EXPECT_EQ(input.Devices().touches[0].delta, glm::vec2(20, 0));
  EXPECT_FALSE(player.Finished());
  player.PlayFrame(5, 0.4, world);
  EXPECT_TRUE(player.Finished());
  // A lifted finger leaves its slot readable in that frame, with pressed off and the phase Ended.
  EXPECT_FALSE(input.Devices().touches[0].pressed);
  EXPECT_EQ(input.Devices().touches[0].phase, TouchPhase::Ended);
  ResetInputDevicesForTests();
}

}  // namespace
}  // namespace engine
