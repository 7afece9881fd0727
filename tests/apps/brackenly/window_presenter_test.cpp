// The window player on SDL's offscreen video driver (no display needed):
// window points map onto the game's screen, input events reach the input
// system, and a script error shows the error screen until R restarts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <SDL.h>

#include "apps/brackenly/window_presenter.h"
#include "engine/gfx/headless_context.h"
#include "engine/input/input_system.h"
#include "engine/platform/screen.h"
#include "engine/scene/world.h"
#include "engine/ui/ui_types.h"
#include "lua/binding/callback_errors.h"

namespace runner {
namespace {

// SDL unloads Mesa's driver with each window; a headless context kept for
// the whole program keeps it loaded, so sanitizer reports can name it.
const engine::HeadlessContext& KeepMesaLoaded() {
  // Built on the first call and destroyed at program exit, so it outlives every window the tests
  // open and close.
  static engine::HeadlessContext context;
  return context;
}

// Each test owns a real window and a small world and plays the game loop by hand: events are
// queued with Push, BeforeFrame takes them in, and AfterFrame picks up reported script errors.
class WindowPresenterTest : public ::testing::Test {
 protected:
  // The members are already built when this body runs, so the UI types are registered before any
  // frame touches the world.
  WindowPresenterTest() { engine::RegisterUiTypes(world.Types()); }
  // Runs before the first fixture is constructed, and so before the first presenter opens its
  // window.
  static void SetUpTestSuite() { KeepMesaLoaded(); }
  // The input system is shared by the whole program. The mouse test never releases its button,
  // which would still be held in the next test without this.
  ~WindowPresenterTest() override { engine::GetInputSystem().ReleaseAll(); }

  // SDL_PushEvent returns 1 when the event was queued. Nothing reaches the presenter until the
  // next BeforeFrame.
  void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }
  SDL_Event Key(Uint32 type, SDL_Keycode code) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = code;
    e.key.windowID = SDL_GetWindowID(presenter.Window().Handle());
    return e;
  }

  WindowPresenter presenter;
  engine::World world;
};

TEST_F(WindowPresenterTest, WindowPointsMapOntoTheFittedScreen) {
  const engine::GameWindow& window = presenter.Window();
  const glm::ivec2 size = window.WindowSize();
  const glm::vec2 logical{1080.0f, 1920.0f};
  // Half the window in both directions must land on half of 1080 by 1920, whatever size the window
  // really has.
  const glm::vec2 centre = window.ToLogical(glm::vec2(size) * 0.5f, logical);
  EXPECT_NEAR(centre.x, 540.0f, 4.0f);
  EXPECT_NEAR(centre.y, 960.0f, 4.0f);
  const glm::vec2 bottom = window.ToLogical({float(size.x) * 0.5f, float(size.y)}, logical);
  EXPECT_NEAR(bottom.y, 0.0f, 4.0f) << "window y runs down, screen y up";
}

TEST_F(WindowPresenterTest, KeysAndTheMouseReachTheInputSystem) {
  Push(Key(SDL_KEYDOWN, SDLK_a));
  SDL_Event press{};
  press.type = SDL_MOUSEBUTTONDOWN;
  press.button.button = SDL_BUTTON_LEFT;
  const glm::ivec2 size = presenter.Window().WindowSize();
  // Window pixels at the centre; the input system must report 540, 960 in the game's units
  // instead.
  press.button.x = size.x / 2;
  press.button.y = size.y / 2;
  Push(press);
  // One call drains the queue, so the key and the mouse press arrive together.
  presenter.BeforeFrame(world);
  const engine::InputDevices& devices = engine::GetInputSystem().Devices();
  EXPECT_TRUE(devices.IsKeyDown(engine::Key::A));
  EXPECT_NEAR(devices.mousePosition.x, 540.0f, 4.0f);
  EXPECT_NEAR(devices.mousePosition.y, 960.0f, 4.0f);
  Push(Key(SDL_KEYUP, SDLK_a));
  presenter.BeforeFrame(world);
  EXPECT_FALSE(engine::GetInputSystem().Devices().IsKeyDown(engine::Key::A));
}

TEST_F(WindowPresenterTest, AScriptErrorShowsTheErrorScreenUntilRestart) {
  presenter.AfterFrame(world);
  EXPECT_EQ(presenter.ErrorText(), "");
  // Reporting only records the error; the screen's text appears with the next AfterFrame.
  lua::ReportCallbackError("boom <here>\nstack traceback:\n\t[C]: in ?");
  presenter.AfterFrame(world);
  EXPECT_THAT(presenter.ErrorText(), ::testing::HasSubstr("boom <here>"));
  EXPECT_THAT(presenter.ErrorText(), ::testing::HasSubstr("stack traceback"));
  EXPECT_FALSE(presenter.CloseRequested());

  Push(Key(SDL_KEYDOWN, SDLK_a));  // the error screen keeps keys from the game
  presenter.BeforeFrame(world);
  EXPECT_FALSE(engine::GetInputSystem().Devices().IsKeyDown(engine::Key::A));

  Push(Key(SDL_KEYDOWN, SDLK_r));
  presenter.BeforeFrame(world);
  EXPECT_TRUE(presenter.CloseRequested()) << "R ends this run so it can start over";
  // Taking the restart uses it up: a second call gives false, and the close request and the error
  // text are gone too, ready for a new run.
  EXPECT_TRUE(presenter.TakeRestart());
  EXPECT_FALSE(presenter.TakeRestart());
  EXPECT_FALSE(presenter.CloseRequested());
  EXPECT_EQ(presenter.ErrorText(), "");
}

// Escape dismisses this error text, and the presenter remembers it, so a callback that fails again
// each frame does not bring the screen straight back.
TEST_F(WindowPresenterTest, EscapeReturnsToTheGameAndTheSameErrorStaysAway) {
  lua::ReportCallbackError("once and again");
  presenter.AfterFrame(world);
  ASSERT_THAT(presenter.ErrorText(), ::testing::HasSubstr("once and again"));
  Push(Key(SDL_KEYDOWN, SDLK_ESCAPE));
  presenter.BeforeFrame(world);
  EXPECT_EQ(presenter.ErrorText(), "");
  lua::ReportCallbackError("once and again");  // the same failure repeating
  presenter.AfterFrame(world);
  EXPECT_EQ(presenter.ErrorText(), "");
}

TEST_F(WindowPresenterTest, ClosingTheWindowEndsTheRun) {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  Push(quit);
  presenter.BeforeFrame(world);
  EXPECT_TRUE(presenter.CloseRequested());
  // Closing the window and pressing R both request a close; this answer is what tells an ending
  // from a restart.
  EXPECT_FALSE(presenter.TakeRestart());
}

}  // namespace
}  // namespace runner
