/*
 * Boots a small scene from JSON in a real world and checks what the static GameEntry accessors
 * return afterwards. Boot registers the text assets, parses the scene, loads it and steps the
 * world once; the tests read the accessors only after that step. The accessors are process-wide,
 * so the fixture resets them around each test. Beyond the full start, the tests cover an additive
 * scene, the builtin data, a missing Customs child, absent managers and a destroyed component.
 */
#include "game/entry/game_entry.h"

#include <gtest/gtest.h>

#include "engine/scene/world.h"
#include "engine/template/memory_asset_source.h"
#include "engine/template/template_asset.h"
#include "framework/core/app_environment.h"
#include "game/entry/builtin_data_component.h"
#include "game/host/game_types.h"
#include "tests/framework/support/test_support.h"

namespace Brackenly {
namespace {

// Customs is a direct child of the object that carries GameEntry, which the start sequence
// requires, and it carries the BuiltinDataComponent. The two asset names there must match the
// texts that Boot adds.
constexpr const char* kBootScene = R"({
  "name": "Root",
  "components": [
    { "type": "GameEntry" }, { "type": "BaseComponent" }, { "type": "EventComponent" },
    { "type": "ResourceComponent" }, { "type": "SettingComponent" }, { "type": "ConfigComponent" },
    { "type": "DataNodeComponent" }, { "type": "DebuggerComponent" }, { "type": "FileSystemComponent" },
    { "type": "ObjectPoolComponent" }, { "type": "SceneComponent" },
    { "type": "SoundComponent", "soundGroupNames": ["Music", "Sound", "UISound"] },
    { "type": "LocalizationComponent", "localizationHelperTypeName": "XmlLocalizationHelper" },
    { "type": "ProcedureComponent" } ],
  "children": [ { "name": "Other" },
                { "name": "Customs", "components": [ { "type": "BuiltinDataComponent",
                    "m_BuildInfoTextAsset": "BuildInfo.json", "m_DefaultDictionaryTextAsset": "Dict.xml" } ] } ] })";

// Key 101 has a different value in each language, so the string returned tells which dictionary
// was read.
constexpr const char* kDictionary = R"(<Dictionaries>
  <Dictionary Language="English"><String Key="101" Value="OK"/></Dictionary>
  <Dictionary Language="ChineseSimplified"><String Key="101" Value="ZH"/></Dictionary></Dictionaries>)";

// Fixture with a temporary asset root and a fresh world for each test. The environment, the fatal
// error and the GameEntry state are global, so they are set or cleared before a test and the last
// two cleared again after it.
class GameEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& environment = framework::AppEnvironment::Current();
    environment.AssetRoot = m_Root.Path();
    environment.PersistentDataPath = m_Root.Path() / "persistent";
    environment.DeviceLanguage = "English";
    framework::AppEnvironment::ClearFatalError();
    GameEntry::ResetForTests();
    // The component types must be known to the world before Boot parses a scene that names them.
    RegisterGameTypes(m_World.Types());
  }
  void TearDown() override {
    framework::AppEnvironment::ClearFatalError();
    GameEntry::ResetForTests();
  }

  void Boot(const std::string& json, const std::string& buildInfo = R"({"GameVersion":"2.0","InternalGameVersion":7})") {
    // Added before the parse, because the scene refers to both texts by name and resolves them
    // through m_Assets.
    m_Assets.AddText("BuildInfo.json", buildInfo);
    m_Assets.AddText("Dict.xml", kDictionary);
    auto scene = engine::TemplateAsset::Parse("Boot.scene", json, m_World.TypesPtr(), &m_Assets);
    engine::LoadScene(*scene, m_World);
    m_World.Step(0.02);
  }

  // The order of these members matters: m_Assets is built from the types of m_World, so the world
  // must be declared first, and it is then destroyed after the assets.
  framework::test::TempDir m_Root;
  engine::World m_World;
  engine::MemoryAssetSource m_Assets{m_World.TypesPtr()};
};

TEST_F(GameEntryTest, StartSequenceFillsEveryProperty) {
  Boot(kBootScene);
  EXPECT_FALSE(framework::AppEnvironment::FatalError());
  EXPECT_NE(GameEntry::Base(), nullptr);
  EXPECT_NE(GameEntry::Event(), nullptr);
  EXPECT_NE(GameEntry::Resource(), nullptr);
  EXPECT_NE(GameEntry::Setting(), nullptr);
  EXPECT_NE(GameEntry::Localization(), nullptr);
  EXPECT_NE(GameEntry::Procedure(), nullptr);
  EXPECT_NE(GameEntry::Config(), nullptr);
  EXPECT_NE(GameEntry::DataNode(), nullptr);
  EXPECT_NE(GameEntry::Debugger(), nullptr);
  EXPECT_NE(GameEntry::FileSystem(), nullptr);
  EXPECT_NE(GameEntry::ObjectPool(), nullptr);
  ASSERT_NE(GameEntry::Sound(), nullptr);
  // One group for each of the three names listed in the scene's SoundComponent.
  EXPECT_EQ(GameEntry::Sound()->SoundGroupCount(), 3);
  ASSERT_NE(GameEntry::Scene(), nullptr);
  EXPECT_NE(GameEntry::Scene()->Manager(), nullptr);
  ASSERT_NE(GameEntry::BuiltinData(), nullptr);
  ASSERT_NE(GameEntry::CustomsObject(), nullptr);
  EXPECT_EQ(GameEntry::CustomsObject()->GetName(), "Customs");
  EXPECT_EQ(GameEntry::BuiltinData()->GetSceneObject(), GameEntry::CustomsObject());
}

TEST_F(GameEntryTest, SceneComponentBuildsAndRemovesAdditiveScenes) {
  // Written before the boot, into the temporary directory that serves as AssetRoot, so the scene
  // path resolves to this file.
  framework::test::WriteFile(m_Root.Path() / "Assets/GameMain/Scenes/Town.scene",
                             R"({"name": "Town", "children": [ { "name": "Square" } ]})");
  Boot(kBootScene);
  auto* scenes = GameEntry::Scene()->Manager();
  scenes->LoadScene("Assets/GameMain/Scenes/Town.scene", 10, 42);
  // Loading takes an unspecified number of frames, so this steps until the scene is there but
  // gives up after three; the ASSERT below then reports a load that did not finish.
  for (int i = 0; i < 3 && !scenes->SceneIsLoaded("Assets/GameMain/Scenes/Town.scene"); ++i) m_World.Step(0.02);
  ASSERT_TRUE(scenes->SceneIsLoaded("Assets/GameMain/Scenes/Town.scene"));
  EXPECT_NE(m_World.FindObject("Town/Square"), nullptr);
  scenes->UnloadScene("Assets/GameMain/Scenes/Town.scene", 42);
  for (int i = 0; i < 3; ++i) m_World.Step(0.02);
  EXPECT_FALSE(scenes->SceneIsLoaded("Assets/GameMain/Scenes/Town.scene"));
  // Unloading must also remove the objects the scene had built, not just its loaded state.
  EXPECT_EQ(m_World.FindObject("Town"), nullptr);
}

TEST_F(GameEntryTest, BuiltinDataParsesBuildInfoAndFeedsTheDictionary) {
  Boot(kBootScene);
  auto* data = GameEntry::BuiltinData();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->BuildInfo(), nullptr);  // empty until asked
  data->InitBuildInfo();
  ASSERT_NE(data->BuildInfo(), nullptr);
  EXPECT_EQ(data->BuildInfo()->GameVersion, "2.0");
  EXPECT_EQ(data->BuildInfo()->InternalGameVersion, 7);

  // The language is switched before InitDefaultDictionary, which reads the entries of the current
  // language. With the device's English still in force the result would be "OK".
  GameEntry::Localization()->SetLanguage(framework::Language::ChineseSimplified);
  data->InitDefaultDictionary();
  EXPECT_EQ(GameEntry::Localization()->GetString("101"), "ZH");
}

TEST_F(GameEntryTest, EmptyOrMalformedBuildInfoLeavesRecordEmpty) {
  // Both an empty text and broken JSON must leave the record null without an exception leaving
  // InitBuildInfo.
  for (const char* text : {"", "{ not json"}) {
    engine::World world;
    RegisterGameTypes(world.Types());
    engine::MemoryAssetSource assets(world.TypesPtr());
    assets.AddText("BuildInfo.json", text);
    assets.AddText("Dict.xml", kDictionary);
    // Each pass boots a new world with the same component types, so the registrations of the
    // previous pass have to be cleared first.
    framework::ComponentRegistry::ResetForTests();
    auto scene = engine::TemplateAsset::Parse("Boot.scene", kBootScene, world.TypesPtr(), &assets);
    engine::LoadScene(*scene, world);
    world.Step(0.02);
    ASSERT_NE(GameEntry::BuiltinData(), nullptr);
    GameEntry::BuiltinData()->InitBuildInfo();
    EXPECT_EQ(GameEntry::BuiltinData()->BuildInfo(), nullptr) << text;
  }
}

TEST_F(GameEntryTest, MissingCustomsIsFatalAndFillsNothing) {
  // Customs exists here only as a grandchild, below Other. Base is in the scene too, yet its
  // accessor stays null, because a failed search for Customs leaves the accessors unfilled.
  Boot(R"({"name": "Root", "components": [ { "type": "GameEntry" }, { "type": "BaseComponent" } ],
           "children": [ { "name": "Other", "children": [ { "name": "Customs" } ] } ]})");
  ASSERT_TRUE(framework::AppEnvironment::FatalError());
  EXPECT_NE(framework::AppEnvironment::FatalError()->find("Customs"), std::string::npos);
  EXPECT_EQ(GameEntry::Base(), nullptr);  // only a direct child counts
  EXPECT_EQ(GameEntry::CustomsObject(), nullptr);
}

TEST_F(GameEntryTest, UnregisteredManagerLeavesItsPropertyEmpty) {
  // Unlike a missing Customs, an absent manager is not fatal: its accessor stays null and the
  // others are still filled. BuiltinData is null because this Customs carries no components.
  Boot(R"({"name": "Root", "components": [ { "type": "GameEntry" }, { "type": "EventComponent" } ],
           "children": [ { "name": "Customs" } ]})");
  EXPECT_FALSE(framework::AppEnvironment::FatalError());
  EXPECT_NE(GameEntry::Event(), nullptr);
  EXPECT_EQ(GameEntry::Base(), nullptr);
  EXPECT_EQ(GameEntry::BuiltinData(), nullptr);
}

TEST_F(GameEntryTest, DestroyedComponentReadsAsEmpty) {
  Boot(kBootScene);
  auto* data = GameEntry::BuiltinData();
  ASSERT_NE(data, nullptr);
  // After the step the local pointer must not be used any more; the accessor is asked instead, and
  // it has to notice that the component is gone.
  m_World.Destroy(data);
  m_World.Step(0.02);
  EXPECT_EQ(GameEntry::BuiltinData(), nullptr);
}

}  // namespace
}  // namespace Brackenly
