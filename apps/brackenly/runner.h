// Runs the game: boots the boot scene from an asset root and drives frames.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/component_types.h"

namespace runner {

// The runner's exit statuses (docs/running.md lists them).
inline constexpr int kExitOk = 0;                 // frame limit reached after the start-up, or the game quit
inline constexpr int kExitStartFailed = 1;        // the game could not start, or its start-up can never finish
inline constexpr int kExitUsage = 2;              // the command line is wrong, or asks for what is not built
inline constexpr int kExitStartupUnfinished = 3;  // the frame limit came while the start-up still waited
inline constexpr int kExitTestsFailed = 4;        // brackenly test: a test did not pass, or there was none

// A test run (brackenly test): Lua test files run inside the frame loop
// once the scripts have started; the run ends when they are done.
struct TestRunOptions {
  std::vector<std::string> Assets;  // asset names of the test files
  std::filesystem::path JUnitFile;  // JUnit XML report; empty for none
  int FrameBudget = 600;            // frames a test may take unless it names its own
  int StartupFrames = 6000;         // frames the start-up may take before the run gives up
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
  // Extra component types for the boot scene (embedders and tests).
  std::function<void(engine::ComponentTypeRegistry&)> RegisterExtraTypes;
};

// Boots and runs until the frame limit, a quit request, a fatal start-up
// error or a start-up that can never finish. Returns the process exit status
// (kExit...) and logs why the run ended as its last line.
int RunGame(const RunOptions& options);

}  // namespace runner
