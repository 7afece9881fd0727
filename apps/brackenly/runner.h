// Runs the game: boots the boot scene from an asset root and drives frames.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/gfx/pixel_image.h"
#include "engine/scene/component_types.h"

namespace engine {
class World;
}

namespace runner {

// The runner's exit statuses (docs/running.md lists them).
inline constexpr int kExitOk = 0;                 // frame limit reached after the start-up, or the game quit
inline constexpr int kExitStartFailed = 1;        // the game could not start, or its start-up can never finish
inline constexpr int kExitUsage = 2;              // the command line is wrong, or asks for what is not built
inline constexpr int kExitStartupUnfinished = 3;  // the frame limit came while the start-up still waited
inline constexpr int kExitTestsFailed = 4;        // brackenly test: a test did not pass, or there was none
inline constexpr int kExitScreenshotFailed = 5;   // the run ended but its picture could not be made or written

// A test run (brackenly test): Lua test files run inside the frame loop
// once the scripts have started; the run ends when they are done.
struct TestRunOptions {
  std::vector<std::string> Assets;  // asset names of the test files
  std::filesystem::path JUnitFile;  // JUnit XML report; empty for none
  int FrameBudget = 600;            // frames a test may take unless it names its own
  int StartupFrames = 6000;         // frames the start-up may take before the run gives up
};

// Shows the frames somewhere (a window) and feeds its input into the world.
// The runner calls it around every frame.
class FramePresenter {
 public:
  virtual ~FramePresenter() = default;
  // Before the frame's update: input for this frame.
  virtual void BeforeFrame(engine::World& world) = 0;
  // After the frame: draw it.
  virtual void AfterFrame(engine::World& world) = 0;
  // True when the player closed the window or asked to restart.
  virtual bool CloseRequested() const = 0;
  // Renders the world into a picture of that size with the presenter's own
  // context (a thread cannot hold a window context and a headless one).
  // Throws EngineException on failure.
  virtual engine::PixelImage Capture(engine::World& world, int width, int height) = 0;
};

struct RunOptions {
  std::filesystem::path AssetRoot;           // loose asset folder
  std::filesystem::path PersistentDataPath;  // saves and settings (created if missing)
  std::optional<long long> Frames;           // stop after this many frames
  std::optional<double> FixedDelta;          // deterministic clock with this frame time
  std::string DeviceLanguage = "English";    // what the "device" reports
  std::filesystem::path SdkConfigPath;       // answers of the desktop SDK (JSON); empty for the defaults
  std::size_t LuaMemoryLimitBytes = 0;       // 0: no limit
  double LuaWatchdogSeconds = 0;             // 0: off
  std::filesystem::path InputFile;           // input script to replay (docs/formats/input-script.md); empty for none
  // Hot reload: watch the asset root and apply changed scripts, tables and
  // dictionaries at the start of the next frame (editor resource mode).
  bool Watch = false;
  std::optional<TestRunOptions> Tests;
  // Called at the start of every frame with its number (1 first), before
  // changed assets are applied (embedders and tests).
  std::function<void(long long frame)> BeforeFrame;
  std::filesystem::path ScreenshotPath;      // PNG of the last frame, rendered headless; empty for none
  int ScreenshotWidth = 0;                   // picture size; 0: the screen size
  int ScreenshotHeight = 0;
  FramePresenter* Presenter = nullptr;       // the window; null when headless
  // Extra component types for the boot scene (embedders and tests).
  std::function<void(engine::ComponentTypeRegistry&)> RegisterExtraTypes;
  // Called after every frame with its number (1 for the first); embedders
  // and tests observe the running game here.
  std::function<void(long long frame)> AfterFrame;
};

// Boots and runs until the frame limit, a quit request, a fatal start-up
// error or a start-up that can never finish. Returns the process exit status
// (kExit...) and logs why the run ended as its last line.
int RunGame(const RunOptions& options);

}  // namespace runner
