// Whole tables: the text and binary readers, duplicates, failures, names.
#include <gtest/gtest.h>

#include "framework/core/exception.h"
#include "framework/datatable/data_table_collection.h"
#include "game/datatable/data_row_registry.h"
#include "game/datatable/data_table_extension.h"
#include "game/datatable/rows_presentation.h"
#include "game/datatable/rows_role.h"
#include "game/datatable/table_codec.h"
#include "tests/game/datatable/test_rows.h"

namespace Brackenly {
namespace {

using testing::TabRow;

// A table is created from the row type alone, which it uses to build its rows and to name itself
// in messages.
const framework::DataRowType& MusicType() { return DRMusic::StaticSchema().RowType; }

// The id is in cell 1 and the asset name in cell 3; cells 0 and 2 stay empty. A # at the start of
// the line would make it a comment.
std::string MusicRow(std::string_view id, std::string_view name) { return TabRow({"", id, "", name}); }

TEST(DataTableText, SkipsBlankAndCommentLinesAcrossLineEndings) {
  framework::DataTable table(MusicType(), std::nullopt);
  // The text opens with a UTF-8 byte order mark, which must be dropped before the # is recognised.
  // The lines end in CR LF, a lone CR and LF, and the last has no ending at all.
  std::string text = "\xEF\xBB\xBF#\tId\t\tAssetName\r\n" + MusicRow("1", "A") + "\r\n\r\n" + MusicRow("2", "B") + "\r" +
                     "# note\n" + MusicRow("3", "C");
  auto result = table.ParseData("Assets/GameMain/DataTables/Base/Music.txt", text);
  ASSERT_TRUE(result.Ok) << result.ErrorMessage;
  ASSERT_EQ(table.Count(), 3u);
  EXPECT_EQ(table.GetDataRow<DRMusic>(2)->AssetName, "B");
  // Rows are listed in the order they were read, so index 2 is the third row.
  EXPECT_EQ(table.GetAllDataRows()[2]->Id(), 3);
  EXPECT_FALSE(table.GetDataRow(4));
}

TEST(DataTableText, FirstFailingRowStopsAndEarlierRowsStay) {
  framework::DataTable table(MusicType(), std::nullopt);
  std::string text = MusicRow("1", "A") + "\n" + MusicRow("2", "B") + "\n\n" + MusicRow("x", "C") + "\n" + MusicRow("4", "D");
  auto result = table.ParseData("Music.txt", text);
  EXPECT_FALSE(result.Ok);
  EXPECT_EQ(result.RowsAdded, 2u);
  EXPECT_EQ(table.Count(), 2u);
  EXPECT_FALSE(table.HasDataRow(4));
  // The outer part names table, asset and line, the middle part the cell and its column, and the
  // end is the int parser's own message.
  EXPECT_EQ(result.ErrorMessage,
            "Failed to read data table 'Brackenly.DRMusic' from asset 'Music.txt' at line 4: cell 1 (column 'Id', type "
            "int): Invalid int 'x'; expected a decimal integer from -2147483648 to 2147483647.");
}

TEST(DataTableText, DuplicateIdIsRejected) {
  framework::DataTable table(MusicType(), std::string("Story1"));
  // The second row repeats id 1. The first one is kept, and reading ends there, so the row with id
  // 2 is not added either.
  auto result = table.ParseData("Music.txt", MusicRow("1", "A") + "\n" + MusicRow("1", "B") + "\n" + MusicRow("2", "C"));
  EXPECT_FALSE(result.Ok);
  EXPECT_NE(result.ErrorMessage.find("at line 2: Already exist '1' in data table 'Brackenly.DRMusic.Story1'."),
            std::string::npos)
      << result.ErrorMessage;
  EXPECT_EQ(table.GetDataRow<DRMusic>(1)->AssetName, "A");
  EXPECT_EQ(table.Count(), 1u);
}

TEST(DataTableBinary, RecordsAndFailures) {
  framework::DataTable source(MusicType(), std::nullopt);
  ASSERT_TRUE(source.ParseData("m.txt", MusicRow("1", "A") + "\n" + MusicRow("300", "Long name")).Ok);
  // The records follow each other with no header: a length, then the id, then the string with its
  // own length. The first is 3, 1, 1, 'A', four bytes, so the second starts at offset 4. Its id
  // 300 does not fit in one seven-bit byte.
  std::string bytes = WriteBinaryTable(source);

  framework::DataTable table(MusicType(), std::nullopt);
  auto ok = table.ParseData("m.bytes", bytes);
  ASSERT_TRUE(ok.Ok) << ok.ErrorMessage;
  EXPECT_EQ(table.GetDataRow<DRMusic>(300)->AssetName, "Long name");

  // A record whose length runs past the end fails at that record, after the first.
  framework::DataTable truncated(MusicType(), std::nullopt);
  // Dropping the final byte leaves the second record's length pointing one byte past the end.
  auto bad = truncated.ParseData("m.bytes", bytes.substr(0, bytes.size() - 1));
  EXPECT_FALSE(bad.Ok);
  EXPECT_EQ(truncated.Count(), 1u);
  EXPECT_NE(bad.ErrorMessage.find("at record 2 (byte offset 4): Invalid record length"), std::string::npos)
      << bad.ErrorMessage;

  // Bytes left in a record after the last column are ignored.
  std::string padded = testing::Bytes({4, 7, 1, 'Z', 0x55});
  framework::DataTable extra(MusicType(), std::nullopt);
  // The length 4 covers id 7, string length 1, 'Z' and one spare byte. The length, not the last
  // column read, decides where a record ends.
  ASSERT_TRUE(extra.ParseData("m.bytes", padded).Ok);
  EXPECT_EQ(extra.GetDataRow<DRMusic>(7)->AssetName, "Z");

  // A record too short for its columns names the field.
  framework::DataTable shortRow(MusicType(), std::nullopt);
  // The record has length 1 and holds only the id 7, so reading runs out at the string that
  // follows.
  auto failed = shortRow.ParseData("m.bytes", testing::Bytes({1, 7}));
  EXPECT_NE(failed.ErrorMessage.find("record 1 (byte offset 0): field 'AssetName' (type string)"), std::string::npos)
      << failed.ErrorMessage;
}

// Rows live in the table's blocks: they span several blocks, survive their
// table while held (also rows after a refused or broken one, whose place is
// reused), and are found by ids of any sign and spread.
TEST(DataTableRows, HeldRowsOutliveTheTableAcrossBlocksAndRefusedRows) {
  std::vector<std::int32_t> ids;
  // Every third id is negative (-1, -22, -43 and so on) and the others are multiples of 1000003,
  // up to 299000897, which fits in an int32. No two are equal.
  for (int i = 0; i < 300; ++i) ids.push_back(i % 3 == 0 ? -7 * i - 1 : 1000003 * i);
  std::string text;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    text += MusicRow(std::to_string(ids[i]), "Name" + std::to_string(i)) + "\n";
    // Rows 0 to 150 are already in when the repeated id -1 arrives, hence the count of 151 below.
    // The lines after it are not read.
    if (i == 150) text += MusicRow(std::to_string(ids[0]), "Twice") + "\n";  // refused: ends the read
  }
  // Declared outside the inner block so that they can still hold rows once the table is destroyed.
  std::shared_ptr<const DRMusic> first, last, missing;
  std::weak_ptr<const DRMusic> weak;
  {
    framework::DataTable table(MusicType(), std::nullopt);
    auto result = table.ParseData("Music.txt", text);
    EXPECT_FALSE(result.Ok);
    ASSERT_EQ(table.Count(), 151u);
    // The rest read into the same table after the refused row.
    std::string rest;
    // Starts at 151, because the earlier rows were kept and repeating one would end this read as
    // well.
    for (std::size_t i = 151; i < ids.size(); ++i) rest += MusicRow(std::to_string(ids[i]), "Name" + std::to_string(i)) + "\n";
    rest += MusicRow("x", "Broken");  // fails, after every row before it was kept
    EXPECT_FALSE(table.ParseData("Music.txt", rest).Ok);
    ASSERT_EQ(table.Count(), ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
      auto row = table.GetDataRow<DRMusic>(ids[i]);
      ASSERT_NE(row, nullptr) << ids[i];
      EXPECT_EQ(row->AssetName, "Name" + std::to_string(i));
      // This compares pointers: lookup by id and the ordered list must hand out the same row
      // object, in reading order even across the two reads.
      EXPECT_EQ(table.GetAllDataRows()[i], row);
    }
    // Neither 1 nor -2 occurs among the generated ids, so a lookup that only came close to an id
    // would show up here.
    EXPECT_FALSE(table.HasDataRow(1));
    EXPECT_FALSE(table.HasDataRow(-2));
    first = table.GetDataRow<DRMusic>(ids.front());
    last = table.GetDataRow<DRMusic>(ids.back());
    weak = last;
  }
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->AssetName, "Name0");
  EXPECT_EQ(last->AssetName, "Name299");
  first.reset();
  EXPECT_FALSE(weak.expired());  // one held row keeps the rows' storage
  // The weak pointer watches this row. Once its last holder lets go it must expire, which also
  // shows that nothing else still keeps the row alive.
  last.reset();
  EXPECT_TRUE(weak.expired());
}

TEST(DataTableBinary, OnlyExactBytesSuffixIsBinary) {
  framework::DataTable table(MusicType(), std::nullopt);
  // The suffix is compared with its letter case, so .BYTES is read as text. Taken as binary, this
  // row would not parse.
  auto result = table.ParseData("Music.BYTES", MusicRow("1", "A"));
  ASSERT_TRUE(result.Ok) << result.ErrorMessage;
  EXPECT_EQ(table.Count(), 1u);
}

TEST(DataTableNames, SplittingAndLookup) {
  auto sound = DataTableExtension::ParseDataTableName("Sound");
  ASSERT_TRUE(sound);
  EXPECT_EQ(sound->Schema->RowType.Name, "Brackenly.DRSound");
  EXPECT_FALSE(sound->Name);
  auto story = DataTableExtension::ParseDataTableName("RoleOccupation_Story1");
  ASSERT_TRUE(story);
  EXPECT_EQ(story->Schema->ClassName, "DRRoleOccupation");
  EXPECT_EQ(story->Name, "Story1");
  // A table name is the class name without its DR prefix and in exact case, so "DRSound" and
  // "sound" are both ignored. Two underscores would leave the split unclear.
  for (std::string_view ignored : {"", "RoleOccupation_My_Story", "Nothing", "DRSound", "sound"})
    EXPECT_FALSE(DataTableExtension::ParseDataTableName(ignored)) << ignored;
  // Building the name is the inverse of splitting it and has to give back the original text.
  EXPECT_EQ(DataTableExtension::MakeDataTableName(*story->Schema, story->Name), "RoleOccupation_Story1");
}

TEST(DataTableNames, LoadAndDestroyByName) {
  framework::DataTableCollection tables;
  // This overload takes the table's contents directly and returns the read result, or nothing if
  // the name is ignored.
  auto loaded = DataTableExtension::LoadDataTable(tables, "Music_Story1", "Music_Story1.txt", MusicRow("1", "A"));
  ASSERT_TRUE(loaded && loaded->Ok);
  EXPECT_FALSE(DataTableExtension::LoadDataTable(tables, "Music_My_Story", "x.txt", MusicRow("1", "A")));
  EXPECT_EQ(tables.Count(), 1u);
  try {
    // An existing table is refused by exception, not through the result, and the rows already in
    // it stay.
    DataTableExtension::LoadDataTable(tables, "Music_Story1", "again.txt", "");
    FAIL();
  } catch (const framework::FrameworkException& e) {
    EXPECT_STREQ(e.what(), "Already exist data table 'Brackenly.DRMusic.Story1'.");
  }
  // Fetched before the table is destroyed, and used again at the end of the test.
  auto row = tables.GetDataTable(MusicType(), std::string("Story1"))->GetDataRow<DRMusic>(1);
  // "Music" means the unnamed table of the same row class, which does not exist here, so Story1 is
  // left alone.
  EXPECT_FALSE(DataTableExtension::DestroyDataTable(tables, "Music", "unused"));
  EXPECT_FALSE(DataTableExtension::DestroyDataTable(tables, "Music_My_Story", "unused"));
  EXPECT_TRUE(DataTableExtension::DestroyDataTable(tables, "Music_Story1", "unused"));
  EXPECT_FALSE(tables.HasDataTable(MusicType(), std::string("Story1")));
  // A row held elsewhere outlives its table.
  EXPECT_EQ(row->AssetName, "A");
}

TEST(DataRowRegistryTest, FindsEveryClassByEachName) {
  // The number is fixed on purpose: adding or removing a row class means changing it here.
  EXPECT_EQ(DataRowRegistry::All().size(), 32u);
  for (const RowSchema* schema : DataRowRegistry::All()) {
    // The lookup accepts the plain class name, the name with its namespace and the table name, and
    // each must lead to the same schema object. It is wider than the table name parser, which
    // refuses the class name.
    EXPECT_EQ(DataRowRegistry::Find(schema->ClassName), schema);
    EXPECT_EQ(DataRowRegistry::Find(schema->RowType.Name), schema);
    EXPECT_EQ(DataRowRegistry::Find(schema->TableName()), schema);
    // A row made by the schema must report the same class, which catches a schema wired to another
    // class's factory.
    EXPECT_EQ(schema->CreateRow()->Schema().ClassName, schema->ClassName);
  }
  EXPECT_FALSE(DataRowRegistry::Find("DRNothing"));
}

}  // namespace
}  // namespace Brackenly
