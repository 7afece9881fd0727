// brackenly: plays the game from an asset root (the bundled demo by default).
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "apps/brackenly/options.h"
#include "apps/brackenly/runner.h"
#include "apps/brackenly/starter.h"
#include "apps/brackenly/test_files.h"
#include "apps/brackenly/window_presenter.h"
#include "engine/core/log.h"

namespace {

// An empty variable counts as unset: with XDG_DATA_HOME empty and HOME set to /home/me, the result
// is /home/me/.local/share/brackenly. Only when both give nothing does the data go below the
// working directory.
std::filesystem::path DefaultPersistentPath() {
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) return std::filesystem::path(data) / "brackenly";
  if (const char* home = std::getenv("HOME"); home && *home) {
    return std::filesystem::path(home) / ".local" / "share" / "brackenly";
  }
  return std::filesystem::current_path() / "brackenly-data";
}

int UsageError(const std::string& message) {
  std::cerr << "brackenly: " << message << "\nRun 'brackenly --help' or 'brackenly run --help' for the options.\n";
  return runner::kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Brackenly: the native host of the Brackenly game."};

  runner::RunOptions options;
  options.AssetRoot = BRK_DEMO_ASSETS;
  // Set before parsing, so --persistent overwrites it and leaving the option out keeps it.
  options.PersistentDataPath = DefaultPersistentPath();
  // Zero stands for "not given" here and in dt. The validators refuse 0 on the command line, so
  // after parsing a 0 can only mean that the option was absent.
  long long frames = 0;
  double dt = 0.0;
  bool window = false;
  std::string logLevel = "info";

  CLI::App* run = app.add_subcommand("run", "Boot the game and run frames (headless unless --window).");
  CLI::App* test = app.add_subcommand(
      "test", "Boot the game, then run its Lua test files (*_test.lua.bytes) inside the frame loop.");
  std::size_t luaMemoryMiB = 0;
  bool watch = false;
  // The options both commands share, bound to the same values.
  for (CLI::App* command : {run, test}) {
    // Options are bound by reference, so these variables must outlive app.parse, which writes into
    // them.
    command->add_option("--assets", options.AssetRoot, "Asset root folder (default: the bundled demo)")
        ->check(runner::ExistingFolder());
    command->add_option("--frames", frames, "Stop after this many frames (1 or more)")
        ->check(runner::WholeNumberFrom(1));
    // The help text differs because test later fills in 1/60 when dt is still 0, while run leaves
    // FixedDelta unset.
    command->add_option("--dt", dt, command == test ? "Fixed frame time in seconds (default for tests: 1/60)"
                                                    : "Fixed frame time in seconds (deterministic clock)")
        ->check(runner::FrameTime());
    command->add_option("--persistent", options.PersistentDataPath, "Folder for saves and settings")
        ->check(runner::FolderOrMissing());
    command->add_option("--language", options.DeviceLanguage,
                        "Language the device reports (a language name, e.g. English)")
        ->check(runner::LanguageName());
    command->add_option("--sdk-config", options.SdkConfigPath,
                        "Answers of the desktop SDK (JSON, see docs/desktop-sdk.md)")
        ->check(runner::ExistingRegularFile());
    command->add_option("--input", options.InputFile, "Replay this input script of timed touch, key and mouse events "
                                                      "(docs/formats/input-script.md)")
        ->check(runner::ExistingRegularFile());
    command->add_option("--log-level", logLevel, "Lowest log level shown: debug, info, warning, error")
        ->check(runner::OneOf({"debug", "info", "warning", "error"}));
    // The upper bound of 2^20 MiB keeps the later conversion to bytes at 2^40 or less, which fits
    // a 64-bit size.
    command->add_option("--lua-memory-limit", luaMemoryMiB,
                        "Memory limit of the game's Lua environment in MiB (scripts get \"not enough memory\"; "
                        "default: none)")
        ->check(CLI::Range(std::size_t{1}, std::size_t{1} << 20));
    command->add_option("--lua-watchdog", options.LuaWatchdogSeconds,
                        "Stop a script that runs this many seconds without returning to the host (default: off)")
        ->check(CLI::PositiveNumber);
    command->add_flag("--watch", watch,
                      "Hot reload: apply changed scripts, tables and dictionaries of the asset root while it runs");
  }
  // Only run has this flag, so window stays false for test.
  run->add_flag("--window", window, "Play in a desktop window (needs a display; watches the assets for changes)");
  run->add_option("--screenshot", options.ScreenshotPath,
                  "After the last frame, render it headless and write it to this PNG file");
  // The size arrives as one text. The validator only checks it; it is split into two numbers after
  // parsing.
  std::string screenshotSize;
  run->add_option("--screenshot-size", screenshotSize, "Picture size WIDTHxHEIGHT (default: the screen size); the "
                                                       "screen is scaled to fit")
      ->check(runner::PictureSize());
  std::string junit;
  test->add_option("--junit", junit, "Also write the results as JUnit XML to this file");
  int frameBudget = 600;
  test->add_option("--frame-budget", frameBudget, "Frames a test may take unless it names its own (default 600)")
      ->check(CLI::Range(1, 1000000));
  std::vector<std::string> testPaths;
  test->add_option("PATH", testPaths,
                   "Test files or folders in the asset root (default: every *_test.lua.bytes below "
                   "Assets/GameMain/Lua/Tests)");
  std::string script;
  // A script run replaces AssetRoot with a root of its own, so a folder given with --assets would
  // be ignored; the two options exclude each other instead.
  run->add_option("--script", script, "Run this Lua file as the launch module, with the built-in starter assets")
      ->check(runner::ExistingRegularFile())
      ->excludes("--assets");

  std::string newDir;
  CLI::App* create = app.add_subcommand("new", "Write a starter asset root (launch module, form, tables, dictionary).");
  create->add_option("DIR", newDir, "Folder to create (must not exist or be empty)")->required();

  // Checked before the parser sees the arguments, so that "brackenly play" is answered with the
  // list of subcommands. A first argument starting with a dash is left to the parser, which lets
  // --help through.
  if (argc >= 2 && argv[1][0] != '-' && !runner::HasSubcommand(app, argv[1])) {
    return UsageError(std::string("unknown subcommand '") + argv[1] + "'; the subcommands are: " +
                      runner::SubcommandList(app) + ".");
  }
  try {
    // Both help exceptions derive from ParseError, so they must be caught first; otherwise asking
    // for help would print a usage error and return its status.
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    return UsageError(e.what());
  }
  // Called without a filter, get_subcommands returns only the subcommands found on the command
  // line, so an empty list means that none was named.
  if (app.get_subcommands().empty()) {
    std::cerr << app.help();
    return UsageError("a subcommand is required: " + runner::SubcommandList(app) + ".");
  }

  if (create->parsed()) return runner::NewProject(newDir);
  options.Watch = watch || window;  // a window is for editing: it watches by default
  if (!screenshotSize.empty()) {
    // The result can be ignored because the PictureSize validator ran this same function on the
    // same text during parsing.
    runner::ParsePictureSize(screenshotSize, options.ScreenshotWidth, options.ScreenshotHeight);
  }
  // Frames stays empty without the option, and RunGame then passes 0 to the frame loop.
  if (frames > 0) options.Frames = frames;
  // MiB to bytes: 256 becomes 268435456, and 0 stays 0 for no limit.
  options.LuaMemoryLimitBytes = luaMemoryMiB << 20;
  if (dt > 0.0) options.FixedDelta = dt;
  engine::SetLogLevel(logLevel == "debug"     ? engine::LogLevel::Debug
                      : logLevel == "warning" ? engine::LogLevel::Warning
                      : logLevel == "error"   ? engine::LogLevel::Error
                                              : engine::LogLevel::Info);
  if (test->parsed()) {
    if (dt <= 0.0) options.FixedDelta = 1.0 / 60.0;  // tests see the same frames every run
    runner::TestRunOptions tests;
    tests.JUnitFile = junit;
    tests.FrameBudget = frameBudget;
    // The test files are found before the game boots, so an error in the paths ends with the usage
    // status and no frame is run.
    try {
      tests.Assets = runner::FindTestAssets(options.AssetRoot, testPaths);
    } catch (const std::exception& e) {
      engine::LogError("{}", e.what());
      return runner::kExitUsage;
    }
    // Finding no tests counts as a failed test run, so a mistyped folder does not look like
    // success.
    if (tests.Assets.empty()) {
      engine::LogError("No test files (*{}) below '{}' of the asset root '{}'.", runner::kTestFileSuffix,
                       runner::kDefaultTestFolder, options.AssetRoot.string());
      return runner::kExitTestsFailed;
    }
    options.Tests = std::move(tests);
    // The test command ends here; everything below serves run alone.
    return runner::RunGame(options);
  }
  if (window && !options.InputFile.empty()) {
    return UsageError("--input replays a script headless; it cannot be used with --window.");
  }
  // Captures by reference, so the asset root assigned in the script branch below is the one that
  // play uses.
  auto play = [&] { return window ? runner::RunInWindow(options) : runner::RunGame(options); };
  if (script.empty()) return play();
  try {
    // root has to stay in scope until play returns, because the game runs from the path it
    // supplies.
    runner::ScriptRoot root(script);
    options.AssetRoot = root.Path();
    engine::LogInfo("Running '{}' as the launch module '{}' of the built-in starter assets.", script,
                    runner::kLaunchModuleAsset);
    return play();
  } catch (const std::exception& e) {
    engine::LogError("{}", e.what());
    return runner::kExitStartFailed;
  }
}
