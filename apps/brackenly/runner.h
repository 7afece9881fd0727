// Runs the game: boots the boot scene from an asset root and drives frames.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "engine/scene/component_types.h"

namespace runner {

struct RunOptions {
  std::filesystem::path AssetRoot;           // loose asset folder
  std::filesystem::path PersistentDataPath;  // saves and settings (created if missing)
  std::optional<long long> Frames;           // stop after this many frames
  std::optional<double> FixedDelta;          // deterministic clock with this frame time
  std::string DeviceLanguage = "English";    // what the "device" reports
  std::filesystem::path SdkConfigPath;       // answers of the desktop SDK (JSON); empty for the defaults
  std::filesystem::path InputFile;           // input script to replay (docs/formats/input-script.md); empty for none
  // Extra component types for the boot scene (embedders and tests).
  std::function<void(engine::ComponentTypeRegistry&)> RegisterExtraTypes;
};

// Boots and runs until the frame limit, a quit request or a fatal start-up
// error. Returns the process exit status: 0 for a normal end, 1 when the
// game could not start (the reason has been logged).
int RunGame(const RunOptions& options);

}  // namespace runner
