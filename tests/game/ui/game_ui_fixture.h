// A booted game world over a temp copy of the demo's assets: the framework
// managers, the UI component with the game's helpers (groups Default at
// depth 2 and Item at depth 1), a DRUIForm table and the built-in data.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/scene/world.h"
#include "engine/template/asset_source.h"
#include "engine/template/template_asset.h"
#include "engine/ui/text/font_asset.h"
#include "framework/components/data_table_component.h"
#include "framework/components/resource_component.h"
#include "framework/core/app_environment.h"
#include "framework/registry/component_registry.h"
#include "game/datatable/rows_presentation.h"
#include "game/datatable/schema_data_row.h"
#include "game/entry/builtin_data_component.h"
#include "game/entry/game_entry.h"
#include "game/host/game_types.h"
#include "game/ui/ugui_form.h"
#include "game/ui/ui_extension.h"
#include "tests/framework/support/test_support.h"

namespace Brackenly::UI::test {

// A form logic as a Lua form would be: item or not by its template.
class TestForm final : public UGuiForm {
 public:
  // The same text that TypeInfo() registers, which is how a template names this component.
  const char* TypeName() const override { return "TestForm"; }
  static engine::ComponentTypeInfo TypeInfo() {
    return engine::DescribeComponent<TestForm>("TestForm", {engine::Field("mIsItem", &TestForm::mIsItem)}, "UGuiForm");
  }
  // The framework's own flag is ignored and the template's mIsItem decides, so that field must be
  // set before OnInit runs.
  void OnInit(const std::any& userData, bool) override { UGuiForm::OnInit(userData, mIsItem); }
  bool mIsItem = false;
};

// Boot-scene asset fields read from the temp root.
class RootSource final : public engine::AssetSource {
 public:
  explicit RootSource(framework::ResourceManager& resources) : m_Resources(resources) {}
  std::shared_ptr<engine::Asset> LoadAssetNow(std::string_view name) override {
    return m_Resources.LoadAssetNow(std::string(name));
  }

 private:
  // Not owned: the manager must outlive this source, which the member order in GameUIFixture
  // ensures.
  framework::ResourceManager& m_Resources;
};

// Group names and depths are matched by position. The asset fields hold paths below the temp root,
// where Dict.xml is the copy made by the fixture's constructor.
inline constexpr const char* kScene = R"({ "name": "Game",
  "components": [ { "type": "GameEntry" }, { "type": "BaseComponent" }, { "type": "EventComponent" },
    { "type": "ResourceComponent" }, { "type": "DataTableComponent" },
    { "type": "LocalizationComponent", "localizationHelperTypeName": "XmlLocalizationHelper" },
    { "type": "UIComponent", "uiGroupNames": ["Default", "Item"], "uiGroupDepths": [2, 1] } ],
  "children": [ { "name": "Customs", "components": [ { "type": "BuiltinDataComponent",
      "m_DefaultDictionaryTextAsset": "Dict.xml",
      "m_UpdateResourceFormTemplate": "Assets/GameMain/Templates/UI/UIPanel/UpdateResourceForm.template",
      "m_DialogFormTemplate": "Assets/GameMain/Templates/UI/UIPanel/DialogForm.template" } ] } ] })";

// Set up in two stages: the constructor prepares files, types and static state, and Boot() loads
// the scene. A test can therefore write its own templates or change the form rows in between, and
// must call Boot() itself.
class GameUIFixture : public ::testing::Test {
 protected:
  GameUIFixture() : m_BootResources(m_Root.Path()), m_Source(m_BootResources) {
    // These statics outlive a test, so they are reset here as well as in the destructor. If this
    // constructor throws, its destructor does not run, and the next fixture's resets cover that.
    framework::ComponentRegistry::ResetForTests();
    framework::AppEnvironment::ClearFatalError();
    GameEntry::ResetForTests();
    UGuiForm::ResetMainRichTextAssetsForTests();
    const char* source = std::getenv("BRK_SOURCE_DIR");
    if (source == nullptr) throw std::runtime_error("BRK_SOURCE_DIR is not set");
    std::filesystem::copy(std::filesystem::path(source) / "demo/assets", m_Root.Path(),
                          std::filesystem::copy_options::recursive);
    std::filesystem::copy(std::filesystem::path(source) / "demo/builtin/DefaultDictionary.xml", m_Root.Path() / "Dict.xml");
    auto& environment = framework::AppEnvironment::Current();
    environment.AssetRoot = m_Root.Path();
    environment.DeviceLanguage = "English";
    // Types are registered before Boot() loads a scene that refers to them by name.
    RegisterGameTypes(m_World.Types());
    m_World.Types().Register(TestForm::TypeInfo());
    framework::RegisterTemplateDecoders(m_BootResources, m_World.TypesPtr(), &m_Source);
  }
  ~GameUIFixture() override {
    // The scene goes first, while the statics reset below are still filled. m_Scene is null if
    // Boot() never got that far or a derived TearDown() has already destroyed the scene.
    if (m_Scene != nullptr) m_World.DestroyImmediate(m_Scene);
    // Uses the form without a UI component, since that component went with the scene.
    UIExtension::CloseNativeDialog();
    UGuiForm::ResetMainRichTextAssetsForTests();
    GameEntry::ResetForTests();
    framework::ComponentRegistry::ResetForTests();
  }

  // A failed ASSERT returns only from this function. The calling SetUp() carries on with its next
  // line, and GoogleTest then skips the test body.
  void Boot() {
    Write("Boot.scene", kScene);
    auto scene = std::dynamic_pointer_cast<engine::TemplateAsset>(m_BootResources.LoadAssetNow("Boot.scene"));
    m_Scene = engine::LoadScene(*scene, m_World);
    m_World.Step(1.0 / 30);  // GameEntry fills its properties
    ASSERT_NE(GameEntry::UI(), nullptr);
    ASSERT_FALSE(framework::AppEnvironment::FatalError().has_value()) << *framework::AppEnvironment::FatalError();
    GameEntry::BuiltinData()->InitDefaultDictionary();
    framework::DataTable& table = GameEntry::DataTable()->CreateDataTable<DRUIForm>();
    ASSERT_TRUE(table.ParseData("UIForm.txt", m_UIFormRows).Ok);
  }
  void Write(const std::string& name, const std::string& text) { framework::test::WriteFile(m_Root.Path() / name, text); }
  void Frames(int n = 2) { m_World.RunFrames(n, 1.0 / 30); }
  // Needs DejaVu Sans installed at this system path. Returns null if the loaded asset is not a
  // FontAsset.
  std::shared_ptr<engine::FontAsset> Font(const std::string& name, float size) {
    Write(name, R"({"file": "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "size": )" + std::to_string(size) + "}");
    return std::dynamic_pointer_cast<engine::FontAsset>(m_BootResources.LoadAssetNow(name));
  }

  // The order matters: the managers are built from the root's path, and members are destroyed in
  // reverse, so the temp directory goes last.
  framework::test::TempDir m_Root;
  engine::World m_World;
  framework::ResourceManager m_BootResources;
  RootSource m_Source;
  engine::SceneObject* m_Scene = nullptr;
  // Columns are tab-separated in the order of the header line. Row 100 allows a single instance,
  // while 101 and 102 allow several. Being a member, the text can be changed before Boot() parses
  // it.
  std::string m_UIFormRows =
      "#\tId\tNote\tAssetName\tUIGroupName\tAllowMultiInstance\tPauseCoveredUIForm\n"
      "\t100\tmain\tMain\tDefault\tFalse\tFalse\n"
      "\t101\trow\tRow\tItem\tTrue\tFalse\n"
      "\t102\tnested\tNested\tDefault\tTrue\tFalse\n";
};

}  // namespace Brackenly::UI::test
