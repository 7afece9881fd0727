/*
 * Builds a small game in a temporary folder for the Lua host tests: a fresh world, a boot scene
 * with the framework's components, and scripts and templates written as real files. A test
 * normally calls Boot, writes its launch script, then calls StartHost and runs Lua code through
 * Run. The environment, component registry and GameEntry are shared by the whole process, so they
 * are set or reset around each test to keep tests independent.
 */
#include "tests/game/luahost/luahost_fixture.h"

#include "engine/template/memory_asset_source.h"
#include "engine/template/template_asset.h"
#include "framework/core/app_environment.h"
#include "framework/registry/component_registry.h"
#include "game/host/game_types.h"

namespace Brackenly::test {

void LuaHostTest::SetUp() {
  m_AssetRoot = m_Root.Path() / "assets";
  std::filesystem::create_directories(m_AssetRoot);
  auto& environment = framework::AppEnvironment::Current();
  environment.AssetRoot = m_AssetRoot;
  environment.PersistentDataPath = m_Root.Path() / "persistent";
  environment.DeviceLanguage = "English";
  framework::AppEnvironment::ClearFatalError();
  framework::ComponentRegistry::ResetForTests();
  GameEntry::ResetForTests();
  m_World = std::make_unique<engine::World>();
  // Has to come before Boot, which parses a scene that names its components by type.
  RegisterGameTypes(m_World->Types());
}

void LuaHostTest::TearDown() {
  m_World.reset();  // the host shuts down while the managers still exist
  GameEntry::ResetForTests();
  framework::ComponentRegistry::ResetForTests();
  framework::AppEnvironment::ClearFatalError();
}

// Changes both the fixture's own path and the environment's. If only one moved, scripts would be
// written to one folder and loaded from another.
void LuaHostTest::UseAssetRoot(const std::filesystem::path& root) {
  m_AssetRoot = root;
  framework::AppEnvironment::Current().AssetRoot = root;
}

void LuaHostTest::Boot(bool editorResourceMode) {
  // The flag is spliced in as a bare JSON true or false.
  const std::string scene = std::string(R"({
    "name": "Root",
    "components": [
      { "type": "GameEntry" },
      { "type": "BaseComponent", "editorResourceMode": )") +
                            (editorResourceMode ? "true" : "false") + R"( },
      { "type": "EventComponent" }, { "type": "ResourceComponent" }, { "type": "SettingComponent" },
      { "type": "NetworkComponent" },
      { "type": "LocalizationComponent", "localizationHelperTypeName": "XmlLocalizationHelper" },
      { "type": "ProcedureComponent" } ],
    "children": [ { "name": "Customs" } ] })";
  engine::MemoryAssetSource assets(m_World->TypesPtr());
  auto boot = engine::TemplateAsset::Parse("Boot.scene", scene, m_World->TypesPtr(), &assets);
  engine::LoadScene(*boot, *m_World);
  Step();
  // A fatal assertion leaves only this function, so the calling test still goes on after a failed
  // boot.
  ASSERT_NE(GameEntry::Resource(), nullptr);
  ASSERT_NE(GameEntry::CustomsObject(), nullptr);
}

void LuaHostTest::WriteScript(const std::string& module, const std::string& text) {
  framework::test::WriteFile(m_AssetRoot / "Assets/GameMain/Lua" / (module + ".lua.bytes"), text);
}

void LuaHostTest::WriteHostTemplate(const std::string& json) {
  framework::test::WriteFile(m_AssetRoot / "Assets/GameMain/Templates/Component/LuaComponent.template", json);
}

LuaComponent* LuaHostTest::CreateHost() {
  // A template the test wrote earlier is kept; the default is used only when there is none.
  if (!std::filesystem::exists(m_AssetRoot / "Assets/GameMain/Templates/Component/LuaComponent.template")) {
    WriteHostTemplate();
  }
  GameEntry::InitCustomsLuaComponents();
  Step();
  return GameEntry::LuaMgr();
}

LuaComponent* LuaHostTest::StartHost() {
  LuaComponent* host = CreateHost();
  // A null host is passed back rather than used, so the test can assert on it.
  if (host) host->StartUpLuaFramework();
  return host;
}

// Needs a host from CreateHost or StartHost, as the manager is used without a null check. A Lua
// error leaves as an exception.
void LuaHostTest::Run(const std::string& code) { GameEntry::LuaMgr()->GetLuaEnv()->DoString(code, "test"); }

}  // namespace Brackenly::test
