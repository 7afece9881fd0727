// Fixture of the SDK bridge tests: a boot scene whose "Customs" object
// carries the bridge, a Lua environment with the bridge's binding, the
// process's platform services with an activity, and frames run as the runner
// runs them (platform messages first, then the world).
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/platform/desktop_sdk.h"
#include "engine/platform/platform_services.h"
#include "engine/platform/sdk_methods.h"
#include "engine/scene/world.h"
#include "engine/template/memory_asset_source.h"
#include "engine/template/template_asset.h"
#include "framework/core/app_environment.h"
#include "framework/registry/component_registry.h"
#include "game/entry/game_entry.h"
#include "game/host/game_types.h"
#include "game/sdk/sdk_bridge.h"
#include "game/sdk/wrap_sdk_bridge.h"
#include "lua/binding/binding.h"
#include "tests/framework/support/test_support.h"

namespace Brackenly::test {

// An activity that answers what the test sets and records every call. It
// checks each call against the real activity's method table first, so a
// bridge calling a wrong name or argument list fails as on the phone.
class ScriptedActivity : public engine::ActivityBridge {
 public:
  struct Call {
    std::string method;
    std::vector<engine::PlatformArg> args;
    engine::ReturnKind expected;
  };

  engine::PlatformResult CallMethod(std::string_view method, std::span<const engine::PlatformArg> args,
                                    engine::ReturnKind expected) override {
    calls.push_back({std::string(method), {args.begin(), args.end()}, expected});
    if (auto it = failures.find(std::string(method)); it != failures.end()) throw engine::PlatformException(it->second);
    engine::CheckSdkCall(method, args, expected);
    return answer;
  }

  std::vector<Call> calls;
  std::map<std::string, std::string> failures;  // method -> message thrown
  engine::PlatformResult answer;                // what every call returns
};

inline constexpr const char* kBootScene = R"({
  "name": "Framework",
  "components": [ { "type": "GameEntry" } ],
  "children": [ { "name": "Customs", "components": [ { "type": "SDKBridge" } ] } ] })";

class SdkBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    framework::AppEnvironment::ClearFatalError();
    framework::ComponentRegistry::ResetForTests();
    GameEntry::ResetForTests();
    engine::Platform().Messages().DeliverPending();  // nothing left over from another test
    RegisterGameTypes(m_World.Types());
    RegisterSDKBridgeLua(m_Env.State());
  }
  void TearDown() override {
    m_Env.Dispose();
    m_World.DestroyImmediate(m_World.FindRoot("Framework"));
    engine::Platform().SetActivity(nullptr);
    GameEntry::ResetForTests();
  }

  // Loads `scene`, runs its first frame and hands GameEntry.SdkBridge to Lua
  // as the global `bridge`.
  SDKBridge& Boot(const char* scene = kBootScene) {
    auto boot = engine::TemplateAsset::Parse("Boot.scene", scene, m_World.TypesPtr(), &m_Assets);
    engine::LoadScene(*boot, m_World);
    Frame();
    SDKBridge* bridge = GameEntry::SdkBridge();
    if (!bridge) throw std::runtime_error("GameEntry.SdkBridge was not filled");
    m_Env.Global().Set("bridge", bridge);
    return *bridge;
  }

  // A fresh desktop SDK reading `config` from a JSON file, as --sdk-config does.
  engine::DesktopSdk& UseDesktopSdk(const std::string& config = "{}") {
    const auto path = m_Root.Path() / "sdk.json";
    framework::test::WriteFile(path, config);
    engine::DesktopSdkOptions options;
    options.persistentDataPath = m_Root.Path() / "persistent";
    options.configPath = path;
    auto sdk = std::make_shared<engine::DesktopSdk>(engine::Platform().Messages(), options);
    engine::Platform().SetActivity(sdk);
    m_Activities.push_back(sdk);
    return *sdk;
  }
  ScriptedActivity& UseScriptedActivity() {
    auto activity = std::make_shared<ScriptedActivity>();
    engine::Platform().SetActivity(activity);
    m_Activities.push_back(activity);
    return *activity;
  }

  // Inits the bridge from Lua with a callback that appends to `results`.
  void InitRecording() {
    Run("results = {}; bridge:Init(function(text) results[#results + 1] = text end)");
  }

  // One frame as the runner runs it.
  void Frame() {
    engine::Platform().Messages().DeliverPending();
    m_World.Step(0.02);
  }
  // Runs a frame and returns the texts the Lua callback received in it.
  std::vector<std::string> FrameResults() {
    Run("results = {}");
    Frame();
    return *m_Env.Global().Get<std::vector<std::string>>("results");
  }

  void Run(const std::string& code) { m_Env.DoString(code, "sdk_test"); }
  // The error `code` raises in Lua (through pcall), or "<no error>".
  std::string LuaError(const std::string& code) {
    Run("local ok, err = pcall(function() " + code + " end)\nerror_text = ok and '<no error>' or tostring(err)");
    return *m_Env.Global().Get<std::string>("error_text");
  }

  framework::test::TempDir m_Root;
  engine::World m_World;
  engine::MemoryAssetSource m_Assets{m_World.TypesPtr()};
  lua::LuaEnv m_Env;
  // Replaced activities stay allocated until the test ends, so a new one
  // never takes an old one's address.
  std::vector<std::shared_ptr<engine::ActivityBridge>> m_Activities;
};

}  // namespace Brackenly::test
