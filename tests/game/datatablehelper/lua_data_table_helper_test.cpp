// The data-table helper driven from Lua: a scene with the framework
// managers and the helper on its own object, its own tables compiled into
// a temp asset root, a real Lua environment with the helper's registration.
#include "game/datatablehelper/lua_data_table_helper.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "framework/components/resource_component.h"
#include "framework/core/app_environment.h"
#include "framework/datatable/data_table_events.h"
#include "framework/registry/component_registry.h"
#include "game/datatable/data_row_registry.h"
#include "game/datatable/table_codec.h"
#include "game/datatablehelper/wrap_lua_data_table_helper.h"
#include "lua/binding/binding.h"
#include "tests/framework/support/test_support.h"

namespace Brackenly {
namespace {

namespace fs = std::filesystem;

// Compiles the test's tables/<folder>/*.txt to <root>/Assets/GameMain/DataTables/<folder>/*.bytes.
void CompileDemoTables(const fs::path& root, const std::string& folder) {
  const char* source = std::getenv("BRK_SOURCE_DIR");
  // Building a path from a null pointer is undefined, so the check comes first. ASSERT returns
  // from this function only, but the fatal failure it records keeps gtest from running the test
  // body after SetUp.
  ASSERT_NE(source, nullptr);
  for (const auto& entry : fs::directory_iterator(fs::path(source) / "tests/game/datatablehelper/tables" / folder)) {
    std::string name = entry.path().stem().string();
    // The row class is found from the part before the first underscore: RoleOccupation_Story1
    // gives RoleOccupation. A name without one is used whole, since find returns npos and substr
    // then takes everything.
    const RowSchema* schema = DataRowRegistry::Find(name.substr(0, name.find('_')));
    ASSERT_NE(schema, nullptr) << name;
    framework::DataTable table(schema->RowType, std::nullopt);
    auto result = table.ParseData(entry.path().filename().string(), framework::test::ReadFile(entry.path()));
    ASSERT_TRUE(result.Ok) << result.ErrorMessage;
    framework::test::WriteFile(root / "Assets/GameMain/DataTables" / folder / (name + ".bytes"), WriteBinaryTable(table));
  }
}

// Builds a small world for each test: framework managers on one object, the helper on a child of
// it, and a Lua environment that knows the helper as a global. Scripts start loads, Frames lets
// them finish, and Drain returns what the callbacks recorded, which tests compare with a string
// from Expected. The component registry is shared between tests, so it is reset on both sides of
// each one.
class LuaDataTableHelperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    framework::AppEnvironment::Current().AssetRoot = m_Root.Path();
    framework::ComponentRegistry::ResetForTests();
    CompileDemoTables(m_Root.Path(), "GameInternal");
    CompileDemoTables(m_Root.Path(), "Story1");
    engine::SceneObject* root = m_World.CreateObject("Framework");
    m_Events = root->AddComponent<framework::EventComponent>();
    root->AddComponent<framework::ResourceComponent>();
    m_DataTables = root->AddComponent<framework::DataTableComponent>();
    m_HelperObject = m_World.CreateObject("LuaDataTableHelper", root->GetTransform());
    m_Helper = m_HelperObject->AddComponent<LuaDataTableHelper>();

    RegisterLuaDataTableHelperLua(m_Env.State());
    m_Env.Global().Set("helper", m_Helper);
    // record returns a callback that adds a line such as "ok 0 1 Sound": kind, table type, id and
    // name. The callbacks look up the global log on each call, so they go on working after drain
    // puts a new table in its place.
    Run(R"(
      log = {}
      function record(kind) return function(t, id, name) log[#log + 1] = kind .. " " .. t .. " " .. id .. " " .. name end end
      function drain() local s = table.concat(log, ";") log = {} return s end
    )");
  }
  void TearDown() override { framework::ComponentRegistry::ResetForTests(); }

  void Run(const std::string& code) { m_Env.DoString(code, "test"); }
  // The callbacks recorded since the last call, joined by ';'.
  std::string Drain() {
    Run("drained = drain()");
    return m_Env.Global().Get<std::string>("drained").value_or("?");
  }
  void Frames() {
    m_World.Step(0.02);
    m_World.Step(0.02);
  }
  static std::string Expected(const char* kind, int id, const std::vector<const RowSchema*>& types,
                              const std::string& suffix) {
    std::string out;
    for (std::size_t v = 0; v < types.size(); ++v) {
      if (v) out += ';';
      // The position in types serves as the type number, so the list must be in enum order: the
      // first global table gives "ok 0 1 Sound", the first story table "ok 0 2
      // RoleOccupation_Story1".
      out += std::string(kind) + " " + std::to_string(v) + " " + std::to_string(id) + " " +
             std::string(types[v]->TableName()) + suffix;
    }
    return out;
  }

  // Members are destroyed in reverse order: the Lua environment goes first, then the world that
  // owns the objects behind the raw pointers, and the temp folder last.
  framework::test::TempDir m_Root;
  engine::World m_World;
  framework::EventComponent* m_Events = nullptr;
  framework::DataTableComponent* m_DataTables = nullptr;
  engine::SceneObject* m_HelperObject = nullptr;
  LuaDataTableHelper* m_Helper = nullptr;
  lua::LuaEnv m_Env;
};

TEST_F(LuaDataTableHelperTest, GlobalTablesLoadAsynchronouslyThenExistingOnesReportAtOnce) {
  Run(R"(
    helper:Initialize()
    helper:LuaSetInit(record("ok"), record("failed"))
    assert(helper:GetAllGameBuffInfo() == nil and helper:GetSoundInfo(1) == nil)
    helper:LoadAllGameDataTable()
  )");
  EXPECT_EQ(Drain(), "");  // nine loads issued, none complete yet
  EXPECT_EQ(m_DataTables->ReadingDataCount(), 9);
  Frames();
  const std::string all = Expected("ok", 1, LuaDataTableHelper::GlobalRowClasses(), "");
  EXPECT_EQ(Drain(), all);
  // Volume is a float, and 0.6 as a float differs slightly from Lua's double 0.6, hence the
  // tolerance. The load at the end finds the tables present, so its reports are already there with
  // no frame run in between.
  Run(R"(
    local sound = helper:GetSoundInfo(2)
    assert(sound.AssetName == "Rain" and sound.Loop == true and math.abs(sound.Volume - 0.6) < 1e-6)
    assert(helper:GetSoundInfo(99) == nil)
    local buffs = helper:GetAllGameBuffInfo()
    assert(#buffs == 1 and buffs[1].Id == 1)
    local buff = helper:GetGameBuffInfo(1)
    assert(buff.Parameter_Count == 1 and buff:GetParameter_(1) == 10 and buff:GetIsFormatParameter_At(0) == true)
    helper:LoadAllGameDataTable()
  )");
  EXPECT_EQ(Drain(), all);  // synchronous, in order, no loads
  EXPECT_EQ(m_DataTables->ReadingDataCount(), 0);
}

TEST_F(LuaDataTableHelperTest, StoryTablesAreNamedAfterTheirStory) {
  Run(R"(
    helper:Initialize()
    helper:LuaSetInit(record("ok"), record("failed"))
    helper:LoadAllGameStoryDataTable("Story1")
    helper:LoadAllGameStoryDataTable("My_Story")   -- splits into three parts: ignored
  )");
  Frames();
  // My_Story adds nothing to the log: with its extra underscore, a name such as
  // RoleOccupation_My_Story no longer splits into one table and one story.
  EXPECT_EQ(Drain(), Expected("ok", 2, LuaDataTableHelper::StoryRowClasses(), "_Story1"));
  EXPECT_TRUE(m_DataTables->HasDataTable<DRRoleOccupation>("Story1"));
  EXPECT_FALSE(m_DataTables->HasDataTable<DRRoleOccupation>());
  // The list is indexed by position, not by id: its fourth row has Id 5. DestroyGameStoryDataTable
  // takes the story and the bare table name, and the row held from before stays readable after the
  // table is gone.
  Run(R"(
    assert(helper:GetRoleOccupationInfo("Story1", 5) ~= nil)
    assert(helper:GetRoleOccupationInfo("Story2", 5) == nil)
    local base = helper:GetGameRoleRandomEventBase("Story1", 1)
    assert(base:GetCondition_(1) == "Age>=18" and base:GetConditionFactor_At(1) == 21)
    local family = helper:GetAllGameFamilyRandomEventBase("Story1")
    assert(#family == 4 and family[4].Id == 5 and family[1].Condition_Count == 2)
    local held = helper:GetRoleOccupationInfo("Story1", 1)
    helper:DestroyGameStoryDataTable("Story1", "RoleOccupation")
    assert(helper:GetRoleOccupationInfo("Story1", 1) == nil and helper:GetAllRoleOccupationInfo("Story1") == nil)
    assert(helper:GetRoleSchoolAssociationInfo("Story1", 1) ~= nil)
    assert(held.Id == 1 and held.Industry == 13)   -- rows outlive their table
  )");
  EXPECT_FALSE(m_DataTables->HasDataTable<DRRoleOccupation>("Story1"));
  EXPECT_EQ(m_DataTables->Count(), 14);
}

TEST_F(LuaDataTableHelperTest, MissingStoryReportsOneFailurePerTable) {
  framework::test::LogCapture logs;
  Run(R"(
    helper:Initialize()
    helper:LuaSetInit(record("ok"), record("failed"))
    helper:LoadAllGameStoryDataTable("Story9")
  )");
  Frames();
  EXPECT_EQ(Drain(), Expected("failed", 2, LuaDataTableHelper::StoryRowClasses(), "_Story9"));
  EXPECT_TRUE(logs.Contains({"Assets/GameMain/DataTables/Story9/RoleOccupation_Story9.bytes", "NotExist"}));
}

TEST_F(LuaDataTableHelperTest, ALuaErrorInACallbackIsLoggedAndTheOtherReportsGoOn) {
  framework::test::LogCapture logs;
  // calls goes up before the error is raised, so the failing call is counted too and the total is
  // still 9. The failure callback is nil here.
  Run(R"(
    calls = 0
    helper:Initialize()
    helper:LuaSetInit(function(t, id, name)
      calls = calls + 1
      if name == "Entity" then error("boom in " .. name) end
    end, nil)
    helper:LoadAllGameDataTable()
  )");
  Frames();
  EXPECT_EQ(m_Env.Global().Get<int>("calls"), 9);
  EXPECT_TRUE(logs.Contains({"boom in Entity"}));
}

TEST_F(LuaDataTableHelperTest, ARequestForATableStillBeingReadWaitsForThatRead) {
  Run(R"(
    helper:Initialize()
    helper:LuaSetInit(record("ok"), record("failed"))
    helper:LoadAllGameDataTable()
    helper:LoadAllGameDataTable()
  )");
  EXPECT_EQ(Drain(), "");  // nothing is known yet, so nothing is reported yet
  Frames();
  // The order of the 18 reports, two for each of the nine tables, is left open, so the lines are
  // counted by name. The pattern ends in $ so that a name matches only at the end of its line.
  Run(R"(
    local seen = {}
    for _, line in ipairs(log) do seen[line] = (seen[line] or 0) + 1 end
    for _, name in ipairs({"Sound", "Entity", "GameRolePetInfo"}) do
      local n = 0
      for line, count in pairs(seen) do if line:find(" 1 " .. name .. "$") then n = n + count end end
      assert(n == 2, name .. " reported " .. n .. " times")
    end
    assert(#log == 18)
  )");
}

TEST_F(LuaDataTableHelperTest, DestroyAllRemovesTheGlobalTablesOnly) {
  Run(R"(
    helper:Initialize()
    helper:LoadAllGameDataTable()
    helper:LoadAllGameStoryDataTable("Story1")
  )");
  Frames();
  EXPECT_EQ(m_DataTables->Count(), 24);
  Run(R"(
    helper:DestroyAllGameDataTable()
    assert(helper:GetSoundInfo(1) == nil)
    assert(helper:GetGameInvestHouseInfo("Story1", 1) ~= nil)
    helper:DestroyDataTable("Story1", "GameInvestHouseInfo_Story1")
    assert(helper:GetGameInvestHouseInfo("Story1", 1) == nil)
  )");
  // Destroying the nine global tables leaves 15, and removing one story table by its full name,
  // story suffix included, leaves 14.
  EXPECT_EQ(m_DataTables->Count(), 14);
}

TEST_F(LuaDataTableHelperTest, TypeListsAndEnumerationsFollowTheRowClasses) {
  // Lua lists count from 1 and the enums from 0, so global[9] belongs to type 8 and story[15] to
  // type 14.
  Run(R"(
    local global, story = helper.LoadedDataTableScript, helper.LoadedStoryDataTableScript
    assert(#global == 9 and global[1] == Brackenly.DRSound and global[9] == Brackenly.DRGameRolePetInfo)
    assert(#story == 15 and story[1] == Brackenly.DRRoleOccupation and story[15] == Brackenly.DRGameInvestBusinessServantInfo)
    assert(Brackenly.LoadedDataTableType.Sound == 0 and Brackenly.LoadedDataTableType.GameRolePetInfo == 8)
    assert(Brackenly.LoadedStoryDataTableType.GameInvestBusinessServantInfo == 14)
    assert(Brackenly.LuaDataTableHelper.GameDataTablesPath == "GameInternal")
  )");
  EXPECT_EQ(static_cast<int>(LoadedStoryDataTableType::GameInvestHouseInfo), 11);
  // The enum value doubles as an index into the class list, so adding or moving a table means
  // changing both in the same way.
  EXPECT_EQ(LuaDataTableHelper::StoryRowClasses()[11]->TableName(), "GameInvestHouseInfo");
}

TEST_F(LuaDataTableHelperTest, ShutdownUnsubscribesOnlyWithEventsQueuedButDestroyAlways) {
  const int success = framework::LoadDataTableSuccessEventArgs::EventId;
  m_Helper->Initialize();
  EXPECT_EQ(m_Events->Count(success), 1);
  m_Helper->Shutdown();  // nothing queued: the handlers stay
  EXPECT_EQ(m_Events->Count(success), 1);
  m_Events->Fire(nullptr, framework::LoadDataTableSuccessEventArgs::Create("x", 0, {}));
  m_Helper->Shutdown();  // one event waits: now they go
  EXPECT_EQ(m_Events->Count(success), 0);

  m_Helper->Initialize();
  EXPECT_EQ(m_Events->Count(success), 1);
  // Destroying the object removes the handlers as well, so these events can no longer reach a
  // helper that is gone; the Lua global is still set but tests as not valid.
  m_World.DestroyImmediate(m_HelperObject);
  EXPECT_EQ(m_Events->Count(success), 0);
  EXPECT_EQ(m_Events->Count(framework::LoadDataTableFailureEventArgs::EventId), 0);
  Run("assert(not Engine.IsValid(helper))");
}

TEST_F(LuaDataTableHelperTest, WithoutManagersNothingLoadsAndLookupsAreNil) {
  // The reset comes after SetUp has added the managers: they stay alive in the world, so
  // m_DataTables can still be asked, but the helper no longer finds them. It then reports neither
  // success nor failure.
  framework::ComponentRegistry::ResetForTests();
  Run(R"(
    helper:Initialize()
    helper:LuaSetInit(record("ok"), record("failed"))
    helper:LoadAllGameDataTable()
    assert(helper:GetSoundInfo(1) == nil and helper:GetAllRoleOccupationInfo("Story1") == nil)
  )");
  Frames();
  EXPECT_EQ(Drain(), "");
  EXPECT_EQ(m_DataTables->Count(), 0);
}

}  // namespace
}  // namespace Brackenly
