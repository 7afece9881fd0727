// The row classes as seen from Lua: generated properties, family
// accessors with their messages, absent lists, setters, shared lifetime.
#include "game/datatable/wrap_data_rows.h"

#include <gtest/gtest.h>

#include "framework/datatable/data_table.h"
#include "game/datatable/data_row_registry.h"
#include "game/datatable/rows_presentation.h"
#include "game/datatable/rows_role.h"
#include "lua/binding/binding.h"
#include "tests/game/datatable/test_rows.h"

namespace Brackenly {
namespace {

// Puts C++ row objects into a Lua environment and checks them there with Lua asserts. Parse turns
// one row's cells into a shared row by way of a temporary table; a test then sets that row as a
// Lua global, runs a script against it and looks at the C++ side afterwards. SetUp has to register
// the row classes before a script runs, because the scripts reach rows through what it registers.
class DataRowLuaTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterDataRowsLua(m_Env.State()); }
  void Run(const std::string& code) { m_Env.DoString(code, "test"); }
  template <class Row>
  std::shared_ptr<const Row> Parse(std::vector<std::string> cells) {
    framework::DataTable table(Row::StaticSchema().RowType, std::nullopt);
    auto result = table.ParseData("t.txt", testing::Join(cells));
    EXPECT_TRUE(result.Ok) << result.ErrorMessage;
    // The row is looked up by the number in cell 1, so callers must leave an integer there. The
    // table dies on return and the shared pointer keeps the row alive.
    return table.GetDataRow<Row>(std::stoi(cells[1]));
  }
  lua::LuaEnv m_Env;
};

TEST_F(DataRowLuaTest, EveryRowClassIsAFieldOfBrackenly) {
  for (const RowSchema* schema : DataRowRegistry::All()) {
    m_Env.Global().Set("name", std::string(schema->ClassName));
    Run("assert(type(Brackenly[name]) == 'table', name)");
  }
  EXPECT_EQ(DataRowClassType(DRSound::StaticSchema()), &typeid(DRSound));
}

TEST_F(DataRowLuaTest, ColumnsAndFamiliesReadThroughTheSchema) {
  auto cells = testing::NumberedCells(DRGameRoleRandomEventBase::StaticSchema().MinCellCount);
  cells[1] = "12";
  cells[3] = "True";        // AllowJailStatus
  cells[8] = "Age>=18";     // Condition_1
  cells[9] = "3";           // ConditionFactor_1
  cells[10] = "Married";    // Condition_2
  cells[11] = "4";          // ConditionFactor_2
  auto row = Parse<DRGameRoleRandomEventBase>(cells);
  ASSERT_NE(row, nullptr);
  m_Env.Global().Set("row", row);
  lua::StackBalance balance(m_Env.State());
  // The methods are fetched with a dot and given row by hand so that pcall can call them. The
  // accessor errors must equal the message exactly, so no script position may stand in front; in
  // the last pattern % makes the hyphen literal.
  Run(R"(
    assert(row.Id == 12 and row.AllowJailStatus == true and row.BaseWeights == 4)
    assert(row.Condition_1 == "Age>=18" and row.ConditionFactor_2 == 4)
    assert(row.Condition_Count == 2 and row.ConditionFactor_Count == 2)
    assert(row:GetCondition_(2) == "Married" and row:GetCondition_At(0) == "Age>=18")
    assert(row:GetConditionFactor_(1) == 3 and row:GetConditionFactor_At(1) == 4)
    local ok, err = pcall(row.GetCondition_, row, 9)
    assert(not ok and err == "GetCondition_ with invalid id '9'.", err)
    ok, err = pcall(row.GetConditionFactor_At, row, -1)
    assert(not ok and err == "GetConditionFactor_At with invalid index '-1'.", err)
    ok, err = pcall(function() row.Id = 3 end)
    assert(not ok and err:find("read%-only"), err)
  )");
  EXPECT_TRUE(balance.Balanced());
}

TEST_F(DataRowLuaTest, ListsSettersAndSharedLifetime) {
  auto cells = testing::NumberedCells(DRGameRoleRandomEvent::StaticSchema().MinCellCount);
  cells[3] = "False";       // ActiveTriggering
  cells[7] = "1,2|null|3";  // ContentFormat
  cells[10] = "";           // ParticipantKinship: absent
  cells[14] = "NULL";       // OptionId: absent
  auto parsed = Parse<DRGameRoleRandomEvent>(cells);
  ASSERT_NE(parsed, nullptr);
  std::weak_ptr<const DRGameRoleRandomEvent> weak = parsed;
  m_Env.Global().Set("row", parsed);
  parsed.reset();  // Lua's reference alone keeps the row
  ASSERT_FALSE(weak.expired());
  // The inner list for null is a hole in the Lua table, at its own index 2, so the list holding 3
  // stays at index 3. 200 fits a byte column and 256 does not; the refused write leaves 200 in
  // place, as checked below.
  Run(R"(
    local f = row.ContentFormat
    assert(f[1][1] == 1 and f[1][2] == 2 and f[2] == nil and f[3][1] == 3)
    assert(row.ParticipantKinship == nil and row.OptionId == nil)
    row.OptionId = {5, 6}
    row.OptionNum = 200
    local ok, err = pcall(function() row.OptionNum = 256 end)
    assert(not ok, "a byte column took 256")
  )");
  auto row = weak.lock();
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->OptionId, (IntList{{5, 6}}));
  EXPECT_EQ(row->OptionNum, 200);
  Run("row = nil collectgarbage()");
  // lock gave C++ a reference of its own, which must go too before the row can expire.
  row.reset();
  EXPECT_TRUE(weak.expired());
}

}  // namespace
}  // namespace Brackenly
