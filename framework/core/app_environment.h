// Where the running application lives: its asset root and persistent data
// folder, set once by the runner (or a test) before the boot scene loads.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace framework {

struct AppEnvironment {
  std::filesystem::path AssetRoot;           // loose asset folder (editor resource mode)
  std::filesystem::path PersistentDataPath;  // saves and settings
  std::string DeviceLanguage;                // language name the "device" reports, e.g. "English"
  std::size_t LuaMemoryLimitBytes = 0;       // the game's Lua environment's memory limit; 0: none
  double LuaWatchdogSeconds = 0;             // longest Lua run without returning to the host; 0: off

  // The process-wide environment; tests may replace it freely.
  static AppEnvironment& Current();

  // A fatal start-up error: the runner stops and exits with a failure status.
  static void ReportFatal(std::string message);
  static const std::optional<std::string>& FatalError();
  static void ClearFatalError();

  // The exit status a script asked for (os.exit): the runner ends the run
  // cleanly and exits with it. The first request counts.
  static void RequestExit(int status);
  static const std::optional<int>& RequestedExit();
  static void ClearRequestedExit();
};

}  // namespace framework
