// Text and binary row parsing through real row classes.
#include <gtest/gtest.h>

#include "framework/core/exception.h"
#include "game/datatable/rows_economy.h"
#include "game/datatable/rows_family.h"
#include "game/datatable/rows_presentation.h"
#include "game/datatable/rows_role.h"
#include "tests/game/datatable/test_rows.h"

namespace Brackenly {
namespace {

using framework::FrameworkException;
using testing::Bytes;
using testing::TabRow;
using Ints = std::vector<std::int32_t>;

// Feeds hand-built text and binary rows to real row classes and checks the parsed fields or the
// error text. A text case takes a list of cells, changes some and joins them with tabs; a binary
// case spells out its bytes or takes them from WriteBinary. ParseError and BinaryError turn a
// thrown FrameworkException into its message, so a test can search it, and give "(parsed)" when
// nothing was thrown. Several tests parse into one row object more than once, so a later parse has
// to replace what an earlier one left.
std::string ParseError(SchemaDataRow& row, std::string_view text) {
  try {
    row.ParseDataRow(text, nullptr);
  } catch (const FrameworkException& e) {
    return e.what();
  }
  return "(parsed)";
}

bool ParseBinary(SchemaDataRow& row, const std::string& bytes) {
  return row.ParseDataRow(reinterpret_cast<const std::uint8_t*>(bytes.data()), 0, bytes.size(), nullptr);
}

std::string BinaryError(SchemaDataRow& row, const std::string& bytes) {
  try {
    ParseBinary(row, bytes);
  } catch (const FrameworkException& e) {
    return e.what();
  }
  return "(parsed)";
}

TEST(RowParsing, CellsAreTrimmedOfQuotesOnly) {
  DRScene scene;
  // Cell 1 shows that repeated quotes come off: ""5"" gives Id 5. In cell 3 the spaces sit inside
  // the quotes and stay, while the spaces in cell 4 do not stop it from being read as an int.
  ASSERT_TRUE(scene.ParseDataRow(TabRow({"#not a comment here", "\"\"5\"\"", "note", "\" a \"", " 5 "}), nullptr));
  EXPECT_EQ(scene.Id(), 5);
  EXPECT_EQ(scene.AssetName, " a ");
  EXPECT_EQ(scene.BackgroundMusicId, 5);
}

TEST(RowParsing, CellZeroAndUnreadCellsAreNeverRead) {
  DRGameRoleRandomEvent row;
  auto cells = testing::NumberedCells(17);
  // Cells 0, 2 and 11 get text that would fail as a number; OptionNum still comes from cell 13, so
  // skipping a cell does not shift the ones after it.
  cells[0] = "anything at all";
  cells[2] = "not an int";
  cells[3] = "True";
  cells[11] = "free text the row ignores";
  cells[12] = "cond";
  ASSERT_TRUE(row.ParseDataRow(testing::Join(cells), nullptr));
  EXPECT_EQ(row.Id(), 1);
  EXPECT_EQ(row.AdditionalCondition, "cond");
  EXPECT_EQ(row.OptionNum, 13);
  // the ignored cell has no binary counterpart: the binary row goes straight on
  framework::BinaryWriter w;
  row.WriteBinary(w);
  DRGameRoleRandomEvent back;
  ASSERT_TRUE(ParseBinary(back, w.Buffer()));
  EXPECT_TRUE(back.SameValues(row));
}

TEST(RowParsing, PetQualityComesFromCellTwo) {
  DRGameRolePetInfo pet;
  ASSERT_TRUE(pet.ParseDataRow(TabRow({"", "7", "3", "whatever", "40", "5", "6", "7", "8", "9", "Pet", "Cat"}), nullptr));
  EXPECT_EQ(pet.Quality, 3);
  EXPECT_EQ(pet.NameId, 40);
  EXPECT_EQ(pet.SpriteName, "Cat");
}

TEST(RowParsing, MinimumCellCounts) {
  struct Case {
    std::shared_ptr<SchemaDataRow> row;
    int cells;
  } cases[] = {
      {std::make_shared<DRUIForm>(), 7},          {std::make_shared<DRRoleOccupation>(), 21},
      {std::make_shared<DRFamilyHeirloomItemInfo>(), 29}, {std::make_shared<DRGameBuffInfo>(), 17},
      {std::make_shared<DRGameRolePetInfo>(), 12},
  };
  for (auto& c : cases) {
    auto cells = testing::NumberedCells(c.cells);
    // The numbered cells suit the int, list and string columns, but a bool column rejects a
    // number, so each bool cell found through the schema is set to False before the row is joined.
    for (const ColumnSchema& column : c.row->Schema().Columns) {
      std::string& cell = cells[static_cast<std::size_t>(column.Cell)];
      if (column.Type == ColumnType::Bool) cell = "False";
    }
    EXPECT_TRUE(c.row->ParseDataRow(testing::Join(cells), nullptr)) << c.row->Schema().ClassName;
    // Dropping the last cell leaves one fewer than the minimum: for DRUIForm, 6 cells are reported
    // against a need of 7. The row with exactly the minimum passed just above, so the two checks
    // pin the limit from both sides.
    cells.pop_back();
    std::string error = ParseError(*c.row, testing::Join(cells));
    EXPECT_NE(error.find("Too few cells: the row has " + std::to_string(c.cells - 1)), std::string::npos) << error;
    EXPECT_NE(error.find("needs at least " + std::to_string(c.cells)), std::string::npos) << error;
  }
}

TEST(RowParsing, UIFormStoppingAfterAllowMultiInstanceFails) {
  DRUIForm form;
  EXPECT_NE(ParseError(form, TabRow({"", "1", "", "Form", "Default", "True"})).find("Too few cells"), std::string::npos);
  // cells beyond the last column are ignored
  ASSERT_TRUE(form.ParseDataRow(TabRow({"", "1", "", "Form", "Default", "True", "false", "extra", "x"}), nullptr));
  EXPECT_FALSE(form.PauseCoveredUIForm);
}

TEST(RowParsing, BadCellsNameCellColumnAndType) {
  struct Case {
    std::string text, expected;
  } cases[] = {
      {TabRow({"", "1", "", "Dialog", "Default", "yes", "True"}),
       "cell 5 (column 'AllowMultiInstance', type bool): Invalid bool 'yes'; expected True or False."},
      {TabRow({"", "x", "", "Dialog", "Default", "True", "True"}), "cell 1 (column 'Id', type int): Invalid int 'x'"},
  };
  for (const auto& c : cases) {
    DRUIForm form;
    EXPECT_NE(ParseError(form, c.text).find(c.expected), std::string::npos) << ParseError(form, c.text);
  }
  DRModel model;
  EXPECT_NE(ParseError(model, TabRow({"", "1", "", "256", "Dir", "Name"})).find("cell 3 (column 'AssetType', type byte)"),
            std::string::npos);
}

TEST(RowParsing, FamilyIsFormatBaseGameMoneyIsAnIntList) {
  auto cells = testing::NumberedCells(24);
  cells[3] = cells[22] = "False";
  // The column is an optional list of ints in spite of its bool-like name: null makes it absent,
  // which is what the false check tests, and True in the same cell is refused.
  cells[16] = "null";
  DRGameFamilyNecessarilyEvent row;
  ASSERT_TRUE(row.ParseDataRow(testing::Join(cells), nullptr));
  EXPECT_FALSE(row.IsFormatBaseGameMoney);
  cells[16] = "True";
  EXPECT_NE(ParseError(row, testing::Join(cells)).find("column 'IsFormatBaseGameMoney', type int list"),
            std::string::npos);
}

TEST(RowParsing, NumberedFamiliesOfRandomEventBases) {
  for (auto row : {std::shared_ptr<SchemaDataRow>(std::make_shared<DRGameRoleRandomEventBase>()),
                   std::shared_ptr<SchemaDataRow>(std::make_shared<DRGameFamilyRandomEventBase>())}) {
    auto cells = testing::NumberedCells(12);
    // Cell 3 is a bool column in the role class and a number in the family class, so the same
    // cells cannot serve both.
    cells[3] = row->Schema().ClassName == "DRGameRoleRandomEventBase" ? "True" : "3";
    cells[8] = "first";
    cells[10] = "second";
    ASSERT_TRUE(row->ParseDataRow(testing::Join(cells), nullptr));
    const auto& families = dynamic_cast<const ConditionFamilies&>(*row);
    EXPECT_EQ(families.Condition_Count(), 2);
    // The plain accessor takes the number in the column name, counted from 1, and the _At accessor
    // takes a position counted from 0: GetCondition_(2) reads cell 10 and GetCondition_At(0) reads
    // cell 8.
    EXPECT_EQ(families.GetCondition_(2), "second");
    EXPECT_EQ(families.GetCondition_At(0), "first");
    EXPECT_EQ(families.ConditionFactor_Count(), 2);
    EXPECT_EQ(families.GetConditionFactor_(1), 9);
    EXPECT_EQ(families.GetConditionFactor_At(1), 11);
    try {
      families.GetConditionFactor_(3);
      ADD_FAILURE();
    } catch (const FrameworkException& e) {
      EXPECT_STREQ(e.what(), "GetConditionFactor_ with invalid id '3'.");
    }
    try {
      families.GetCondition_At(2);
      ADD_FAILURE();
    } catch (const FrameworkException& e) {
      EXPECT_STREQ(e.what(), "GetCondition_At with invalid index '2'.");
    }
    EXPECT_THROW(families.GetCondition_At(-1), FrameworkException);
  }
}

TEST(RowParsing, BuffFamiliesHoldOnlyNumberOne) {
  auto cells = testing::NumberedCells(17);
  cells[8] = "True";
  DRGameBuffInfo buff;
  ASSERT_TRUE(buff.ParseDataRow(testing::Join(cells), nullptr));
  EXPECT_EQ(buff.GetParameter_(1), 15);
  EXPECT_TRUE(buff.GetIsFormatParameter_At(0));
  EXPECT_EQ(buff.Parameter_Count(), 1);
  EXPECT_EQ(buff.IsFormatParameter_Count(), 1);
  struct Case {
    std::function<void()> call;
    const char* message;
  } cases[] = {
      {[&] { buff.GetParameter_(2); }, "GetParameter_ with invalid id '2'."},
      {[&] { buff.GetParameter_At(1); }, "GetParameter_At with invalid index '1'."},
      {[&] { buff.GetIsFormatParameter_(0); }, "GetIsFormatParameter_ with invalid id '0'."},
      {[&] { buff.GetIsFormatParameter_At(-1); }, "GetIsFormatParameter_At with invalid index '-1'."},
  };
  // Each bad argument is the nearest one outside the valid range: with one member the valid id is
  // 1 and the valid index is 0, so ids 0 and 2 and indexes -1 and 1 must throw.
  for (const auto& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << c.message;
    } catch (const FrameworkException& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  // setters do not refresh the pairs; the next parse does
  buff.Parameter_1 = 99;
  EXPECT_EQ(buff.GetParameter_(1), 15);
  framework::BinaryWriter w;
  buff.WriteBinary(w);
  // WriteBinary wrote the field, 99, and not the stale 15 held by the pair; parsing into the same
  // object then rebuilds the pair from it.
  ASSERT_TRUE(ParseBinary(buff, w.Buffer()));
  EXPECT_EQ(buff.GetParameter_(1), 99);
}

TEST(RowParsing, SevenBitIntegersThroughTheBinaryRow) {
  struct Case {
    std::string bytes;
    std::int32_t id;
  } cases[] = {{Bytes({0x80, 0x01, 0}), 128}, {Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 0}), -1}, {Bytes({0x05, 0}), 5}};
  // Each byte gives seven bits, lowest group first, and a set top bit means more follow. 0x80 0x01
  // gives 0 + (1 << 7) = 128, and four 0xFF bytes plus 0x0F set all 32 bits, which is -1. The
  // closing 0 is the length of an empty AssetName.
  for (const auto& c : cases) {
    DRMusic music;
    ASSERT_TRUE(ParseBinary(music, c.bytes));
    EXPECT_EQ(music.Id(), c.id);
    EXPECT_EQ(music.AssetName, "");
  }
  DRMusic music;
  // Five bytes cover 32 bits, so a fifth byte that still asks for another is an error, whatever
  // follows it.
  std::string error = BinaryError(music, Bytes({0x80, 0x80, 0x80, 0x80, 0x80, 0x00, 0x00}));
  EXPECT_EQ(error, "field 'Id' (type int): 7 bit encoded int is invalid.");
}

TEST(RowParsing, BinaryListCountsAndShortRows) {
  // DRGameRoleRandomEventBase has no lists; DRRoleSchoolAssociation has LinkedJobId (int list).
  DRRoleSchoolAssociation row;
  // id 1, NameId 2, NeedSchoolLevel 3, IsNeedVIPClubPack 1, LinkedJobId count 0 -> absent, AddStartProficiency 4
  ASSERT_TRUE(ParseBinary(row, Bytes({1, 2, 3, 1, 0, 4})));
  EXPECT_FALSE(row.LinkedJobId);
  // a negative count is absent too for int lists
  ASSERT_TRUE(ParseBinary(row, Bytes({1, 2, 3, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 4, 99, 99})));
  EXPECT_FALSE(row.LinkedJobId);
  EXPECT_EQ(row.AddStartProficiency, 4);
  ASSERT_TRUE(ParseBinary(row, Bytes({1, 2, 3, 0, 2, 7, 8, 4})));
  EXPECT_EQ(row.LinkedJobId, (Ints{7, 8}));
  EXPECT_EQ(BinaryError(row, Bytes({1, 2, 3, 1, 0})),
            "field 'AddStartProficiency' (type int): Unable to read beyond the end of the stream.");
  // a count larger than the bytes left fails before allocating
  std::string huge = BinaryError(row, Bytes({1, 2, 3, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0x07}));
  EXPECT_NE(huge.find("field 'LinkedJobId' (type int list): Invalid list count 2147483647"), std::string::npos) << huge;
}

TEST(RowParsing, SoundAndSystemSoundDifferByTheLengthField) {
  DRSound sound;
  ASSERT_TRUE(sound.ParseDataRow(TabRow({"", "1", "", "Dir", "Name", "2.5", "3", "True", "0.5", "1", "100"}), nullptr));
  DRSystemSound system;
  ASSERT_TRUE(system.ParseDataRow(TabRow({"", "1", "", "Dir", "Name", "3", "True", "0.5", "1", "100"}), nullptr));
  framework::BinaryWriter a, b;
  sound.WriteBinary(a);
  system.WriteBinary(b);
  ASSERT_EQ(a.Buffer().size(), b.Buffer().size() + 4);
  // One byte for Id 1, then a length byte plus 3 and 4 characters for the strings, puts the split
  // at 10. DRSound keeps its Length float in the next 4 bytes, and leaving them out makes the rest
  // match DRSystemSound byte for byte.
  std::size_t split = 1 + 4 + 5;  // Id, "Dir", "Name"
  EXPECT_EQ(a.Buffer().substr(0, split), b.Buffer().substr(0, split));
  EXPECT_EQ(a.Buffer().substr(split + 4), b.Buffer().substr(split));
}

}  // namespace
}  // namespace Brackenly
