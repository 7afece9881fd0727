// The data-table manager component in a small scene with the event and
// resource components, reading real files from a temp asset root.
#include "framework/components/data_table_component.h"

#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "framework/components/event_component.h"
#include "framework/components/resource_component.h"
#include "framework/core/app_environment.h"
#include "framework/core/exception.h"
#include "framework/datatable/data_table_events.h"
#include "framework/registry/component_registry.h"
#include "tests/framework/support/test_support.h"

namespace framework {

// A two-column row for the manager's own tests: "<ignored>\t<id>\t<value>".
class PairRow final : public DataRowBase {
 public:
  std::int32_t Id() const override { return m_Id; }
  const std::string& Value() const { return m_Value; }
  // For "\t3\tthree" the tabs are at 0 and 2, so the id is "3" and the value "three". The first
  // cell is skipped, and both members are set only after the checks have passed, so a refused row
  // changes nothing.
  bool ParseDataRow(std::string_view row, const void*) override {
    std::size_t a = row.find('\t');
    // Without a first tab the second search is skipped and b becomes npos too, so the one check
    // below covers both missing tabs.
    std::size_t b = a == std::string_view::npos ? a : row.find('\t', a + 1);
    if (b == std::string_view::npos) throw FrameworkException("Too few cells.");
    std::string id(row.substr(a + 1, b - a - 1));
    // Digits alone are accepted, so a sign or a space is refused as well. The message imitates a
    // column error, which the failure test looks for in the event.
    if (id.empty() || id.find_first_not_of("0123456789") != std::string::npos)
      throw FrameworkException("cell 1 (column 'Id', type int): Invalid int '" + id + "'.");
    m_Id = std::stoi(id);
    // Everything after the second tab belongs to the value, further tabs included.
    m_Value = std::string(row.substr(b + 1));
    return true;
  }
  // The base class has a binary form too. Throwing makes a read that takes the wrong path fail
  // visibly.
  bool ParseDataRow(const std::uint8_t*, std::size_t, std::size_t, const void*) override {
    throw FrameworkException("no binary form");
  }

 private:
  std::int32_t m_Id = 0;
  std::string m_Value;
};

// Pairs the name used in messages with the factory for empty rows. The tests expect this name with
// the table's name appended, as in 'Test.DRPair.Dup'.
const DataRowType kPairRowType{"Test.DRPair", [] { return std::shared_ptr<DataRowBase>(std::make_shared<PairRow>()); }};

// Lets the manager's templates find the row type from the class alone. It stands outside the
// unnamed namespace because a specialization belongs to the namespace of its template.
template <>
struct DataRowTraits<PairRow> {
  static const DataRowType& Type() { return kPairRowType; }
};

namespace {

// What either event reported, copied out so that a test can check it after the frames have run.
struct Outcome {
  bool Success;
  std::string AssetName;
  std::string ErrorMessage;
  std::any UserData;
};

// Builds the scene, records each load event as an Outcome and offers helpers to write files and
// run frames. The tests start reads, advance the world and then look at the outcomes and the
// tables.
class DataTableComponentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The asset root and the component registry are shared by the whole process, so both are set
    // up before the first component is added.
    AppEnvironment::Current().AssetRoot = m_Root.Path();
    ComponentRegistry::ResetForTests();
    engine::SceneObject* root = m_World.CreateObject("Root");
    m_Events = root->AddComponent<EventComponent>();
    // WithResources is virtual and works here because SetUp runs after construction; a call from
    // the constructor would miss the override.
    if (WithResources()) root->AddComponent<ResourceComponent>();
    m_DataTables = root->AddComponent<DataTableComponent>();
    m_Events->Subscribe(LoadDataTableSuccessEventArgs::EventId, [this](const void*, const GameEventArgs& e) {
      // The cast is sound because the handler is subscribed under this event type's own id.
      const auto& s = static_cast<const LoadDataTableSuccessEventArgs&>(e);
      EXPECT_GE(s.Duration, 0.0F);
      m_Outcomes.push_back({true, s.DataTableAssetName, {}, s.UserData});
    });
    m_Events->Subscribe(LoadDataTableFailureEventArgs::EventId, [this](const void*, const GameEventArgs& e) {
      const auto& f = static_cast<const LoadDataTableFailureEventArgs&>(e);
      m_Outcomes.push_back({false, f.DataTableAssetName, f.ErrorMessage, f.UserData});
    });
  }
  // Clears the registry while the world still exists, as the members are destroyed after TearDown.
  void TearDown() override { ComponentRegistry::ResetForTests(); }
  virtual bool WithResources() const { return true; }

  void Write(const std::string& assetName, const std::string& text) { test::WriteFile(m_Root.Path() / assetName, text); }
  // Loads are delivered in one frame, their events in the next.
  void Frames(int n = 2) {
    for (int i = 0; i < n; ++i) m_World.Step(0.02);
  }
  // The values in the table's own order, so that comparisons check the order as well as the
  // contents.
  static std::vector<std::string> Values(const DataTable& table) {
    std::vector<std::string> values;
    for (const auto& row : table.GetAllDataRows<PairRow>()) values.push_back(row->Value());
    return values;
  }

  // Declared before the world and so destroyed after it: the files stay in place while the
  // components shut down.
  test::TempDir m_Root;
  engine::World m_World;
  EventComponent* m_Events = nullptr;
  DataTableComponent* m_DataTables = nullptr;
  std::vector<Outcome> m_Outcomes;
};

TEST_F(DataTableComponentTest, ReadDataFillsTheTableAndFiresSuccessWithUserData) {
  // The text covers the reader's edge cases: a heading line starting with # and a blank line are
  // skipped, "\r\n" ends a line without leaving "\r" in the value, and the last line needs no line
  // break.
  Write("Tables/Pair.txt", "#\tId\tValue\n\t3\tthree\n\n\t1\tone\r\n\t2\ttwo");
  DataTable& table = m_DataTables->CreateDataTable<PairRow>();
  m_DataTables->ReadData(table, "Tables/Pair.txt", 0, std::any(42));
  EXPECT_TRUE(m_DataTables->IsReadingData(table));
  EXPECT_EQ(table.Count(), 0u);  // nothing happens inside ReadData

  Frames();
  ASSERT_EQ(m_Outcomes.size(), 1u);
  EXPECT_TRUE(m_Outcomes[0].Success);
  EXPECT_EQ(m_Outcomes[0].AssetName, "Tables/Pair.txt");
  EXPECT_EQ(std::any_cast<int>(m_Outcomes[0].UserData), 42);
  EXPECT_FALSE(m_DataTables->IsReadingData(table));
  EXPECT_EQ(Values(table), (std::vector<std::string>{"three", "one", "two"}));  // order read
  ASSERT_NE(table.GetDataRow<PairRow>(1), nullptr);
  EXPECT_EQ(table.GetDataRow<PairRow>(1)->Value(), "one");
  // An unknown id gives null and does not throw.
  EXPECT_EQ(table.GetDataRow(7), nullptr);
  // The manager gives the asset back once the rows are read.
  EXPECT_EQ(ComponentRegistry::Get<ResourceComponent>()->LoadedAssetCount(), 0);
}

// Hot reload: the table is read again from its asset; the new rows replace
// the old ones only when the whole file parses, and the success event
// carries the first read's user data again.
TEST_F(DataTableComponentTest, ReloadDataReplacesTheRowsOnlyWhenTheWholeFileParses) {
  Write("Tables/Pair.txt", "\t1\tone\n\t2\ttwo\n");
  DataTable& table = m_DataTables->CreateDataTable<PairRow>();
  EXPECT_FALSE(m_DataTables->HasReadAsset("Tables/Pair.txt"));
  m_DataTables->ReadData(table, "Tables/Pair.txt", 0, std::any(7));
  Frames();
  ASSERT_EQ(m_Outcomes.size(), 1u);
  // Holds a row from the first read across the reload, to show below that the old row is replaced
  // and not edited in place.
  const auto heldRow = table.GetDataRow<PairRow>(1);
  EXPECT_TRUE(m_DataTables->HasReadAsset("Tables/Pair.txt"));
  // The result is the number of tables whose reload was started; no table has read this asset.
  EXPECT_EQ(m_DataTables->ReloadData("Tables/Other.txt"), 0);

  Write("Tables/Pair.txt", "\t1\tuno\n\t3\ttres\n");
  EXPECT_EQ(m_DataTables->ReloadData("Tables/Pair.txt"), 1);
  // A reload travels through the same frames as a first read, so the new rows are not there before
  // this.
  Frames();
  ASSERT_EQ(m_Outcomes.size(), 2u);
  EXPECT_TRUE(m_Outcomes[1].Success);
  EXPECT_EQ(std::any_cast<int>(m_Outcomes[1].UserData), 7);
  EXPECT_EQ(Values(table), (std::vector<std::string>{"uno", "tres"}));
  // Row 2 is missing from the new file and has to go: a reload replaces the rows and does not
  // merge them.
  EXPECT_EQ(table.GetDataRow(2), nullptr);
  EXPECT_EQ(heldRow->Value(), "one") << "a row a script holds stays as it was";

  // Started only now, so that the single line expected below can come from nothing but the failed
  // reload.
  test::LogCapture log;
  // The first line is good and the second is not. "broken" must not show up in the table, which
  // proves that the rows are swapped in after the whole file has parsed.
  Write("Tables/Pair.txt", "\t1\tbroken\n\tx\tbad\n");
  EXPECT_EQ(m_DataTables->ReloadData("Tables/Pair.txt"), 1);
  Frames();
  EXPECT_EQ(m_Outcomes.size(), 2u) << "a failed reload fires no event";
  EXPECT_EQ(Values(table), (std::vector<std::string>{"uno", "tres"}));
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_NE(log.Lines()[0].find("Hot reload of data table 'Test.DRPair' from 'Tables/Pair.txt' failed"),
            std::string::npos) << log.Lines()[0];
  EXPECT_NE(log.Lines()[0].find("line 2"), std::string::npos) << log.Lines()[0];

  m_DataTables->DestroyDataTable<PairRow>();
  // Destroying the table also drops the record of its asset, so a later reload finds nothing to
  // do.
  EXPECT_FALSE(m_DataTables->HasReadAsset("Tables/Pair.txt"));
  EXPECT_EQ(m_DataTables->ReloadData("Tables/Pair.txt"), 0);
}

TEST_F(DataTableComponentTest, FailuresCarryTheAssetTheReasonAndTheUserData) {
  // An asset, what its file holds, the texts the error must contain and the rows left in the table
  // afterwards.
  struct Case {
    const char* asset;
    const char* contents;  // null: no file
    std::vector<std::string> fragments;
    std::vector<std::string> rowsKept;
  };
  const std::vector<Case> cases = {
      {"Tables/Missing.txt", nullptr, {"Tables/Missing.txt", "NotExist"}, {}},
      {"Tables/Bad.txt",
       "\t1\tone\n\t2\ttwo\n\tx\tbad\n\t4\tfour\n",
       {"Load data failure in data provider helper, data asset name 'Tables/Bad.txt'", "line 3", "column 'Id'",
        "Invalid int 'x'"},
       {"one", "two"}},
      {"Tables/Dup.txt", "\t1\tone\n\t1\tagain\n", {"Tables/Dup.txt", "Already exist '1' in data table 'Test.DRPair.Dup'"},
       {"one"}},
      {"../outside.txt", nullptr, {"../outside.txt", "AssetError"}, {}},
  };
  for (const Case& c : cases) {
    if (c.contents) Write(c.asset, c.contents);
    // Takes the bare file name as the table's name: "Tables/Bad.txt" becomes "Bad.txt" and then
    // "Bad". Each case gets its own table this way, since all share one row type.
    std::string name = std::string(c.asset).substr(std::string(c.asset).rfind('/') + 1);
    name = name.substr(0, name.find('.'));
    DataTable& table = m_DataTables->CreateDataTable<PairRow>(name);
    // The manager lives through all cases, so the earlier outcome is removed before the next read.
    m_Outcomes.clear();
    m_DataTables->ReadData(table, c.asset, 0, std::string("ud-") + name);
    Frames();
    ASSERT_EQ(m_Outcomes.size(), 1u) << c.asset;
    const Outcome& o = m_Outcomes[0];
    EXPECT_FALSE(o.Success) << c.asset;
    EXPECT_EQ(o.AssetName, c.asset);
    EXPECT_EQ(std::any_cast<std::string>(o.UserData), "ud-" + name);
    for (const auto& fragment : c.fragments)
      EXPECT_NE(o.ErrorMessage.find(fragment), std::string::npos) << o.ErrorMessage << "\nmissing: " << fragment;
    EXPECT_EQ(Values(table), c.rowsKept) << c.asset;
  }
}

TEST_F(DataTableComponentTest, HigherPriorityReadsFinishFirst) {
  Write("Low.txt", "\t1\tlow\n");
  Write("High.txt", "\t1\thigh\n");
  m_DataTables->ReadData(m_DataTables->CreateDataTable<PairRow>("Low"), "Low.txt", 0);
  // Started second but with priority 100 against 0, so its event has to arrive first.
  m_DataTables->ReadData(m_DataTables->CreateDataTable<PairRow>("High"), "High.txt", 100);
  // Both reads are still waiting at this point; otherwise the priority could not change their
  // order.
  EXPECT_EQ(m_DataTables->ReadingDataCount(), 2);
  Frames();
  ASSERT_EQ(m_Outcomes.size(), 2u);
  EXPECT_EQ(m_Outcomes[0].AssetName, "High.txt");
  EXPECT_EQ(m_Outcomes[1].AssetName, "Low.txt");
}

TEST_F(DataTableComponentTest, TablesAreKeyedByTypeAndName) {
  m_DataTables->CreateDataTable<PairRow>();
  // The same row type is allowed twice because the name is part of the key. The table without a
  // name is a separate entry, which the end of the test relies on.
  m_DataTables->CreateDataTable<PairRow>("Story1");
  EXPECT_TRUE(m_DataTables->HasDataTable<PairRow>());
  EXPECT_TRUE(m_DataTables->HasDataTable<PairRow>("Story1"));
  EXPECT_FALSE(m_DataTables->HasDataTable<PairRow>("Story2"));
  // Asking for an unknown table gives null, while creating one that exists throws.
  EXPECT_EQ(m_DataTables->GetDataTable<PairRow>("Story2"), nullptr);
  EXPECT_EQ(m_DataTables->Count(), 2);
  try {
    m_DataTables->CreateDataTable<PairRow>("Story1");
    FAIL() << "a second table of the same type and name was created";
  } catch (const FrameworkException& e) {
    EXPECT_STREQ(e.what(), "Already exist data table 'Test.DRPair.Story1'.");
  }
  EXPECT_TRUE(m_DataTables->DestroyDataTable<PairRow>("Story1"));
  // The second call finds nothing and reports that by its result.
  EXPECT_FALSE(m_DataTables->DestroyDataTable<PairRow>("Story1"));
  EXPECT_TRUE(m_DataTables->HasDataTable<PairRow>());
}

TEST_F(DataTableComponentTest, RowsOutliveTheirTable) {
  Write("Pair.txt", "\t1\tone\n");
  m_DataTables->ReadData(m_DataTables->CreateDataTable<PairRow>(), "Pair.txt");
  Frames();
  // The row is shared, so this pointer keeps it alive after the table that made it is gone.
  std::shared_ptr<const PairRow> row = m_DataTables->GetDataTable<PairRow>()->GetDataRow<PairRow>(1);
  ASSERT_TRUE(m_DataTables->DestroyDataTable<PairRow>());
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->Value(), "one");
}

TEST_F(DataTableComponentTest, DestroyingATableBeforeItsAssetArrivesFailsTheReadAndSparesANewTable) {
  Write("Pair.txt", "\t1\tone\n");
  m_DataTables->ReadData(m_DataTables->CreateDataTable<PairRow>(), "Pair.txt", 0, 7);
  // No frame has run yet, so the read is still under way when its table disappears.
  ASSERT_TRUE(m_DataTables->DestroyDataTable<PairRow>());
  // The new table has the same type and no name, just like the old one. The pending read must be
  // tied to the table object and not to this key, or its rows would land here.
  DataTable& fresh = m_DataTables->CreateDataTable<PairRow>();
  EXPECT_FALSE(m_DataTables->IsReadingData(fresh));
  Frames();
  ASSERT_EQ(m_Outcomes.size(), 1u);
  EXPECT_FALSE(m_Outcomes[0].Success);
  EXPECT_NE(m_Outcomes[0].ErrorMessage.find("was destroyed before its asset 'Pair.txt' was read"), std::string::npos)
      << m_Outcomes[0].ErrorMessage;
  // The caller's data comes back on this failure as well, so it can tell which request ended.
  EXPECT_EQ(std::any_cast<int>(m_Outcomes[0].UserData), 7);
  EXPECT_EQ(fresh.Count(), 0u);
}

TEST_F(DataTableComponentTest, ReadingAForeignTableThrows) {
  // Built directly, not through the manager, but with the type and empty name the manager would
  // use.
  DataTable stray(kPairRowType, std::nullopt);
  EXPECT_THROW(m_DataTables->ReadData(stray, "Pair.txt"), FrameworkException);
  // Same key, different object: still not this manager's table.
  m_DataTables->CreateDataTable<PairRow>();
  EXPECT_THROW(m_DataTables->ReadData(stray, "Pair.txt"), FrameworkException);
}

TEST_F(DataTableComponentTest, DestroyedManagerDropsReadsInFlightSilently) {
  Write("Pair.txt", "\t1\tone\n");
  m_DataTables->ReadData(m_DataTables->CreateDataTable<PairRow>(), "Pair.txt");
  // The event component is still alive and could deliver an event, so the empty list shows that
  // the pending read was dropped along with the manager.
  m_World.DestroyImmediate(m_DataTables);
  Frames();
  EXPECT_TRUE(m_Outcomes.empty());
  // The destroyed component has to leave the registry too, or a lookup would return a dangling
  // pointer.
  EXPECT_EQ(ComponentRegistry::Get<DataTableComponent>(), nullptr);
}

// The same scene without a resource component, to see what a read does when nothing can load its
// asset.
class DataTableComponentWithoutResourcesTest : public DataTableComponentTest {
 protected:
  bool WithResources() const override { return false; }
};

TEST_F(DataTableComponentWithoutResourcesTest, ReadDataNamesTheMissingResourceManager) {
  DataTable& table = m_DataTables->CreateDataTable<PairRow>();
  try {
    // The problem is known at the call, so it is thrown right here and not sent as a failure event
    // in a later frame.
    m_DataTables->ReadData(table, "Pair.txt");
    FAIL() << "no exception";
  } catch (const FrameworkException& e) {
    EXPECT_NE(std::string(e.what()).find("there is no resource manager"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("Pair.txt"), std::string::npos);
  }
}

}  // namespace
}  // namespace framework
