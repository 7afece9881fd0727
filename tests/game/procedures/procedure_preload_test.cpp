// The preload: its load keys, waiting for every load and for the Lua host,
// loads of others ignored, failures logged, then the hand-over to Lua.
#include <gmock/gmock.h>

#include "framework/datatable/data_table_events.h"
#include "framework/pool/reference_pool.h"
#include "game/luahost/lua_component.h"
#include "game/procedures/procedure_lua_framework.h"
#include "game/procedures/procedure_preload.h"
#include "game/procedures/startup_status.h"
#include "game/localizationhelper/ui_fonts.h"
#include "tests/game/procedures/procedures_fixture.h"

namespace Brackenly::test {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;

// Copies the demo assets into the test's asset root, removes or adds some, boots, and steps frames
// until the preload has either handed over to Lua or got stuck. Progress is read from the
// preload's map of load keys to done flags, and the result from the Lua global `started`, the log
// and the start-up status. The asset root has to be prepared before `Boot`, because the set of
// keys depends on which assets exist. The hand-over needs both every flag set and a running Lua
// host, and separate tests hold back one of the two.
constexpr const char* kTables = "Assets/GameMain/DataTables/Base/";

// The procedure object outlives its time as the current state, so its flags can still be read
// after the hand-over.
ProcedurePreload& Preload() { return *GameEntry::Procedure()->GetProcedure<ProcedurePreload>(); }

std::vector<std::string> Keys() {
  std::vector<std::string> keys;
  for (const auto& [key, done] : Preload().LoadedFlags()) keys.push_back(key);
  return keys;
}

// Gives nullopt while there is no host or no Lua environment, which keeps "not started" apart from
// a count of 0.
std::optional<int> Started() {
  LuaComponent* host = GameEntry::LuaMgr();
  if (!host || !host->GetLuaEnv()) return std::nullopt;
  return host->GetLuaEnv()->Global().Get<int>("started");
}

using ProcedurePreloadTest = ProceduresTest;

TEST_F(ProcedurePreloadTest, EnglishKeysLoadsAndHandOverToLua) {
  CopyDemoAssets();
  Boot();
  ASSERT_TRUE(StepUntil<ProcedurePreload>(3));
  // An exact set in any order: six tables, the dictionary, the font and the emoji make nine keys,
  // and an extra load would fail the test as much as a missing one.
  EXPECT_THAT(Keys(), ::testing::UnorderedElementsAre(
                          std::string(kTables) + "Music.bytes", std::string(kTables) + "UISound.bytes",
                          std::string(kTables) + "UIForm.bytes", std::string(kTables) + "Model.bytes",
                          std::string(kTables) + "SelectRoleInfo.bytes", std::string(kTables) + "RoleHeadInfo.bytes",
                          "Assets/GameMain/Localization/English/Dictionaries/Default.bytes",
                          "RichTextFontAsset.English/English_SDF_512", "RichTextEmoji.Emoji/TextLabelEmoji"));
  ASSERT_TRUE(StepUntil<ProcedureLua>(10));
  for (const auto& [key, done] : Preload().LoadedFlags()) EXPECT_TRUE(done) << key;
  EXPECT_EQ(Started(), 1);
  // What the preload loaded is in place for the scripts and the UI.
  EXPECT_NE(GameEntry::DataTable()->GetDataTable<DRUIForm>(std::nullopt), nullptr);
  EXPECT_TRUE(GameEntry::Localization()->HasRawString("1001"));
  ASSERT_NE(UiFonts::MainRichTextFont(), nullptr);
  EXPECT_EQ(UiFonts::MainRichTextFont()->GetName(),
            "Assets/GameMain/FontRichText/English/English_SDF_512.asset");
  ASSERT_NE(UiFonts::MainRichTextSprite(), nullptr);
  EXPECT_GE(UiFonts::MainRichTextSprite()->Count(), 1);
  // Further frames in the final state must not run the start function again, which would raise the
  // count.
  Step(5);
  EXPECT_EQ(Started(), 1);  // the final state starts the scripts once
}

TEST_F(ProcedurePreloadTest, OptionalTablesJoinWhenTheirAssetsExist) {
  CopyDemoAssets(/*withOptionalTables=*/true);
  Boot();
  ASSERT_TRUE(StepUntil<ProcedurePreload>(3));
  // The nine keys of the plain run plus two optional tables.
  EXPECT_EQ(Preload().LoadedFlags().size(), 11U);
  EXPECT_TRUE(Preload().LoadedFlags().contains(std::string(kTables) + "Scene.bytes"));
  ASSERT_TRUE(StepUntil<ProcedureLua>(10));
  EXPECT_NE(GameEntry::DataTable()->GetDataTable<DRSystemSound>(std::nullopt), nullptr);
}

TEST_F(ProcedurePreloadTest, UnsupportedEditorLanguageUsesTheSimplifiedChineseFont) {
  CopyDemoAssets();
  Boot({.EditorLanguage = static_cast<int>(framework::Language::PortuguesePortugal), .StoredSettings = ""});
  ASSERT_TRUE(StepUntil<ProcedurePreload>(3));
  // The two fallbacks differ: the font changes to the Chinese one, while the dictionary path keeps
  // the language that was asked for.
  EXPECT_TRUE(Preload().LoadedFlags().contains("RichTextFontAsset.zh-CN/zh-CN_SDF_2048"));
  EXPECT_TRUE(Preload().LoadedFlags().contains(
      "Assets/GameMain/Localization/PortuguesePortugal/Dictionaries/Default.bytes"));
}

TEST_F(ProcedurePreloadTest, WaitsForTheLuaHostAfterEveryLoad) {
  CopyDemoAssets();
  // Without its template the host cannot come up, while all the loads can still finish. That
  // isolates the wait for the host.
  std::filesystem::remove(AssetRoot() / "Assets/GameMain/Templates/Component/LuaComponent.template");
  framework::test::LogCapture log;
  Boot();
  ASSERT_TRUE(StepUntil<ProcedurePreload>(3));
  Step(10);
  EXPECT_TRUE(In<ProcedurePreload>());
  // With every flag set, the loads are ruled out as the reason for still being in the preload.
  for (const auto& [key, done] : Preload().LoadedFlags()) EXPECT_TRUE(done) << key;
  EXPECT_TRUE(log.Contains({"LuaComponent.template"}));
  // Nothing can arrive any more: the start-up is blocked on the host.
  StartupStatus blocked = GetStartupStatus();
  EXPECT_EQ(blocked.Current, StartupStatus::State::Blocked);
  EXPECT_EQ(blocked.Procedure, "ProcedurePreload");
  EXPECT_THAT(blocked.Detail, ::testing::HasSubstr("the Lua host failed"));
  EXPECT_THAT(blocked.Detail, ::testing::HasSubstr("LuaComponent.template"));

  // `copy` without options fails if the target exists; it works here because the file was removed
  // above. BRK_SOURCE_DIR must be set to the source tree.
  std::filesystem::copy(std::filesystem::path(std::getenv("BRK_SOURCE_DIR")) /
                            "demo/assets/Assets/GameMain/Templates/Component/LuaComponent.template",
                        AssetRoot() / "Assets/GameMain/Templates/Component/LuaComponent.template");
  // Starts the host again in the same run. The status leaves Blocked at once, before any frame,
  // because a load is pending again.
  GameEntry::InitCustomsLuaComponents();
  EXPECT_EQ(GetStartupStatus().Current, StartupStatus::State::Running);  // a new try is under way
  EXPECT_THAT(GetStartupStatus().Detail, ::testing::HasSubstr("the Lua host"));
  Step();  // the template arrives, then the preload sees the host in the same frame's update
  EXPECT_TRUE(In<ProcedureLua>());
  EXPECT_EQ(Started(), 1);
  EXPECT_EQ(GetStartupStatus().Current, StartupStatus::State::Finished);
  EXPECT_TRUE(StartupFinished());
}

TEST_F(ProcedurePreloadTest, FailedLoadKeepsWaitingAndNamesTheAsset) {
  CopyDemoAssets();
  // Serves both as the path below the asset root and as the key in the flags, which are the same
  // text for a table.
  const std::string missing = std::string(kTables) + "Model.bytes";
  std::filesystem::remove(AssetRoot() / missing);
  framework::test::LogCapture log;
  Boot();
  ASSERT_TRUE(StepUntil<ProcedurePreload>(3));
  Step(10);
  EXPECT_TRUE(In<ProcedurePreload>());
  // `at` throws for an unknown key, so this also shows that the failed load is still listed and
  // not dropped.
  EXPECT_FALSE(Preload().LoadedFlags().at(missing));
  EXPECT_TRUE(log.Contains({"ProcedurePreload", missing}));
  EXPECT_TRUE(StartupBlocked());
  EXPECT_THAT(GetStartupStatus().Detail, ::testing::HasSubstr("'" + missing + "' failed"));

  // A success of somebody else's load of the same asset does not count.
  GameEntry::Event()->Fire(nullptr, framework::LoadDataTableSuccessEventArgs::Create(missing, 0.0F, std::string("other")));
  Step(2);
  EXPECT_FALSE(Preload().LoadedFlags().at(missing));
  EXPECT_TRUE(In<ProcedurePreload>());
  // Our own user data does.
  GameEntry::Event()->Fire(nullptr, framework::LoadDataTableSuccessEventArgs::Create(missing, 0.0F, &Preload()));
  Step(2);
  EXPECT_TRUE(In<ProcedureLua>());
}

TEST_F(ProcedurePreloadTest, MissingFontAndEmojiAreLogged) {
  CopyDemoAssets();
  // Removing this one folder makes both the font and the emoji fail, and each must be logged under
  // its own name.
  std::filesystem::remove_all(AssetRoot() / "Assets/GameMain/FontRichText");
  framework::test::LogCapture log;
  Boot();
  Step(10);
  EXPECT_TRUE(In<ProcedurePreload>());
  EXPECT_TRUE(log.Contains({"main font", "English_SDF_512.asset"}));
  EXPECT_TRUE(log.Contains({"emoji", "TextLabelEmoji.asset"}));
}

}  // namespace
}  // namespace Brackenly::test
