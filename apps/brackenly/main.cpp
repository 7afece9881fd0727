// brackenly: plays the game from an asset root (the bundled demo by default).
#include <cstdlib>
#include <filesystem>
#include <string>

#include <CLI/CLI.hpp>

#include "apps/brackenly/runner.h"
#include "engine/core/log.h"

namespace {

std::filesystem::path DefaultPersistentPath() {
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) return std::filesystem::path(data) / "brackenly";
  if (const char* home = std::getenv("HOME"); home && *home) {
    return std::filesystem::path(home) / ".local" / "share" / "brackenly";
  }
  return std::filesystem::current_path() / "brackenly-data";
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Brackenly: the native host of the Brackenly game."};
  app.require_subcommand(1);

  runner::RunOptions options;
  options.AssetRoot = BRK_DEMO_ASSETS;
  options.PersistentDataPath = DefaultPersistentPath();
  long long frames = 0;
  double dt = 0.0;
  bool window = false;
  std::string logLevel = "info";

  CLI::App* run = app.add_subcommand("run", "Boot the game and run frames (headless unless --window).");
  run->add_option("--assets", options.AssetRoot, "Asset root folder (default: the bundled demo)")->check(CLI::ExistingDirectory);
  run->add_option("--frames", frames, "Stop after this many frames")->check(CLI::PositiveNumber);
  run->add_option("--dt", dt, "Fixed frame time in seconds (deterministic clock)")->check(CLI::PositiveNumber);
  run->add_option("--persistent", options.PersistentDataPath, "Folder for saves and settings");
  run->add_option("--language", options.DeviceLanguage, "Language the device reports (a language name, e.g. English)");
  run->add_option("--sdk-config", options.SdkConfigPath, "Answers of the desktop SDK (JSON, see docs/desktop-sdk.md)")
      ->check(CLI::ExistingFile);
  run->add_option("--input", options.InputFile, "Replay this input script of timed touch, key and mouse events "
                                                "(docs/formats/input-script.md)")
      ->check(CLI::ExistingFile);
  run->add_option("--log-level", logLevel, "Lowest log level shown: debug, info, warning, error")
      ->check(CLI::IsMember({"debug", "info", "warning", "error"}));
  run->add_flag("--window", window, "Open a desktop window (not available in this build)");

  CLI11_PARSE(app, argc, argv);

  if (window) {
    engine::LogError("The desktop window mode is not available in this build; run headless.");
    return 2;
  }
  if (frames > 0) options.Frames = frames;
  if (dt > 0.0) options.FixedDelta = dt;
  engine::SetLogLevel(logLevel == "debug"     ? engine::LogLevel::Debug
                      : logLevel == "warning" ? engine::LogLevel::Warning
                      : logLevel == "error"   ? engine::LogLevel::Error
                                              : engine::LogLevel::Info);
  return runner::RunGame(options);
}
