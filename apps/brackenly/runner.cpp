/*
 * Runs one game from start to exit status. RunGame checks its folders and input, fills the
 * process-wide environment and platform, loads the boot scene into a World and lets a FrameLoop
 * drive it through RunTarget. RunTarget orders the work of a frame and decides when to stop;
 * Judge, and JudgeTests for a test run, then read the same process-wide state to say why the run
 * ended. That state is cleared before a run and must stay in place until the verdict is made, so
 * runs can follow one another but not overlap.
 */
#include "apps/brackenly/runner.h"

#include <cstdint>
#include <exception>
#include <iostream>
#include <memory>
#include <system_error>

#include "apps/brackenly/boot_assets.h"
#include "engine/audio/audio_backend.h"
#include "engine/core/log.h"
#include "engine/gfx/frame_renderer.h"
#include "engine/gfx/screenshot_requests.h"
#include "engine/input/input_script_player.h"
#include "engine/input/input_system.h"
#include "engine/platform/desktop_sdk.h"
#include "engine/platform/platform_services.h"
#include "engine/platform/screen.h"
#include "engine/scene/world.h"
#include "engine/template/template_asset.h"
#include "engine/time/clock.h"
#include "engine/time/frame_loop.h"
#include "framework/components/base_component.h"
#include "framework/components/resource_component.h"
#include "framework/core/app_environment.h"
#include "framework/registry/component_registry.h"
#include "framework/resource/asset_watcher.h"
#include "game/entry/game_entry.h"
#include "game/host/game_types.h"
#include "game/luahost/hot_reload.h"
#include "game/luahost/lua_component.h"
#include "game/luatest/lua_test_runner.h"
#include "game/luatest/test_report.h"
#include "game/procedures/startup_status.h"
#include "lua/binding/callback_errors.h"

namespace runner {
namespace {

void TakeRequestedScreenshots(engine::World& world, const RunOptions& options);

// Drives the world and ends the run on a fatal start-up error, on a start-up
// that can never finish, or on the framework's shutdown request. In a test
// run the tests decide the end: the game's own shutdown request waits for
// them.
class RunTarget final : public engine::FrameTarget {
 public:
  RunTarget(engine::World& world, engine::InputScriptPlayer* input, const RunOptions& options)
      : m_World(world), m_Input(input), m_Presenter(options.Presenter), m_Options(options) {}
  void SetWatcher(framework::AssetWatcher* watcher) { m_Watcher = watcher; }
  // startupFrames limits how long a test run waits for the game's start-up; it does not limit the
  // tests themselves.
  void SetTests(Brackenly::LuaTestRunner* tests, int startupFrames) {
    m_Tests = tests;
    m_StartupFrames = startupFrames;
  }

  void RunFrame(double unscaledDelta, double realtime) override {
    // Counted up first, so the hooks and the input script see the first frame as number 1.
    ++m_Frame;
    engine::Platform().Messages().DeliverPending();  // native results reach the scene before it updates
    if (m_Options.BeforeFrame) m_Options.BeforeFrame(m_Frame);
    // Changed files are applied before input, tests and the world's update, so the whole frame
    // runs on the new content.
    if (m_Watcher) m_Reload.Apply(m_Watcher->Poll());
    // The time is read before the world steps, so it is the time the world had reached before this
    // frame.
    if (m_Input) m_Input->PlayFrame(m_Frame, m_World.GetTime().UnscaledTime(), m_World);
    // m_StartupDone is set in QuitRequested, so tests begin only after a quit check has seen the
    // start-up finished.
    if (m_Tests && !m_Tests->Done() && m_StartupDone) {
      // Looked up again each frame. While the component is missing or its Lua framework has not
      // started, the tests wait and take no step.
      Brackenly::LuaComponent* host = Brackenly::GameEntry::LuaMgr();
      if (host && host->IsStartLuaFramework()) m_Tests->Step();
    }
    if (m_Presenter) m_Presenter->BeforeFrame(m_World);
    m_World.Step(unscaledDelta, realtime);
    // Taken after the step, so a picture shows the frame in which the script asked for it.
    TakeRequestedScreenshots(m_World, m_Options);
    if (m_Presenter) m_Presenter->AfterFrame(m_World);
    if (m_Options.AfterFrame) m_Options.AfterFrame(m_Frame);
  }
  bool QuitRequested() const override {
    // A closed window and a fatal error end every run, including one with unfinished tests.
    if (m_Presenter && m_Presenter->CloseRequested()) return true;
    if (framework::AppEnvironment::FatalError()) return true;
    if (m_Tests) {
      if (m_Tests->Done()) return true;
      // GameQuit also covers the world's own quit request, so that case must be handled first.
      // What is left for the check below is a shutdown request to the base component, which a test
      // run only logs.
      if (m_World.QuitRequested() || framework::AppEnvironment::RequestedExit()) {
        m_Tests->Abort("the run ended before the test finished (a script called os.exit, or the program was asked "
                       "to quit)");
        return true;
      }
      // The request stays visible on later frames, so the flag keeps the message from being logged
      // again each time.
      if (GameQuit() && !m_ShutdownNoted) {
        m_ShutdownNoted = true;
        engine::LogInfo("The game asked to shut down while the tests run; the run goes on until they end.");
      }
    } else if (GameQuit()) {
      return true;
    }
    // Once the start-up has finished this block is skipped for good. Until then a blocked start-up
    // ends any run, and a test run also gives up at its limit: with 300 start-up frames, the check
    // after frame 300 returns true. A run without tests has no such limit here.
    if (!m_StartupDone) {
      if (Brackenly::StartupFinished()) {
        m_StartupDone = true;
      } else if (Brackenly::StartupBlocked()) {
        return true;
      } else if (m_Tests && m_Frame >= m_StartupFrames) {
        return true;
      }
    }
    return false;
  }
  // The game (or the world) asked to stop.
  bool GameQuit() const {
    // Judge asks this as well, after the loop, so the answer must not depend on anything that
    // QuitRequested changes.
    if (m_World.QuitRequested()) return true;
    auto* base = Brackenly::GameEntry::Base();
    return base && base->ShutdownRequest().has_value();
  }
  bool StartupDone() const { return m_StartupDone; }

 private:
  engine::World& m_World;
  // Mutable because QuitRequested is const in the interface, yet has to remember what it has
  // already seen.
  mutable bool m_StartupDone = false;
  mutable bool m_ShutdownNoted = false;
  engine::InputScriptPlayer* m_Input;
  framework::AssetWatcher* m_Watcher = nullptr;
  Brackenly::HotReload m_Reload;
  Brackenly::LuaTestRunner* m_Tests = nullptr;
  int m_StartupFrames = 0;
  FramePresenter* m_Presenter;
  // Kept by reference, so the caller's options must outlive the target.
  const RunOptions& m_Options;
  long long m_Frame = 0;
};

bool WriteScreenshot(engine::World& world, const RunOptions& options);

// Pictures scripts asked for during the frame (Engine.Screenshot.Capture).
void TakeRequestedScreenshots(engine::World& world, const RunOptions& options) {
  engine::ScreenshotRequest request;
  // Empties the queue, so several requests from one frame are all served in that frame.
  while (engine::TakeScreenshotRequest(request)) {
    // A fresh set of options carries just the fields WriteScreenshot reads. Its result is dropped:
    // a failed picture is logged but does not change the exit status, unlike the one asked for on
    // the command line.
    RunOptions shot;
    shot.Presenter = options.Presenter;
    shot.ScreenshotPath = request.path;
    shot.ScreenshotWidth = request.width;
    shot.ScreenshotHeight = request.height;
    WriteScreenshot(world, shot);
  }
}

// Renders the world's current frame headless and writes it to PNG.
bool WriteScreenshot(engine::World& world, const RunOptions& options) {
  const engine::ScreenSize screen = engine::GetScreenSize();
  // Each side falls back on its own: a request of 1080 by 0 on a 540x960 screen gives a picture of
  // 1080x960.
  const int width = options.ScreenshotWidth > 0 ? options.ScreenshotWidth : screen.width;
  const int height = options.ScreenshotHeight > 0 ? options.ScreenshotHeight : screen.height;
  try {
    engine::PixelImage picture;
    int drawCalls = 0;
    // With a presenter the picture comes from its Capture; otherwise a renderer is made for this
    // one picture. That renderer gets the screen size separately from the picture size, and only
    // this branch knows the number of draw calls.
    if (options.Presenter) {
      picture = options.Presenter->Capture(world, width, height);
    } else {
      engine::HeadlessRenderer renderer(width, height);
      picture = renderer.Capture(world, {static_cast<float>(screen.width), static_cast<float>(screen.height)});
      drawCalls = renderer.DrawCalls();
    }
    engine::SavePng(picture, options.ScreenshotPath);
    engine::LogInfo("Wrote the screenshot '{}' ({}x{}{}).", options.ScreenshotPath.string(), width, height,
                    options.Presenter ? "" : fmt::format(", {} draw calls", drawCalls));
    return true;
  } catch (const std::exception& e) {
    // Failure is returned, not thrown, so a picture that cannot be written never stops the frame
    // loop or the teardown in RunGame.
    engine::LogError("Failed to write the screenshot '{}': {}", options.ScreenshotPath.string(), e.what());
    return false;
  }
}

const char* ShutdownName(framework::ShutdownType type) {
  switch (type) {
    case framework::ShutdownType::None:
      return "None";
    case framework::ShutdownType::Restart:
      return "Restart";
    case framework::ShutdownType::Quit:
      return "Quit";
  }
  // Reached only by a value outside the named cases.
  return "?";
}

// Why the run ended, and its exit status; logged as the run's last line.
struct Verdict {
  int Status = kExitOk;
  std::string Reason;
};

// The order of the checks decides which reason wins. Errors that stop the start-up come first,
// then a quit, then an unfinished start-up, then the frame limit. A game that quits during its
// start-up is therefore reported as a quit, not as an unfinished start-up.
Verdict Judge(const RunTarget& target, const RunOptions& options, long long frames) {
  if (const auto& fatal = framework::AppEnvironment::FatalError()) {
    return {kExitStartFailed, "the game could not start: " + *fatal};
  }
  const Brackenly::StartupStatus startup = Brackenly::GetStartupStatus();
  if (startup.Current == Brackenly::StartupStatus::State::Blocked) {
    return {kExitStartFailed, "the start-up can not finish (" + startup.Procedure + "): " + startup.Detail};
  }
  const long long limit = options.Frames.value_or(0);
  if (target.GameQuit()) {
    // The code a script gave to os.exit becomes the exit status unchanged, so os.exit(3) ends the
    // program with 3.
    if (const auto& requested = framework::AppEnvironment::RequestedExit()) {
      return {*requested, fmt::format("a script called os.exit({})", *requested)};
    }
    auto* base = Brackenly::GameEntry::Base();
    std::string reason = "the game quit";
    if (base && base->ShutdownRequest()) {
      reason += std::string(" (shutdown type ") + ShutdownName(*base->ShutdownRequest()) + ")";
    }
    // Tells an early end from a full run: quitting at frame 40 of 100 adds "before the frame limit
    // of 100".
    if (limit > 0 && frames < limit) reason += fmt::format(" before the frame limit of {}", limit);
    return {kExitOk, reason};
  }
  if (startup.Current == Brackenly::StartupStatus::State::Running) {
    return {kExitStartupUnfinished, fmt::format("the frame limit of {} was reached during the start-up: {} still waits "
                                                "for {}",
                                                limit, startup.Procedure, startup.Detail)};
  }
  if (limit > 0 && frames >= limit) return {kExitOk, fmt::format("the frame limit of {} was reached", limit)};
  return {kExitOk, "the frame loop stopped"};
}

// Null means that nothing is watched; the run goes on without hot reload. It must be called after
// the boot scene is loaded, because it asks the base component for the resource mode.
std::unique_ptr<framework::AssetWatcher> StartWatching(const std::filesystem::path& assetRoot) {
  auto base = framework::ComponentRegistry::Get<framework::BaseComponent>();
  if (base && !base->EditorResourceMode()) {
    engine::LogWarning("Hot reload works in editor resource mode only; this boot scene plays from packs, so nothing "
                       "is watched.");
    return nullptr;
  }
  try {
    auto watcher = std::make_unique<framework::AssetWatcher>(assetRoot);
    engine::LogInfo("Hot reload: watching '{}' ({} folders); changed scripts, tables and dictionaries are applied at "
                    "the start of the next frame.", assetRoot.string(), watcher->WatchCount());
    return watcher;
  } catch (const std::exception& e) {
    engine::LogWarning("Hot reload is off: {}", e.what());
    return nullptr;
  }
}

// The verdict of a test run: the tests' own once the scripts started.
Verdict JudgeTests(Brackenly::LuaTestRunner& tests, const TestRunOptions& testOptions, const RunOptions& options,
                   const Verdict& run, bool startupDone) {
  // The loop can stop with tests left over. They are aborted before the results are read, so the
  // summary, the report and the count below all see the final state.
  if (!tests.Done()) {
    tests.Abort(startupDone ? "the run ended before the test finished (frame limit)"
                            : "the game's start-up did not finish, so no test ran");
  }
  const auto& results = tests.Results();
  if (startupDone) {
    std::cout << Brackenly::TestSummaryLine(results, tests.FileCount()) << std::endl;
  } else {
    std::cout << "Tests: none ran; the game did not start." << std::endl;
  }
  Verdict verdict;
  // Written before the start-up is judged, so a report exists even when no test ran. If it cannot
  // be written, the run fails even though every test passed.
  if (!testOptions.JUnitFile.empty()) {
    try {
      Brackenly::WriteReportFile(testOptions.JUnitFile, Brackenly::JUnitXml(results, options.FixedDelta.value_or(1.0 / 60)));
    } catch (const std::exception& e) {
      engine::LogError("{}", e.what());
      return {kExitTestsFailed, e.what()};
    }
  }
  // An error found by Judge is kept, as it names the real cause. A run that Judge calls fine still
  // fails here, for example when the game quit during its start-up, because no test ran.
  if (!startupDone) {
    if (run.Status != kExitOk) return run;
    return {kExitStartupUnfinished, fmt::format("the start-up did not finish within {} frames, so no test ran",
                                                testOptions.StartupFrames)};
  }
  std::size_t passed = 0;
  for (const auto& result : results) passed += result.Passed() ? 1 : 0;
  // Must come before the comparison below: with no results, 0 passed equals 0 in total and would
  // be reported as success.
  if (results.empty()) return {kExitTestsFailed, "there were no tests to run"};
  // With 7 of 9 passed the reason reads "2 of 9 tests did not pass".
  if (passed != results.size()) {
    return {kExitTestsFailed, fmt::format("{} of {} tests did not pass", results.size() - passed, results.size())};
  }
  verdict.Reason = fmt::format("all {} tests passed", results.size());
  return verdict;
}

std::shared_ptr<engine::TemplateAsset> LoadBootScene(framework::ResourceManager& resources, BootAssetSource& source,
                                                     const std::shared_ptr<engine::ComponentTypeRegistry>& types) {
  // Comes before the load, so the resource manager has the template decoders when it reads the
  // boot scene. The source is passed along for the assets that the scene's fields name.
  framework::RegisterTemplateDecoders(resources, types, &source);
  // A scene in the asset root takes the place of the built-in one. If that asset is not a template
  // the cast gives null, which RunGame reports.
  if (resources.HasAsset(std::string(kBootSceneAssetName))) {
    engine::LogInfo("Booting the asset root's own boot scene '{}'.", kBootSceneAssetName);
    return std::dynamic_pointer_cast<engine::TemplateAsset>(resources.LoadAssetNow(std::string(kBootSceneAssetName)));
  }
  const std::string_view* builtin = FindBuiltinFile(kBootSceneAssetName);
  // The template gets the prefixed name "Builtin/Boot.scene", the same form in which
  // BootAssetSource finds embedded files.
  return engine::TemplateAsset::Parse(std::string(kBuiltinPrefix) + std::string(kBootSceneAssetName), *builtin, types,
                                      &source);
}

}  // namespace

// Checks come first and change nothing in the process-wide state, so a bad folder or input file is
// reported before any of it is touched.
int RunGame(const RunOptions& options) {
  std::error_code error;
  if (!std::filesystem::is_directory(options.AssetRoot, error)) {
    engine::LogError("Asset root '{}' is not a folder.", options.AssetRoot.string());
    return kExitStartFailed;
  }
  // A folder that already exists is not an error here.
  std::filesystem::create_directories(options.PersistentDataPath, error);
  if (error) {
    engine::LogError("Failed to create the persistent data folder '{}': {}.", options.PersistentDataPath.string(),
                     error.message());
    return kExitStartFailed;
  }

  // Declared outside the block below because RunTarget keeps a bare pointer to the player for the
  // whole run.
  std::unique_ptr<engine::InputScriptPlayer> input;
  if (!options.InputFile.empty()) {
    engine::InputScript script = engine::LoadInputScript(options.InputFile);
    if (!script.errors.empty()) {
      // All errors of the script are logged at once, not just the first.
      for (const std::string& error : script.errors) engine::LogError("{}", error);
      engine::LogError("The input file '{}' has errors; the run does not start.", options.InputFile.string());
      return kExitStartFailed;
    }
    input = std::make_unique<engine::InputScriptPlayer>(std::move(script.events));
  }

  auto& environment = framework::AppEnvironment::Current();
  environment.AssetRoot = options.AssetRoot;
  environment.PersistentDataPath = options.PersistentDataPath;
  environment.DeviceLanguage = options.DeviceLanguage;
  environment.LuaMemoryLimitBytes = options.LuaMemoryLimitBytes;
  environment.LuaWatchdogSeconds = options.LuaWatchdogSeconds;
  // A fatal error or exit request left by an earlier run in this process would end the new run at
  // its first quit check.
  framework::AppEnvironment::ClearFatalError();
  framework::AppEnvironment::ClearRequestedExit();
  Brackenly::GameEntry::ResetForTests();

  // The platform: where data lives, the desktop SDK behind the activity
  // interface, and no real program launches from a headless run.
  auto& platform = engine::Platform();
  platform.SetPersistentDataPath(options.PersistentDataPath);
  platform.SetLauncher(std::make_unique<engine::RecordingLauncher>());
  try {
    engine::DesktopSdkOptions sdkOptions;
    sdkOptions.persistentDataPath = options.PersistentDataPath;
    sdkOptions.configPath = options.SdkConfigPath;
    // In place before the scene is loaded, so components find the activity when they wake.
    platform.SetActivity(std::make_shared<engine::DesktopSdk>(platform.Messages(), sdkOptions));
  } catch (const std::exception& e) {
    engine::LogError("Failed to start the desktop SDK: {}", e.what());
    return kExitStartFailed;
  }

  int status = kExitOk;
  // The counter is never reset here, so the run's share is a difference: 5 before and 8 after
  // means 3 script errors.
  const std::int64_t scriptErrorsBefore = lua::CallbackErrorCount();
  {
    auto world = std::make_unique<engine::World>();
    // Types must be registered before the boot scene is parsed, since the parser gets this world's
    // registry to look them up.
    Brackenly::RegisterGameTypes(world->Types());
    if (options.RegisterExtraTypes) options.RegisterExtraTypes(world->Types());
    try {
      // Used for loading only and gone before the first frame. bootSource refers to bootResources
      // and is declared after it, so it is destroyed first.
      framework::ResourceManager bootResources(options.AssetRoot);
      BootAssetSource bootSource(bootResources);
      auto boot = LoadBootScene(bootResources, bootSource, world->TypesPtr());
      if (!boot) {
        engine::LogError("The boot scene '{}' is not a template.", kBootSceneAssetName);
        return kExitStartFailed;
      }
      engine::LoadScene(*boot, *world);
    } catch (const std::exception& e) {
      engine::LogError("Failed to load the boot scene: {}", e.what());
      return kExitStartFailed;
    }

    // Drops requests queued before the first frame, including any left by an earlier run.
    engine::ClearScreenshotRequests();
    RunTarget target(*world, input.get(), options);
    // The watcher and the tests are owned here while the target holds bare pointers to them, so
    // both must live until the loop has returned.
    std::unique_ptr<framework::AssetWatcher> watcher;
    if (options.Watch) watcher = StartWatching(options.AssetRoot);
    target.SetWatcher(watcher.get());
    std::unique_ptr<Brackenly::LuaTestRunner> tests;
    if (options.Tests) {
      // Each result is printed and flushed when the test runner reports it, so the lines already
      // written survive if the run breaks off later.
      tests = std::make_unique<Brackenly::LuaTestRunner>(
          options.Tests->Assets, options.Tests->FrameBudget,
          [](const Brackenly::LuaTestResult& result) { std::cout << Brackenly::TestResultLine(result) << std::endl; });
      target.SetTests(tests.get(), options.Tests->StartupFrames);
    }
    std::unique_ptr<engine::Clock> clock;
    // A fixed frame time takes the deterministic clock, which gives the game the same time steps
    // in every run; otherwise real time is used, at the frame rate the base component asks for.
    if (options.FixedDelta) {
      clock = std::make_unique<engine::DeterministicClock>(*options.FixedDelta);
    } else {
      auto real = std::make_unique<engine::RealClock>();
      // The registry is filled only when the scene starts, but the base
      // component has registered itself as it woke during the load.
      if (auto base = framework::ComponentRegistry::Get<framework::BaseComponent>()) {
        real->SetTargetFrameRate(base->FrameRate());
      }
      clock = std::move(real);
    }
    engine::FrameLoop loop(target, *clock);
    // 0 means no limit; Judge treats it the same way.
    long long frames = loop.Run(options.Frames.value_or(0));
    // Judged while the world still exists, because the reason for a quit is read from the base
    // component.
    Verdict verdict = Judge(target, options, frames);
    if (tests) verdict = JudgeTests(*tests, *options.Tests, options, verdict, target.StartupDone());
    status = verdict.Status;
    // Needs the world, so it comes before the teardown. The picture is attempted after a failed
    // run too, but its own failure sets the status only when the run was fine, so it cannot hide
    // the earlier cause.
    if (!options.ScreenshotPath.empty() && !WriteScreenshot(*world, options) && status == kExitOk) {
      status = kExitScreenshotFailed;
    }
    world.reset();  // every component is torn down while the environment is still set
    // Flushed after the teardown and before the count is read, so errors raised while components
    // are destroyed are included.
    lua::FlushCallbackErrors();
    // Script errors appear in the last line only; they do not change the exit status.
    const std::int64_t scriptErrors = lua::CallbackErrorCount() - scriptErrorsBefore;
    std::string reason = verdict.Reason;
    while (!reason.empty() && reason.back() == '.') reason.pop_back();  // the line ends with its own period
    const std::string errors = scriptErrors > 0 ? fmt::format(" ({} script errors logged)", scriptErrors) : "";
    if (status == kExitOk) {
      engine::LogInfo("Run ended after {} {}: {}{}.", frames, frames == 1 ? "frame" : "frames", reason, errors);
    } else {
      engine::LogError("Run failed after {} {} (exit status {}): {}{}.", frames, frames == 1 ? "frame" : "frames", status,
                       reason, errors);
    }
    if (input) engine::GetInputSystem().ReleaseAll();  // no key or finger stays down for a later run
  }
  // Reached after the block has ended, so the world, the tests and the watcher are gone before the
  // activity is released and audio is shut down.
  Brackenly::GameEntry::ResetForTests();
  platform.SetActivity(nullptr);
  engine::audio_backend::Shutdown();
  return status;
}

}  // namespace runner
