#include "apps/brackenly/runner.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <system_error>

#include "apps/brackenly/boot_assets.h"
#include "engine/audio/audio_backend.h"
#include "engine/core/log.h"
#include "engine/input/input_script_player.h"
#include "engine/input/input_system.h"
#include "engine/platform/desktop_sdk.h"
#include "engine/platform/platform_services.h"
#include "engine/scene/world.h"
#include "engine/template/template_asset.h"
#include "engine/time/clock.h"
#include "engine/time/frame_loop.h"
#include "framework/components/base_component.h"
#include "framework/components/resource_component.h"
#include "framework/core/app_environment.h"
#include "framework/registry/component_registry.h"
#include "game/entry/game_entry.h"
#include "game/host/game_types.h"
#include "game/procedures/startup_status.h"
#include "lua/binding/callback_errors.h"

namespace runner {
namespace {

// Drives the world and ends the run on a fatal start-up error, on a start-up
// that can never finish, or on the framework's shutdown request.
class RunTarget final : public engine::FrameTarget {
 public:
  RunTarget(engine::World& world, engine::InputScriptPlayer* input, const std::function<void(long long)>& afterFrame)
      : m_World(world), m_Input(input), m_AfterFrame(afterFrame) {}
  void RunFrame(double unscaledDelta, double realtime) override {
    engine::Platform().Messages().DeliverPending();  // native results reach the scene before it updates
    ++m_Frame;
    if (m_Input) m_Input->PlayFrame(m_Frame, m_World.GetTime().UnscaledTime(), m_World);
    m_World.Step(unscaledDelta, realtime);
    if (m_AfterFrame) m_AfterFrame(m_Frame);
  }
  bool QuitRequested() const override {
    if (GameQuit() || framework::AppEnvironment::FatalError()) return true;
    if (!m_StartupDone) {
      if (Brackenly::StartupFinished()) {
        m_StartupDone = true;
      } else if (Brackenly::StartupBlocked()) {
        return true;
      }
    }
    return false;
  }
  // The game (or the world) asked to stop.
  bool GameQuit() const {
    if (m_World.QuitRequested()) return true;
    auto* base = Brackenly::GameEntry::Base();
    return base && base->ShutdownRequest().has_value();
  }

 private:
  engine::World& m_World;
  mutable bool m_StartupDone = false;
  engine::InputScriptPlayer* m_Input;
  const std::function<void(long long)>& m_AfterFrame;
  long long m_Frame = 0;
};

const char* ShutdownName(framework::ShutdownType type) {
  switch (type) {
    case framework::ShutdownType::None:
      return "None";
    case framework::ShutdownType::Restart:
      return "Restart";
    case framework::ShutdownType::Quit:
      return "Quit";
  }
  return "?";
}

// Why the run ended, and its exit status; logged as the run's last line.
struct Verdict {
  int Status = kExitOk;
  std::string Reason;
};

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
    if (const auto& requested = framework::AppEnvironment::RequestedExit()) {
      return {*requested, fmt::format("a script called os.exit({})", *requested)};
    }
    auto* base = Brackenly::GameEntry::Base();
    std::string reason = "the game quit";
    if (base && base->ShutdownRequest()) {
      reason += std::string(" (shutdown type ") + ShutdownName(*base->ShutdownRequest()) + ")";
    }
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

std::shared_ptr<engine::TemplateAsset> LoadBootScene(framework::ResourceManager& resources, BootAssetSource& source,
                                                     const std::shared_ptr<engine::ComponentTypeRegistry>& types) {
  framework::RegisterTemplateDecoders(resources, types, &source);
  if (resources.HasAsset(std::string(kBootSceneAssetName))) {
    engine::LogInfo("Booting the asset root's own boot scene '{}'.", kBootSceneAssetName);
    return std::dynamic_pointer_cast<engine::TemplateAsset>(resources.LoadAssetNow(std::string(kBootSceneAssetName)));
  }
  const std::string_view* builtin = FindBuiltinFile(kBootSceneAssetName);
  return engine::TemplateAsset::Parse(std::string(kBuiltinPrefix) + std::string(kBootSceneAssetName), *builtin, types,
                                      &source);
}

}  // namespace

int RunGame(const RunOptions& options) {
  std::error_code error;
  if (!std::filesystem::is_directory(options.AssetRoot, error)) {
    engine::LogError("Asset root '{}' is not a folder.", options.AssetRoot.string());
    return kExitStartFailed;
  }
  std::filesystem::create_directories(options.PersistentDataPath, error);
  if (error) {
    engine::LogError("Failed to create the persistent data folder '{}': {}.", options.PersistentDataPath.string(),
                     error.message());
    return kExitStartFailed;
  }

  std::unique_ptr<engine::InputScriptPlayer> input;
  if (!options.InputFile.empty()) {
    engine::InputScript script = engine::LoadInputScript(options.InputFile);
    if (!script.errors.empty()) {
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
    platform.SetActivity(std::make_shared<engine::DesktopSdk>(platform.Messages(), sdkOptions));
  } catch (const std::exception& e) {
    engine::LogError("Failed to start the desktop SDK: {}", e.what());
    return kExitStartFailed;
  }

  int status = kExitOk;
  const std::int64_t scriptErrorsBefore = lua::CallbackErrorCount();
  {
    auto world = std::make_unique<engine::World>();
    Brackenly::RegisterGameTypes(world->Types());
    if (options.RegisterExtraTypes) options.RegisterExtraTypes(world->Types());
    try {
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

    RunTarget target(*world, input.get(), options.AfterFrame);
    std::unique_ptr<engine::Clock> clock;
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
    long long frames = loop.Run(options.Frames.value_or(0));
    const Verdict verdict = Judge(target, options, frames);
    status = verdict.Status;
    world.reset();  // every component is torn down while the environment is still set
    lua::FlushCallbackErrors();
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
  Brackenly::GameEntry::ResetForTests();
  platform.SetActivity(nullptr);
  engine::audio_backend::Shutdown();
  return status;
}

}  // namespace runner
