/*
 * Builds a fresh game world for each test and drives it frame by frame. SetUp makes the temp
 * folders, resets the state that outlives a test and registers the game's component types; a test
 * may then fill the asset root with CopyDemoAssets before Boot publishes both folders through
 * AppEnvironment and loads a scene assembled from BootOptions. Step advances that world with a
 * fixed time step. SettingsFile reads the result back from disk rather than from a live component.
 */
#include "tests/game/procedures/procedures_fixture.h"

#include <cstdlib>

#include "engine/core/quality_settings.h"
#include "engine/template/memory_asset_source.h"
#include "engine/template/template_asset.h"
#include "framework/core/app_environment.h"
#include "framework/registry/component_registry.h"
#include "game/host/game_types.h"
#include "game/sound/sound_extension.h"
#include "game/localizationhelper/ui_fonts.h"

namespace Brackenly::test {
namespace {

// Throws when the variable is unset, because building a path from a null pointer is undefined. The
// returned path owns its own copy of the text.
std::filesystem::path FromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (!value) throw std::runtime_error(std::string(name) + " is not set; run the test through ctest");
  return value;
}

// Takes a single file or a whole folder. The parent is created first because std::filesystem::copy
// does not make missing parent folders, and existing files are replaced, so copying twice works.
void Copy(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::filesystem::create_directories(to.parent_path());
  std::filesystem::copy(from, to, std::filesystem::copy_options::recursive |
                                      std::filesystem::copy_options::overwrite_existing);
}

// The two languages give Dialog.ConfirmButton different values, so a test can tell from the text
// which dictionary was loaded. Key 101 exists in English only.
constexpr const char* kBuiltinDictionary = R"(<Dictionaries>
  <Dictionary Language="English"><String Key="Dialog.ConfirmButton" Value="OK"/><String Key="101" Value="OK"/></Dictionary>
  <Dictionary Language="Japanese"><String Key="Dialog.ConfirmButton" Value="JA"/></Dictionary></Dictionaries>)";

}  // namespace

// The resets come before the world is created, so nothing left by an earlier test in the same
// process reaches it. The types must be registered before Boot, which parses the scene against
// this registry.
void ProceduresTest::SetUp() {
  m_AssetRoot = m_Root.Path() / "assets";
  m_PersistentPath = m_Root.Path() / "persistent";
  std::filesystem::create_directories(m_AssetRoot);
  std::filesystem::create_directories(m_PersistentPath);
  framework::AppEnvironment::ClearFatalError();
  framework::ComponentRegistry::ResetForTests();
  GameEntry::ResetForTests();
  UiFonts::ResetForTests();
  SoundExtension::ResetForTests();
  engine::QualitySettings::SetQualityLevel(5);
  m_World = std::make_unique<engine::World>();
  RegisterGameTypes(m_World->Types());
}

void ProceduresTest::TearDown() {
  // The world goes first, so its components are destroyed while the global state they may refer to
  // is still in place; only then is that state reset.
  m_World.reset();
  GameEntry::ResetForTests();
  framework::ComponentRegistry::ResetForTests();
  framework::AppEnvironment::ClearFatalError();
  UiFonts::ResetForTests();
}

// Compiled tables and dictionaries come from the build tree, while fonts, rich text and templates
// come from the source tree. Both keep their relative paths below the asset root.
void ProceduresTest::CopyDemoAssets(bool withOptionalTables) {
  const std::filesystem::path built = FromEnvironment("BRK_BINARY_DIR") / "demo/assets/Assets/GameMain";
  const std::filesystem::path source = FromEnvironment("BRK_SOURCE_DIR") / "demo/assets/Assets/GameMain";
  const std::filesystem::path target = m_AssetRoot / "Assets/GameMain";
  for (const char* table : {"Music", "UISound", "UIForm", "Model", "SelectRoleInfo", "RoleHeadInfo"}) {
    Copy(built / "DataTables/Base" / (std::string(table) + ".bytes"), target / "DataTables/Base" / (std::string(table) + ".bytes"));
  }
  if (withOptionalTables) {
    for (const char* table : {"Scene", "SystemSound"}) {
      Copy(built / "DataTables/Base" / (std::string(table) + ".bytes"), target / "DataTables/Base" / (std::string(table) + ".bytes"));
    }
  }
  Copy(built / "Localization", target / "Localization");
  Copy(source / "FontRichText", target / "FontRichText");
  Copy(source / "Templates/Component/LuaComponent.template", target / "Templates/Component/LuaComponent.template");
  Copy(source / "Templates/UI", target / "Templates/UI");
  Copy(source / "Fonts", target / "Fonts");
  // Counts its calls instead of setting a flag: the first call turns nil into 1 and a second gives
  // 2, so a double start is visible.
  framework::test::WriteFile(target / "Lua/Base/LuaLaunch.lua.bytes",
                             "function InitLuaFramework() started = (started or 0) + 1 end\n");
}

void ProceduresTest::Boot(const BootOptions& options) {
  auto& environment = framework::AppEnvironment::Current();
  environment.AssetRoot = m_AssetRoot;
  environment.PersistentDataPath = m_PersistentPath;
  environment.DeviceLanguage = options.DeviceLanguage;
  // With no stored text nothing is written, so a file left by an earlier Boot of the same test
  // stays as it is.
  if (!options.StoredSettings.empty()) framework::test::WriteFile(m_PersistentPath / "Settings.json", options.StoredSettings);

  // The options are spliced in unquoted, so they arrive as JSON booleans and numbers: the defaults
  // give "editorResourceMode": true and "editorLanguage": 0.
  const std::string scene = std::string(R"({
    "name": "Root",
    "components": [
      { "type": "GameEntry" },
      { "type": "BaseComponent", "editorResourceMode": )") +
                            (options.EditorResourceMode ? "true" : "false") + R"(, "editorLanguage": )" +
                            std::to_string(options.EditorLanguage) + R"( },
      { "type": "EventComponent" }, { "type": "ResourceComponent", "resourceMode": )" +
                            std::to_string(options.ResourceMode) + R"( }, { "type": "DataTableComponent" },
      { "type": "UIComponent", "uiFormHelperTypeName": "UGuiFormHelper", "uiGroupHelperTypeName": "UGuiGroupHelper",
        "uiGroupNames": ["Default", "Item", "Dialog"], "uiGroupDepths": [0, 1, 2] },
      { "type": "SettingComponent" },
      { "type": "SoundComponent", "soundGroupNames": ["Music", "Sound", "UISound"] },
      { "type": "LocalizationComponent", "localizationHelperTypeName": "CSVLocalizationHelper" },
      { "type": "ProcedureComponent",
        "availableProcedureTypeNames": ["ProcedureLaunch", "ProcedureSplash", "ProcedureCheckVersion",
                                        "ProcedureUpdateResource", "ProcedurePreload", "ProcedureLua"],
        "entranceProcedureTypeName": "ProcedureLaunch" } ],
    "children": [ { "name": "Customs", "components": [
      { "type": "BuiltinDataComponent", "m_DefaultDictionaryTextAsset": "Builtin/DefaultDictionary.xml" } ] } ] })";
  // The built-in dictionary is served from memory, not from the asset root. Its path must match
  // m_DefaultDictionaryTextAsset in the scene text above.
  engine::MemoryAssetSource assets(m_World->TypesPtr());
  assets.AddText("Builtin/DefaultDictionary.xml", kBuiltinDictionary);
  auto boot = engine::TemplateAsset::Parse("Boot.scene", scene, m_World->TypesPtr(), &assets);
  engine::LoadScene(*boot, *m_World);
}

void ProceduresTest::Step(int frames) {
  // Each frame is 0.02 s of game time whatever the real speed, so 50 frames make one second.
  for (int i = 0; i < frames; ++i) m_World->Step(0.02);
}

std::string ProceduresTest::SettingsFile() const {
  return framework::test::ReadFile(m_PersistentPath / "Settings.json");
}

}  // namespace Brackenly::test
