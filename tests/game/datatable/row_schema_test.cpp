// The 32 row schemas: invariants, a generic round trip for every class, and
// one hand-checked row per catalogue group against the catalogue tables.
#include <gtest/gtest.h>

#include <random>

#include "game/datatable/data_row_registry.h"
#include "game/datatable/rows_economy.h"
#include "game/datatable/rows_family.h"
#include "game/datatable/rows_presentation.h"
#include "game/datatable/rows_role.h"
#include "game/datatable/table_codec.h"
#include "tests/game/datatable/test_rows.h"

namespace Brackenly {
namespace {

using Ints = std::vector<std::int32_t>;

// Runs the row classes through their schemas. The generic tests walk DataRowRegistry::All(), fill
// rows with random values through each column's Set, and carry them from object to text to binary
// and back, for single rows and for whole tables. A round trip cannot notice a wrong cell number
// used by both reader and writer, so the fixture tests parse cells whose text is mostly their own
// index and compare named fields with the cells they should come from. The last test reads and
// writes fields by way of the schema itself.
TEST(RowSchemas, EverySchemaIsConsistent) {
  for (const RowSchema* schema : DataRowRegistry::All()) EXPECT_EQ(ValidateRowSchema(*schema), "") << schema->ClassName;
}

// Random values text can hold (no empty lists, no lone absent inner list).
void FillRandom(SchemaDataRow& row, std::mt19937& rng) {
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  // One list in four is absent; the others have one to four items, about half of them small and
  // half of them any 32-bit value, negative ones included.
  auto ints = [&]() -> IntList {
    if (pick(0, 3) == 0) return std::nullopt;
    Ints v(static_cast<std::size_t>(pick(1, 4)));
    for (auto& x : v) x = pick(0, 1) ? pick(-5, 300) : static_cast<std::int32_t>(rng());
    return v;
  };
  // The id is set apart because Columns does not hold it; the loop below would leave it unset.
  SchemaAccess::SetId(row, static_cast<std::int32_t>(rng()));
  for (const ColumnSchema& column : row.Schema().Columns) {
    // The casts matter: Set takes several value types, and one that does not match the column is
    // refused, as the last test in the file shows for an int given to a string column.
    switch (column.Type) {
      case ColumnType::Int: column.Set(row, static_cast<std::int32_t>(rng())); break;
      case ColumnType::Byte: column.Set(row, static_cast<std::uint8_t>(pick(0, 255))); break;
      case ColumnType::Bool: column.Set(row, pick(0, 1) == 1); break;
      // Whole numbers over 64 are exact in a float at this size, but the added 0.001 is not, so
      // the text form must carry enough digits for the same float to come back.
      case ColumnType::Float: column.Set(row, static_cast<float>(pick(-100000, 100000)) / 64.0f + 1e-3f); break;
      case ColumnType::String: column.Set(row, std::string(pick(0, 1) ? "" : "Text \xE6\x96\x87 ") + std::to_string(rng())); break;
      case ColumnType::IntList: column.Set(row, ints()); break;
      case ColumnType::IntListList: {
        IntListList lists;
        if (pick(0, 3) != 0) {
          // Starting at two gives an absent inner list a neighbour, so the text keeps a separator;
          // an absent one on its own would read the same as an absent outer list.
          lists.emplace(static_cast<std::size_t>(pick(2, 4)));
          for (auto& inner : *lists) inner = ints();
        }
        column.Set(row, lists);
        break;
      }
    }
  }
}

TEST(RowSchemas, GenericRoundTripForEveryClass) {
  std::mt19937 rng(20240601);
  for (const RowSchema* schema : DataRowRegistry::All()) {
    SCOPED_TRACE(std::string(schema->ClassName));
    for (int i = 0; i < 20; ++i) {
      auto original = schema->CreateRow();
      FillRandom(*original, rng);

      auto fromText = schema->CreateRow();
      ASSERT_TRUE(fromText->ParseDataRow(original->ToTextRow(), nullptr));
      EXPECT_TRUE(fromText->SameValues(*original)) << original->ToTextRow();

      framework::BinaryWriter writer;
      // The binary form is written from the row read back from text, so the final comparison with
      // the original covers both conversions in one chain.
      fromText->WriteBinary(writer);
      auto fromBinary = schema->CreateRow();
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(writer.Buffer().data());
      ASSERT_TRUE(fromBinary->ParseDataRow(bytes, 0, writer.Buffer().size(), nullptr));
      EXPECT_TRUE(fromBinary->SameValues(*original));
      EXPECT_EQ(fromBinary->ToTextRow(), original->ToTextRow());
    }
  }
}

TEST(RowSchemas, TableRoundTripTextBinaryTextBinary) {
  std::mt19937 rng(7);
  for (const RowSchema* schema : DataRowRegistry::All()) {
    framework::DataTable table(schema->RowType, std::nullopt);
    for (int i = 0; i < 5; ++i) {
      auto row = schema->CreateRow();
      FillRandom(*row, rng);
      table.AddDataRow(row);
    }
    std::string text = WriteTextTable(*schema, table);
    framework::DataTable a(schema->RowType, std::nullopt);
    ASSERT_TRUE(a.ParseData("a.txt", text).Ok);
    // Each step uses the table made by the one before: a is read from the text, b from a's binary.
    // If b writes the same text and the same binary again, nothing was lost or reordered in
    // between.
    std::string binary = WriteBinaryTable(a);
    framework::DataTable b(schema->RowType, std::nullopt);
    ASSERT_TRUE(b.ParseData("b.bytes", binary).Ok);
    EXPECT_EQ(WriteTextTable(*schema, b), text) << schema->ClassName;
    EXPECT_EQ(WriteBinaryTable(b), binary) << schema->ClassName;
  }
}

// Cell n holds n; the listed cells hold other text. Unread cells hold text no
// column type accepts, so a schema that reads one fails.
std::string Fixture(int count, std::initializer_list<std::pair<int, std::string_view>> overrides,
                    std::initializer_list<int> unread) {
  auto cells = testing::NumberedCells(count);
  cells[0] = "row note";
  // Overrides are applied after the unread markers, so a cell named in both lists gets the
  // override. Cell 1 keeps its own number unless it is named, which is why the rows have Id 1.
  for (int cell : unread) cells[static_cast<std::size_t>(cell)] = "#not read";
  for (auto [cell, text] : overrides) cells[static_cast<std::size_t>(cell)] = std::string(text);
  return testing::Join(cells);
}

TEST(RowFixtures, RoleNecessarilyEvent) {
  DRGameRoleNecessarilyEvent r;
  ASSERT_TRUE(r.ParseDataRow(Fixture(24, {{3, "True"}, {9, "False"}, {10, "cond"}, {22, "True"}}, {2, 8, 15}), nullptr));
  EXPECT_EQ(r.Id(), 1);
  EXPECT_TRUE(r.ActiveTriggering);
  EXPECT_EQ(r.EventType, 4);
  EXPECT_EQ(r.TitleId, 5);
  EXPECT_EQ(r.ContentId, 6);
  EXPECT_EQ(r.Age, 7);
  EXPECT_FALSE(r.AllowJailStatus);
  EXPECT_EQ(r.AdditionalCondition, "cond");
  EXPECT_EQ(r.OptionNum, 11);
  // A cell with a single number is read as a list of one, so an int list column can be checked by
  // its index too. An absent list would not compare equal.
  EXPECT_EQ(r.OptionPaymentType, Ints{12});
  EXPECT_EQ(r.OptionContentId, Ints{13});
  EXPECT_EQ(r.OptionTriggerEventId, Ints{14});
  EXPECT_EQ(r.OptionLogicData, Ints{16});
  EXPECT_EQ(r.OptionBaseGameMoney, Ints{17});
  EXPECT_EQ(r.OptionAffectInt, Ints{18});
  EXPECT_EQ(r.OptionAffectCharm, Ints{19});
  EXPECT_EQ(r.OptionAffectHealth, Ints{20});
  EXPECT_EQ(r.OptionAffectMood, Ints{21});
  EXPECT_TRUE(r.IsConfirmPanel);
  EXPECT_EQ(r.ConfirmContentId, Ints{23});
  // 24 cells less the note, the Id and the three unread cells leaves 19 columns, so this fails if
  // a column is added without a check above.
  EXPECT_EQ(r.Schema().Columns.size(), 19u);
}

TEST(RowFixtures, RoleRandomEventListsOfLists) {
  DRGameRoleRandomEvent r;
  // A bar separates inner lists and a comma the numbers in them: 1,2|3 becomes [1,2] and [3],
  // while 1|2 becomes two lists of one. Both the word null and an empty cell give an absent list.
  ASSERT_TRUE(r.ParseDataRow(Fixture(17, {{3, "false"}, {7, "1,2|3"}, {10, "null"}, {12, "c"}, {15, ""}, {16, "1|2"}}, {2, 11}),
                             nullptr));
  EXPECT_EQ(r.ContentFormat, (IntListList{{Ints{1, 2}, Ints{3}}}));
  EXPECT_EQ(r.MinimumAge, 8);
  EXPECT_EQ(r.MaxAge, 9);
  EXPECT_FALSE(r.ParticipantKinship);
  EXPECT_EQ(r.OptionNum, 13);
  EXPECT_EQ(r.OptionId, Ints{14});
  EXPECT_FALSE(r.OptionRandomId);
  EXPECT_EQ(r.OptionProbability, (IntListList{{Ints{1}, Ints{2}}}));
}

TEST(RowFixtures, FamilyHeirloomItemInfoFollowsItsColumnTable) {
  DRFamilyHeirloomItemInfo r;
  // The gaps at 2, 14, 17 and 20 break the run of indexes, so DecayPeriod comes from cell 15 and
  // BaseMaintenanceCost from 18; a schema that counted columns instead of cells would be off from
  // the first gap on.
  ASSERT_TRUE(r.ParseDataRow(Fixture(29, {{27, "Atlas"}, {28, "Sprite"}}, {2, 14, 17, 20}), nullptr));
  EXPECT_EQ(r.Quality, 3);
  EXPECT_EQ(r.BuffId, Ints{4});
  EXPECT_EQ(r.NameId, 5);
  EXPECT_EQ(r.DescriptionId, 6);
  EXPECT_EQ(r.BasePriceMin, 7);
  EXPECT_EQ(r.BasePriceMax, 8);
  EXPECT_EQ(r.BasePriceMaxLimit, 9);
  EXPECT_EQ(r.InitialPerGenGrowth, 10);
  EXPECT_EQ(r.MaxGrowthGenerations, 11);
  EXPECT_EQ(r.InitialDurabilityRange, Ints{12});
  EXPECT_EQ(r.DurabilityCurvatureK, 13);
  EXPECT_EQ(r.DecayPeriod, 15);
  EXPECT_EQ(r.DecayFactor, 16);
  EXPECT_EQ(r.BaseMaintenanceCost, 18);
  EXPECT_EQ(r.RepairDifficultyFactor, 19);
  EXPECT_EQ(r.ActivitiesSwitch, Ints{21});
  EXPECT_EQ(r.Discard_AffectAttr, Ints{22});
  EXPECT_EQ(r.Play_AffectMood, 23);
  EXPECT_EQ(r.Use_MaxUses, 24);
  EXPECT_EQ(r.Use_AffectAttr, Ints{25});
  EXPECT_EQ(r.Use_AffectMoney, 26);
  EXPECT_EQ(r.AtlasName, "Atlas");
  EXPECT_EQ(r.SpriteName, "Sprite");
}

TEST(RowFixtures, EconomyRows) {
  DRGameInvestRoleOccupation job;
  ASSERT_TRUE(job.ParseDataRow(Fixture(21, {}, {2, 4, 7}), nullptr));
  EXPECT_EQ(job.BuildingType, 3);
  EXPECT_EQ(job.Industry, 5);
  EXPECT_EQ(job.IndustryCoefficient, 6);
  EXPECT_EQ(job.PostNameIds, Ints{8});
  EXPECT_EQ(job.BasicSalaryMin, 9);
  EXPECT_EQ(job.BasicSalaryMax, 10);
  EXPECT_EQ(job.BuildingLevelCoefficient, Ints{11});
  EXPECT_EQ(job.BiasedAttribute, 12);
  EXPECT_EQ(job.BiasedAttributeCoefficient, 13);
  EXPECT_EQ(job.AttributeCoefficient, 14);
  EXPECT_EQ(job.SalaryCoefficientMin, 15);
  EXPECT_EQ(job.SalaryCoefficientMax, 16);
  EXPECT_EQ(job.IntelligenceCoefficient, 17);
  EXPECT_EQ(job.CharmCoefficient, 18);
  EXPECT_EQ(job.HealthCoefficient, 19);
  EXPECT_EQ(job.MoodCoefficient, 20);

  DRGameAchievementInfo achievement;
  ASSERT_TRUE(achievement.ParseDataRow(Fixture(12, {{9, "c"}, {10, "a"}, {11, "s"}}, {2, 3, 7}), nullptr));
  EXPECT_EQ(achievement.TypeId, 4);
  EXPECT_EQ(achievement.NameId, 5);
  EXPECT_EQ(achievement.DescriptionId, 6);
  EXPECT_EQ(achievement.DataChangeType, 8);
  EXPECT_EQ(achievement.Condition, "c");

  DRGameInvestBusinessInfo business;
  ASSERT_TRUE(business.ParseDataRow(Fixture(23, {{6, "null"}}, {2}), nullptr));
  EXPECT_FALSE(business.PostsInfo);
  EXPECT_EQ(business.ShowTitle, 20);
  EXPECT_EQ(business.SpriteName, "22");

  // The scene row's binary form, written out by hand in catalogue order.
  DRGameInvestSceneData scene;
  // Every value is below 128 and so takes one byte, which lets eight bytes stand for eight fields.
  // The numbers differ from each other, so two swapped fields would show.
  std::string bytes = testing::Bytes({9, 3, 4, 5, 6, 7, 8, 1});
  ASSERT_TRUE(scene.ParseDataRow(reinterpret_cast<const std::uint8_t*>(bytes.data()), 0, bytes.size(), nullptr));
  EXPECT_EQ(scene.Id(), 9);
  EXPECT_EQ(scene.AreaId, 3);
  EXPECT_EQ(scene.BuildingId, 4);
  EXPECT_EQ(scene.PointX, 5);
  EXPECT_EQ(scene.PointY, 6);
  EXPECT_EQ(scene.BuildingType, 7);
  EXPECT_EQ(scene.InitLevel, 8);
  EXPECT_TRUE(scene.InitPlayerIsHave);
}

TEST(RowFixtures, PresentationRows) {
  DRSound sound;
  ASSERT_TRUE(sound.ParseDataRow(Fixture(11, {{3, "Dir"}, {4, "Name"}, {5, "1.5"}, {7, "TRUE"}, {8, "0.25"}, {9, "0.5"}, {10, "30.5"}}, {2}),
                                 nullptr));
  EXPECT_EQ(sound.AssetDirectory, "Dir");
  EXPECT_EQ(sound.AssetName, "Name");
  EXPECT_FLOAT_EQ(sound.Length, 1.5f);
  EXPECT_EQ(sound.Priority, 6);
  EXPECT_TRUE(sound.Loop);
  EXPECT_FLOAT_EQ(sound.Volume, 0.25f);
  EXPECT_FLOAT_EQ(sound.SpatialBlend, 0.5f);
  EXPECT_FLOAT_EQ(sound.MaxDistance, 30.5f);

  DRModel model;
  ASSERT_TRUE(model.ParseDataRow(Fixture(6, {{3, "1"}, {4, "Invest"}, {5, "Building"}}, {2}), nullptr));
  EXPECT_EQ(model.AssetType, 1);
  EXPECT_EQ(model.AssetDirectory, "Invest");
  EXPECT_EQ(model.AssetName, "Building");

  DRSelectRoleInfo role;
  ASSERT_TRUE(role.ParseDataRow(Fixture(10, {}, {2}), nullptr));
  EXPECT_EQ(role.HeadInfoId, 3);
  EXPECT_EQ(role.PaymentType, 4);
  EXPECT_EQ(role.PaymentAmount, 5);
  EXPECT_EQ(role.InitMood, 9);

  DRRoleHeadInfo head;
  ASSERT_TRUE(head.ParseDataRow(Fixture(9, {{3, "False"}, {7, "Atlas"}, {8, "Sprite"}}, {2}), nullptr));
  EXPECT_FALSE(head.Gender);
  EXPECT_EQ(head.RaceType, 4);
  EXPECT_EQ(head.AgeType, 5);
  EXPECT_EQ(head.GroupType, 6);
  EXPECT_EQ(head.SpriteName, "Sprite");
}

TEST(RowSchemas, ValuesReachableThroughTheSchema) {
  DRUIForm form;
  ASSERT_TRUE(form.ParseDataRow(testing::TabRow({"", "100", "", "DemoMainForm", "Default", "False", "True"}), nullptr));
  const RowSchema& schema = DRUIForm::StaticSchema();
  const ColumnSchema* name = schema.FindColumn("AssetName");
  ASSERT_TRUE(name);
  EXPECT_EQ(*std::get<const std::string*>(name->Get(form)), "DemoMainForm");
  name->Set(form, std::string("Other"));
  EXPECT_EQ(form.AssetName, "Other");
  // The type is checked when the value is set: an int offered to a string column throws instead of
  // being converted to text.
  EXPECT_THROW(name->Set(form, 5), framework::FrameworkException);

  DRGameBuffInfo buff;
  ASSERT_TRUE(buff.ParseDataRow(Fixture(17, {{8, "True"}}, {2, 6, 12, 14}), nullptr));
  const FamilySchema& parameter = DRGameBuffInfo::StaticSchema().Families[1];
  EXPECT_EQ(parameter.Stem, "Parameter");
  EXPECT_EQ(parameter.Count(buff), 1);
  EXPECT_EQ(*std::get<const std::int32_t*>(parameter.Get(buff, 1)), 15);
  // Get counts from 1 and GetAt from 0, so the same argument 1 is the one member for the first and
  // past the end for the second.
  EXPECT_THROW(parameter.GetAt(buff, 1), framework::FrameworkException);
}

}  // namespace
}  // namespace Brackenly
