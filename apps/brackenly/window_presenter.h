// The desktop player: shows each frame in a window, feeds mouse, touch and
// keyboard into the input system and the UI event systems, plays sound on
// the real audio device, and shows Lua errors on an error screen from which
// the game can be restarted.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "apps/brackenly/runner.h"
#include "engine/gfx/frame_renderer.h"
#include "engine/gfx/game_window.h"
#include "engine/input/input_script_player.h"

union SDL_Event;

namespace engine {
class RichTextLabel;
}

namespace runner {

class WindowPresenter final : public FramePresenter {
 public:
  // Opens the window; throws EngineException when it cannot.
  WindowPresenter();
  ~WindowPresenter() override;

  void BeforeFrame(engine::World& world) override;
  void AfterFrame(engine::World& world) override;
  bool CloseRequested() const override { return m_Quit || m_Restart; }
  engine::PixelImage Capture(engine::World& world, int width, int height) override;

  // True (once) when the player asked to restart; the run starts over.
  bool TakeRestart();
  const engine::GameWindow& Window() const { return *m_Window; }
  // The error screen's text, or "" while the game is shown (tests).
  const std::string& ErrorText() const { return m_ErrorText; }

 private:
  void Handle(const SDL_Event& event, engine::World& world);
  void ShowError(const std::string& text);
  glm::vec2 Logical() const;

  std::unique_ptr<engine::GameWindow> m_Window;
  std::unique_ptr<engine::FrameRenderer> m_Renderer;
  engine::InputScriptPlayer m_Input{{}};
  // The error screen is a small scene of its own.
  std::unique_ptr<engine::World> m_ErrorWorld;
  engine::RichTextLabel* m_ErrorLabel = nullptr;
  std::string m_ErrorText;
  std::string m_LastShown;  // an error dismissed with Esc does not come back
  std::int64_t m_ErrorsSeen = 0;
  bool m_SoundOpened = false;
  bool m_Quit = false;
  bool m_Restart = false;
};

// Plays the game in a window until it ends or the window closes; starts it
// over when the player restarts it from the error screen. Returns the exit
// status of the last run (kExitStartFailed when no window can be opened).
int RunInWindow(RunOptions options);

}  // namespace runner
