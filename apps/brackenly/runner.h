// Runs the game: boots the boot scene from an asset root and drives frames.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "engine/scene/component_types.h"

namespace runner {

// The runner's exit statuses (docs/running.md lists them).
inline constexpr int kExitOk = 0;                 // frame limit reached after the start-up, or the game quit
inline constexpr int kExitStartFailed = 1;        // the game could not start, or its start-up can never finish
inline constexpr int kExitUsage = 2;              // the command line is wrong, or asks for what is not built
inline constexpr int kExitStartupUnfinished = 3;  // the frame limit came while the start-up still waited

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
