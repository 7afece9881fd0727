// The size of the screen the game draws to. There is no real display in a
// headless run, so the runner sets it (the window's size on desktop); until
// then it reads as a 1080x1920 portrait phone screen.
#pragma once

namespace engine {

struct ScreenSize {
  int width = 1080;
  int height = 1920;
  friend bool operator==(const ScreenSize&, const ScreenSize&) = default;
};

// The portrait phone screen the game is authored for.
inline constexpr ScreenSize kDefaultScreenSize{1080, 1920};

// The current screen size in pixels. Safe from any thread.
ScreenSize GetScreenSize();
// Sets the screen size; throws EngineException unless both are > 0.
void SetScreenSize(int width, int height);

}  // namespace engine
