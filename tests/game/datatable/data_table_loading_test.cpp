// Loading and destroying tables by data-table name on the data-table
// component, with real row classes and files in a temp asset root.
#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "framework/components/data_table_component.h"
#include "framework/components/event_component.h"
#include "framework/components/resource_component.h"
#include "framework/core/app_environment.h"
#include "framework/datatable/data_table_events.h"
#include "framework/registry/component_registry.h"
#include "game/datatable/data_table_extension.h"
#include "game/datatable/rows_presentation.h"
#include "game/datatable/rows_role.h"
#include "game/datatable/table_codec.h"
#include "tests/framework/support/test_support.h"
#include "tests/game/datatable/test_rows.h"

namespace Brackenly {
namespace {

// Builds a world with one root object that carries the event, resource and data-table components,
// and records each load result as a line of text. Comparing m_Events as a whole therefore checks
// which loads finished, how they ended and in what order.
class DataTableLoadingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Asset names are relative, so pointing the root at the temp folder makes them resolve to the
    // files that Write creates.
    framework::AppEnvironment::Current().AssetRoot = m_Root.Path();
    // The registry is static and outlives a test, so it is cleared before components are added and
    // again in TearDown; otherwise one test could see components of the last.
    framework::ComponentRegistry::ResetForTests();
    engine::SceneObject* root = m_World.CreateObject("Root");
    auto* events = root->AddComponent<framework::EventComponent>();
    root->AddComponent<framework::ResourceComponent>();
    m_DataTables = root->AddComponent<framework::DataTableComponent>();
    events->Subscribe(framework::LoadDataTableSuccessEventArgs::EventId,
                      [this](const void*, const framework::GameEventArgs& e) {
                        const auto& s = static_cast<const framework::LoadDataTableSuccessEventArgs&>(e);
                        // The cast throws unless the user data is exactly a std::string, which is
                        // why the tests pass std::string("a") and not a bare literal.
                        m_Events.push_back("ok " + s.DataTableAssetName + " " + std::any_cast<std::string>(s.UserData));
                      });
    events->Subscribe(framework::LoadDataTableFailureEventArgs::EventId,
                      [this](const void*, const framework::GameEventArgs& e) {
                        const auto& f = static_cast<const framework::LoadDataTableFailureEventArgs&>(e);
                        m_Events.push_back("failed " + f.DataTableAssetName);
                        // Kept apart from m_Events, so a test can compare the event list exactly
                        // and search the longer message for fragments. Only the latest failure is
                        // held.
                        m_LastError = f.ErrorMessage;
                      });
  }
  void TearDown() override { framework::ComponentRegistry::ResetForTests(); }

  void Write(const std::string& assetName, const std::string& bytes) {
    framework::test::WriteFile(m_Root.Path() / assetName, bytes);
  }
  // Reads deliver their events while the world steps, so tests call this between starting a load
  // and checking m_Events.
  void Frames() {
    m_World.Step(0.02);
    m_World.Step(0.02);
  }

  // Builds one sound line, newline included, so that rows can be joined with a plain +. Counting
  // from 0, the id is cell 1 and the priority is cell 6, the number the malformed-row test looks
  // for in the error text.
  static std::string SoundRow(const char* id, const char* name, const char* priority = "0") {
    return testing::TabRow({"", id, "note", "Effects", name, "0.5", priority, "False", "1", "0", "100"}) + "\n";
  }

  framework::test::TempDir m_Root;
  engine::World m_World;
  // Set in SetUp; the object belongs to the root in m_World.
  framework::DataTableComponent* m_DataTables = nullptr;
  std::vector<std::string> m_Events;
  std::string m_LastError;
};

TEST_F(DataTableLoadingTest, LoadsUnnamedAndStoryTablesByNameInTextAndBinaryForm) {
  Write("Sound.txt", SoundRow("1", "Coin") + SoundRow("2", "Rain"));
  // The binary form of the same rows, written by the table codec.
  framework::DataTable scratch(DRRoleOccupation::StaticSchema().RowType, std::nullopt);
  // The scratch table is filled from text first, because the codec writes out a table that is
  // already parsed. Each cell holds a number except cell 4, which becomes a list so that the
  // binary form carries one too.
  ASSERT_TRUE(scratch.ParseData("x.txt", testing::Join([] {
                                  auto cells = testing::NumberedCells(DRRoleOccupation::StaticSchema().MinCellCount);
                                  cells[4] = "1,2";  // Profession
                                  return cells;
                                }()))
                  .Ok);
  // The .bytes ending is what makes the loader read this file as binary.
  Write("Story1/RoleOccupation_Story1.bytes", WriteBinaryTable(scratch));

  // Without an underscore the whole name picks the row class and the table has no name of its own.
  // In the next call the part after the underscore becomes the table name, Story1.
  DataTableExtension::LoadDataTable(*m_DataTables, "Sound", "Sound.txt", std::string("a"));
  DataTableExtension::LoadDataTable(*m_DataTables, "RoleOccupation_Story1", "Story1/RoleOccupation_Story1.bytes",
                                    std::string("b"));
  // Checked before any step: the tables are created by the call itself, and their rows arrive
  // later.
  ASSERT_TRUE(m_DataTables->HasDataTable<DRSound>());
  ASSERT_TRUE(m_DataTables->HasDataTable<DRRoleOccupation>("Story1"));
  Frames();
  EXPECT_EQ(m_Events, (std::vector<std::string>{"ok Sound.txt a", "ok Story1/RoleOccupation_Story1.bytes b"}));
  auto sound = m_DataTables->GetDataTable<DRSound>()->GetDataRow<DRSound>(2);
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(sound->AssetName, "Rain");
  auto occupation = m_DataTables->GetDataTable<DRRoleOccupation>("Story1")->GetDataRow<DRRoleOccupation>(1);
  ASSERT_NE(occupation, nullptr);
  EXPECT_EQ(occupation->Profession, (IntList{{1, 2}}));
}

TEST_F(DataTableLoadingTest, IgnoredNamesCreateNothingAndReportNothing) {
  // In turn: an empty name, one with two underscores, and two whose row class does not exist.
  // Loading skips them without throwing, and destroying returns false.
  for (const char* name : {"", "RoleOccupation_My_Story", "NoSuchRow", "NoSuchRow_Story1"}) {
    DataTableExtension::LoadDataTable(*m_DataTables, name, "Sound.txt", std::string("x"));
    EXPECT_FALSE(DataTableExtension::DestroyDataTable(*m_DataTables, name, "Sound.txt")) << name;
  }
  // Stepping gives a read that was queued by mistake the chance to report itself before the
  // checks.
  Frames();
  EXPECT_EQ(m_DataTables->Count(), 0);
  EXPECT_TRUE(m_Events.empty());
}

TEST_F(DataTableLoadingTest, ReadsRunAtPriority100) {
  Write("Early.txt", SoundRow("1", "Early"));
  Write("Sound.txt", SoundRow("1", "Coin"));
  framework::DataTable& early = m_DataTables->CreateDataTable<DRSound>("Early");
  // This read is queued first at priority 99, yet the load by name finishes first. So a higher
  // number goes first, and loads by name rank above 99. The two tables share a row class and stay
  // distinct through the name "Early".
  m_DataTables->ReadData(early, "Early.txt", 99, std::string("early"));
  DataTableExtension::LoadDataTable(*m_DataTables, "Sound", "Sound.txt", std::string("named"));
  Frames();
  EXPECT_EQ(m_Events, (std::vector<std::string>{"ok Sound.txt named", "ok Early.txt early"}));
}

TEST_F(DataTableLoadingTest, MalformedTableFailsNamingAssetRowAndColumnAndKeepsEarlierRows) {
  Write("Sound.txt", SoundRow("1", "Coin") + "# comment\n" + SoundRow("2", "Rain", "loud") + SoundRow("3", "Wind"));
  DataTableExtension::LoadDataTable(*m_DataTables, "Sound", "Sound.txt", std::string("x"));
  Frames();
  EXPECT_EQ(m_Events, (std::vector<std::string>{"failed Sound.txt"}));
  // The load error has to lead back to the exact cell, so each part of the location is searched
  // for separately.
  for (const char* fragment : {"data asset name 'Sound.txt'", "line 3", "cell 6", "column 'Priority'", "type int",
                               "Invalid int 'loud'"})
    EXPECT_NE(m_LastError.find(fragment), std::string::npos) << m_LastError << "\nmissing: " << fragment;
  const framework::DataTable* table = m_DataTables->GetDataTable<DRSound>();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->Count(), 1u);
  EXPECT_TRUE(table->HasDataRow(1));
}

TEST_F(DataTableLoadingTest, DestroyByNameRemovesOnlyThatTable) {
  // Three tables of one row class that differ only in name, the last one unnamed, to show that the
  // name takes part in the lookup.
  m_DataTables->CreateDataTable<DRRoleOccupation>("Story1");
  m_DataTables->CreateDataTable<DRRoleOccupation>("Story2");
  m_DataTables->CreateDataTable<DRRoleOccupation>();
  EXPECT_TRUE(DataTableExtension::DestroyDataTable(*m_DataTables, "RoleOccupation_Story1", "unused"));
  // The table is already gone, so a second call returns false and does not throw.
  EXPECT_FALSE(DataTableExtension::DestroyDataTable(*m_DataTables, "RoleOccupation_Story1", "unused"));
  EXPECT_TRUE(m_DataTables->HasDataTable<DRRoleOccupation>("Story2"));
  EXPECT_TRUE(m_DataTables->HasDataTable<DRRoleOccupation>());
  // Story2 still exists, so the load throws from the call itself, without a world step, and does
  // not replace the table.
  EXPECT_THROW(DataTableExtension::LoadDataTable(*m_DataTables, "RoleOccupation_Story2", "x.bytes"),
               framework::FrameworkException);
}

}  // namespace
}  // namespace Brackenly
