// The scene helper driven from Lua over the real scene, resource, event and
// data-table components: DRScene ids become scene loads whose outcomes come
// back to the scripts as the id.
#include "game/scenehelper/lua_scene_helper.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <any>
#include <string>

#include "framework/scene/scene_events.h"
#include "game/datatable/rows_presentation.h"
#include "tests/game/playerprefs/prefs_fixture.h"

namespace Brackenly::test {
namespace {

// A fragment of a component list, without brackets, so a test can pass another set of managers in
// its place.
constexpr const char* kSceneManagers =
    R"({ "type": "DataTableComponent" }, { "type": "SceneComponent" })";

constexpr const char* kMainScene = "Assets/GameMain/Scenes/DemoMain.scene";

// Scripts write every callback into a Lua table as text, and the C++ side compares that text, so
// kind, number type, id and order are checked together.
class LuaSceneHelperTest : public ScriptServicesTest {
 protected:
  // Scene rows 1 (DemoMain, whose asset exists) and 2 (Missing, no asset).
  void SetUpScenes(const std::string& managers = kSceneManagers) {
    // Only DemoMain gets a file. Row 2 points to an asset that does not exist, which gives the
    // tests a load that fails.
    framework::test::WriteFile(AssetRoot() / kMainScene, R"({ "name": "DemoMain", "children": [ { "name": "Floor" } ] })");
    BootServices(managers);
    if (framework::DataTableComponent* tables = GameEntry::DataTable()) {
      framework::DataTable& scenes = tables->CreateDataTable<DRScene>();
      // Columns are separated by tabs and data rows start with an empty one, so the id 1 is the
      // second field of its row.
      const auto result = scenes.ParseData("Scene.txt", "#\tId\tNote\tAssetName\tBackgroundMusicId\n"
                                                        "\t1\tmain\tDemoMain\t1\n\t2\tgone\tMissing\t2\n");
      ASSERT_TRUE(result.Ok) << result.ErrorMessage;
    }
    // math.type separates integers from floats: an id of 1 is logged as "loaded integer 1", while
    // 1.0 would give "loaded float 1.0". These globals persist between Run calls.
    Run(R"(
      log = {}
      function record(kind) return function(id) log[#log + 1] = kind .. " " .. math.type(id) .. " " .. id end end
      function drain() local s = table.concat(log, ";") log = {} return s end
    )");
  }
  void StartAndRecord() {
    Run(R"(
      Brackenly.GameEntry.LuaMgr:StartLuaSceneHelper()
      scenes:LuaSetInit(record("loaded"), record("loadFailed"), record("unloaded"), record("unloadFailed"))
    )");
  }
  // Also empties the log, so the next call returns only what happened since.
  std::string Drain() { return Eval("drain()"); }
  void Frames(int count = 4) {
    for (int i = 0; i < count; ++i) Step();
  }
  framework::SceneManager& Scenes() { return *GameEntry::Scene()->Manager(); }
  LuaSceneHelper* Helper() { return GameEntry::LuaMgr()->GetLuaSceneHelper(); }
  // Adds up one load event and one unload event: 2 means subscribed once, 4 would mean subscribed
  // twice and 0 not at all.
  int Handlers() {
    return GameEntry::Event()->Count(framework::LoadSceneSuccessEventArgs::EventId) +
           GameEntry::Event()->Count(framework::UnloadSceneFailureEventArgs::EventId);
  }
};

TEST_F(LuaSceneHelperTest, IdsBecomeSceneAssetsOfTheDefaultSceneTable) {
  SetUpScenes();
  EXPECT_EQ(Eval("scenes:GetSceneAssetPath(1)"), kMainScene);
  // The path comes from the row alone; the asset need not exist.
  EXPECT_EQ(Eval("scenes:GetSceneAssetPath(2)"), "Assets/GameMain/Scenes/Missing.scene");
  Run("assert(scenes:GetSceneAssetPath(99) == nil)");
  GameEntry::DataTable()->DestroyDataTable<DRScene>();
  Run("assert(scenes:GetSceneAssetPath(1) == nil, 'no table, no path')");
}

TEST_F(LuaSceneHelperTest, LoadsAndUnloadsReportTheIdToTheScripts) {
  SetUpScenes();
  StartAndRecord();
  Run("scenes:LoadScene(1)");
  // Loading is asynchronous: the call only starts it, and the outcome arrives in later frames.
  EXPECT_TRUE(Scenes().SceneIsLoading(kMainScene));
  Frames();
  EXPECT_EQ(Drain(), "loaded integer 1");
  EXPECT_TRUE(Scenes().SceneIsLoaded(kMainScene));
  ASSERT_NE(World().FindRoot("DemoMain"), nullptr);

  Run("scenes:UnLoadScene(1)");
  Frames();
  EXPECT_EQ(Drain(), "unloaded integer 1");
  EXPECT_FALSE(Scenes().SceneIsLoaded(kMainScene));
  Run("scenes:UnLoadScene(1)");  // not loaded any more: the manager's failure, as the id
  Run("scenes:LoadScene(2)");    // a row whose asset is missing
  Frames();
  EXPECT_EQ(Drain(), "unloadFailed integer 1;loadFailed integer 2");
}

TEST_F(LuaSceneHelperTest, IdsWithoutRowsAskForNothing) {
  SetUpScenes();
  StartAndRecord();
  Run("scenes:LoadScene(99) scenes:UnLoadScene(99) scenes:LoadScene(-1)");
  // Checked before any frame runs, while a wrongly made request would still be pending.
  EXPECT_TRUE(Scenes().GetLoadingSceneAssetNames().empty());
  EXPECT_TRUE(Scenes().GetUnloadingSceneAssetNames().empty());
  Frames();
  EXPECT_EQ(Drain(), "");
}

TEST_F(LuaSceneHelperTest, LoadingTheSameIdTwiceReportsBothRequestsWithTheId) {
  SetUpScenes();
  StartAndRecord();
  Run("scenes:LoadScene(1) scenes:LoadScene(1)");
  Frames();
  // The second request meets a load in flight: the manager refuses it.
  EXPECT_EQ(Drain(), "loadFailed integer 1;loaded integer 1");
  EXPECT_TRUE(Scenes().SceneIsLoaded(kMainScene));
}

TEST_F(LuaSceneHelperTest, LoadsOfOthersAreNotReported) {
  SetUpScenes();
  StartAndRecord();
  // This is the asset of row 1, and it does load, so the helper must not claim a load by its asset
  // name. The next call carries a bare integer 1, which must not pass for an id of the helper's
  // own either.
  Scenes().LoadScene(kMainScene, 0, std::any(std::string("someone else's")));
  Scenes().LoadScene("Assets/GameMain/Scenes/Other.scene", 0, std::any(std::int64_t{1}));
  Scenes().LoadScene("Assets/GameMain/Scenes/Third.scene");  // no user data at all
  Frames();
  EXPECT_TRUE(Scenes().SceneIsLoaded(kMainScene));
  EXPECT_EQ(Drain(), "");
}

TEST_F(LuaSceneHelperTest, ShutdownForgetsTheCallbacksAndUnsubscribes) {
  SetUpScenes();
  StartAndRecord();
  EXPECT_TRUE(Helper()->IsSubscribed());
  EXPECT_EQ(Handlers(), 2);
  Run("scenes:Shutdown()");
  EXPECT_FALSE(Helper()->IsSubscribed());
  EXPECT_EQ(Handlers(), 0);
  // The load itself still goes through without callbacks, which is why scene 1 can be unloaded
  // further down.
  Run("scenes:LoadScene(1)");
  Frames();
  EXPECT_EQ(Drain(), "");

  // Initialised again (directly: the host's start runs once), it reports
  // without doubling; destroying the helper always unsubscribes.
  Run(R"(
    scenes:Initialize() scenes:Initialize()
    scenes:LuaSetInit(record("loaded"), record("loadFailed"), record("unloaded"), record("unloadFailed"))
    scenes:UnLoadScene(1)
  )");
  // Still 2 after two Initialize calls, so the second one adds no handlers.
  EXPECT_EQ(Handlers(), 2);
  Frames();
  EXPECT_EQ(Drain(), "unloaded integer 1");
  // Destroying the object without calling Shutdown must drop the handlers too, or events would
  // reach a dead helper.
  World().DestroyImmediate(Helper()->GetSceneObject());
  EXPECT_EQ(Handlers(), 0);
}

TEST_F(LuaSceneHelperTest, StartLuaSceneHelperRunsOnce) {
  SetUpScenes();
  StartAndRecord();
  // Shutdown drops the subscription first; a start that initialised again would bring it back.
  Run("scenes:Shutdown() Brackenly.GameEntry.LuaMgr:StartLuaSceneHelper()");
  EXPECT_FALSE(Helper()->IsSubscribed()) << "the second start did not initialise again";
}

TEST_F(LuaSceneHelperTest, WithoutASceneManagerLoadsFailClearly) {
  SetUpScenes(R"({ "type": "DataTableComponent" })");
  // Has to exist before StartAndRecord, since the message is logged during the start.
  framework::test::LogCapture log;
  StartAndRecord();
  EXPECT_TRUE(log.Contains({"LuaSceneHelper", "scene component is missing"}));
  // The method is passed as a value, so scenes is given again as its self argument.
  EXPECT_EQ(Eval("errorOf(scenes.LoadScene, scenes, 1)"),
            "LuaSceneHelper.LoadScene of scene 1 failed: there is no scene manager (StartLuaSceneHelper has not run, "
            "found none, or it is gone).");
  // The row is looked up before the manager is needed, so an unknown id stays silent even here.
  EXPECT_EQ(Eval("errorOf(scenes.LoadScene, scenes, 99)"), "no error") << "no row: nothing to ask for";
}

TEST_F(LuaSceneHelperTest, HostShutdownSilencesTheHelper) {
  SetUpScenes();
  StartAndRecord();
  Run("scenes:LoadScene(1)");
  // Shuts down while the load is in flight. The scene still finishes loading, but no handler is
  // left to call into the scripts.
  GameEntry::LuaMgr()->Shutdown();  // shuts every cached helper down
  EXPECT_EQ(Handlers(), 0);
  Frames();
  EXPECT_TRUE(Scenes().SceneIsLoaded(kMainScene));
}

}  // namespace
}  // namespace Brackenly::test
