// Column schemas of the economy row classes: cell numbers and types as in the row catalogue.
#include "game/datatable/rows_economy.h"

namespace Brackenly {

// Builds the schema on the first call and returns the same object from then on; the language makes
// that initialisation thread-safe. The schema holds spans over the two tables, so they have to be
// static as well.
const RowSchema& DRGameInvestSceneData::StaticSchema() {
  using Row = DRGameInvestSceneData;
  // BRK_COLUMN expands to &Row::member, which is why the alias Row comes first. Entries must stay
  // in ascending cell order, because their order here is also the binary order.
  static constexpr ColumnSchema kColumns[] = {
      BRK_COLUMN(AreaId, 3),
      BRK_COLUMN(BuildingId, 4),
      BRK_COLUMN(PointX, 5),
      BRK_COLUMN(PointY, 6),
      BRK_COLUMN(BuildingType, 7),
      BRK_COLUMN(InitLevel, 8),
      BRK_COLUMN(InitPlayerIsHave, 9),
  };
  // Cell 0 and the Id in cell 1 are implied and belong in neither list. Cell 2 has no column, so
  // it has to be named here to be accounted for.
  static constexpr int kUnreadCells[] = {2};
  static const RowSchema schema = BRK_ROW_SCHEMA(DRGameInvestSceneData, kColumns, kUnreadCells);
  return schema;
}

const RowSchema& DRGameInvestHouseInfo::StaticSchema() {
  using Row = DRGameInvestHouseInfo;
  // Cells 3 to 12 follow without a gap, so a text row needs 13 cells. AtlasName and SpriteName are
  // String columns, the others Int.
  static constexpr ColumnSchema kColumns[] = {
      BRK_COLUMN(Level, 3),
      BRK_COLUMN(Galleryful, 4),
      BRK_COLUMN(UnLockMoney, 5),
      BRK_COLUMN(UnLockAd, 6),
      BRK_COLUMN(UpgradeMoney, 7),
      BRK_COLUMN(UpgradeAd, 8),
      BRK_COLUMN(SellMoney, 9),
      BRK_COLUMN(ShowTitle, 10),
      BRK_COLUMN(AtlasName, 11),
      BRK_COLUMN(SpriteName, 12),
  };
  static constexpr int kUnreadCells[] = {2};
  static const RowSchema schema = BRK_ROW_SCHEMA(DRGameInvestHouseInfo, kColumns, kUnreadCells);
  return schema;
}

const RowSchema& DRGameInvestBusinessInfo::StaticSchema() {
  using Row = DRGameInvestBusinessInfo;
  // PostsInfo in cell 6 is a list of lists between plain Int columns. The 20 columns, one unread
  // cell and cells 0 and 1 add up to 23, one more than the highest cell, 22.
  static constexpr ColumnSchema kColumns[] = {
      BRK_COLUMN(BuildingType, 3),
      BRK_COLUMN(Level, 4),
      BRK_COLUMN(PostsNum, 5),
      BRK_COLUMN(PostsInfo, 6),
      BRK_COLUMN(UnLockMoney, 7),
      BRK_COLUMN(UnLockAd, 8),
      BRK_COLUMN(UpgradeMoney, 9),
      BRK_COLUMN(UpgradeAd, 10),
      BRK_COLUMN(SellMoney, 11),
      BRK_COLUMN(MaxMakeMoney, 12),
      BRK_COLUMN(BaseCost, 13),
      BRK_COLUMN(BaseMakeMoney, 14),
      BRK_COLUMN(LevelCoefficient, 15),
      BRK_COLUMN(StaffCoefficient, 16),
      BRK_COLUMN(VacancyCoefficient, 17),
      BRK_COLUMN(MarketCoefficientMin, 18),
      BRK_COLUMN(MarketCoefficientMax, 19),
      BRK_COLUMN(ShowTitle, 20),
      BRK_COLUMN(AtlasName, 21),
      BRK_COLUMN(SpriteName, 22),
  };
  static constexpr int kUnreadCells[] = {2};
  static const RowSchema schema = BRK_ROW_SCHEMA(DRGameInvestBusinessInfo, kColumns, kUnreadCells);
  return schema;
}

const RowSchema& DRGameInvestRoleOccupation::StaticSchema() {
  using Row = DRGameInvestRoleOccupation;
  // Skipped cells make a column's index and its cell drift apart: Industry is entry 1 but cell 5,
  // PostNameIds entry 3 but cell 8.
  static constexpr ColumnSchema kColumns[] = {
      BRK_COLUMN(BuildingType, 3),
      BRK_COLUMN(Industry, 5),
      BRK_COLUMN(IndustryCoefficient, 6),
      BRK_COLUMN(PostNameIds, 8),
      BRK_COLUMN(BasicSalaryMin, 9),
      BRK_COLUMN(BasicSalaryMax, 10),
      BRK_COLUMN(BuildingLevelCoefficient, 11),
      BRK_COLUMN(BiasedAttribute, 12),
      BRK_COLUMN(BiasedAttributeCoefficient, 13),
      BRK_COLUMN(AttributeCoefficient, 14),
      BRK_COLUMN(SalaryCoefficientMin, 15),
      BRK_COLUMN(SalaryCoefficientMax, 16),
      BRK_COLUMN(IntelligenceCoefficient, 17),
      BRK_COLUMN(CharmCoefficient, 18),
      BRK_COLUMN(HealthCoefficient, 19),
      BRK_COLUMN(MoodCoefficient, 20),
  };
  // To start reading one of these cells, take its number out of this list and add a column at the
  // matching place in kColumns. Doing just one of the two leaves the cell used 0 or 2 times.
  static constexpr int kUnreadCells[] = {2, 4, 7};
  static const RowSchema schema = BRK_ROW_SCHEMA(DRGameInvestRoleOccupation, kColumns, kUnreadCells);
  return schema;
}

const RowSchema& DRGameInvestBusinessServantInfo::StaticSchema() {
  using Row = DRGameInvestBusinessServantInfo;
  // Gender is a Bool and PaymentType a Byte; the rest are Int. The highest cell, 13, makes the
  // count 14.
  static constexpr ColumnSchema kColumns[] = {
      BRK_COLUMN(Gender, 3),
      BRK_COLUMN(RaceType, 4),
      BRK_COLUMN(GroupType, 5),
      BRK_COLUMN(NameId, 6),
      BRK_COLUMN(Age, 7),
      BRK_COLUMN(PaymentType, 8),
      BRK_COLUMN(PaymentAmount, 9),
      BRK_COLUMN(InitInt, 10),
      BRK_COLUMN(InitCharm, 11),
      BRK_COLUMN(InitHealth, 12),
      BRK_COLUMN(InitMood, 13),
  };
  static constexpr int kUnreadCells[] = {2};
  static const RowSchema schema = BRK_ROW_SCHEMA(DRGameInvestBusinessServantInfo, kColumns, kUnreadCells);
  return schema;
}

const RowSchema& DRGameBuffInfo::StaticSchema() {
  using Row = DRGameBuffInfo;
  static constexpr ColumnSchema kColumns[] = {
      BRK_COLUMN(UILocationType, 3),
      BRK_COLUMN(UIFormID, 4),
      BRK_COLUMN(UIDescribeId, 5),
      BRK_COLUMN(OtherContentId, 7),
      BRK_COLUMN(IsFormatParameter_1, 8),
      BRK_COLUMN(IconAtlasName, 9),
      BRK_COLUMN(IconSpriteName, 10),
      BRK_COLUMN(BuffType, 11),
      BRK_COLUMN(ParameterType, 13),
      BRK_COLUMN(Parameter_1, 15),
      BRK_COLUMN(Duration, 16),
  };
  // With the 11 columns and cells 0 and 1, these four fill cells 0 to 16 exactly once.
  static constexpr int kUnreadCells[] = {2, 6, 12, 14};
  // Each pair is the number in the column name and the index in kColumns, not the text cell.
  // IsFormatParameter_1 is entry 4 although its cell is 8, and Parameter_1 is entry 9 although its
  // cell is 15. Inserting or removing a column above them shifts these indices.
  static constexpr FamilyMember kIsFormatParameter[] = {{1, 4}};
  static constexpr FamilyMember kParameter[] = {{1, 9}};
  // The last template argument must be the element type of the array: FieldOf returns a void
  // pointer, and FamilySchema casts it back by this type alone.
  static constexpr FamilySchema kFamilies[] = {
      MakeFamily<Row, &Row::m_IsFormatParameter_, bool>("IsFormatParameter", kIsFormatParameter),
      MakeFamily<Row, &Row::m_Parameter_, std::int32_t>("Parameter", kParameter),
  };
  // The families are the macro's optional argument; a schema that leaves it out gets an empty
  // span.
  static const RowSchema schema = BRK_ROW_SCHEMA(DRGameBuffInfo, kColumns, kUnreadCells, kFamilies);
  return schema;
}

const RowSchema& DRGameActivityInfo::StaticSchema() {
  using Row = DRGameActivityInfo;
  // All 14 columns are Int, so swapping two names still passes ValidateRowSchema and would simply
  // put values in the wrong fields. Check name against cell by hand when editing.
  static constexpr ColumnSchema kColumns[] = {
      BRK_COLUMN(TriggerType, 3),
      BRK_COLUMN(TriggerId, 4),
      BRK_COLUMN(UnShowUITriggerId, 5),
      BRK_COLUMN(UIFormID, 6),
      BRK_COLUMN(UIShowType, 7),
      BRK_COLUMN(RefreshType, 8),
      BRK_COLUMN(Maximum, 9),
      BRK_COLUMN(TriggerIntervalTime, 10),
      BRK_COLUMN(EntryDuration, 11),
      BRK_COLUMN(EntranceDescribeId, 12),
      BRK_COLUMN(TitleId, 13),
      BRK_COLUMN(PopupIconFormID, 14),
      BRK_COLUMN(ContentId, 15),
      BRK_COLUMN(ButtonTextId, 16),
  };
  static constexpr int kUnreadCells[] = {2};
  static const RowSchema schema = BRK_ROW_SCHEMA(DRGameActivityInfo, kColumns, kUnreadCells);
  return schema;
}

const RowSchema& DRGameAchievementInfo::StaticSchema() {
  using Row = DRGameAchievementInfo;
  // The first column is in cell 4 because cells 2 and 3 are both unread. Condition has no number
  // in its name here, so it is an ordinary String column and needs no family.
  static constexpr ColumnSchema kColumns[] = {
      BRK_COLUMN(TypeId, 4),
      BRK_COLUMN(NameId, 5),
      BRK_COLUMN(DescriptionId, 6),
      BRK_COLUMN(DataChangeType, 8),
      BRK_COLUMN(Condition, 9),
      BRK_COLUMN(AtlasName, 10),
      BRK_COLUMN(SpriteName, 11),
  };
  static constexpr int kUnreadCells[] = {2, 3, 7};
  static const RowSchema schema = BRK_ROW_SCHEMA(DRGameAchievementInfo, kColumns, kUnreadCells);
  return schema;
}

const RowSchema& DRGameLifeTreeGiftItemInfo::StaticSchema() {
  using Row = DRGameLifeTreeGiftItemInfo;
  // IsAutoClaim is a Bool and RewardList an IntList. Cell 4, between RewardType and IsAutoClaim,
  // is left out and listed below.
  static constexpr ColumnSchema kColumns[] = {
      BRK_COLUMN(RewardType, 3),
      BRK_COLUMN(IsAutoClaim, 5),
      BRK_COLUMN(RewardList, 6),
      BRK_COLUMN(DescribeId, 7),
      BRK_COLUMN(AtlasName, 8),
      BRK_COLUMN(SpriteName, 9),
  };
  static constexpr int kUnreadCells[] = {2, 4};
  static const RowSchema schema = BRK_ROW_SCHEMA(DRGameLifeTreeGiftItemInfo, kColumns, kUnreadCells);
  return schema;
}

const RowSchema& DRGameLifeTreeSystemPanelInfo::StaticSchema() {
  using Row = DRGameLifeTreeSystemPanelInfo;
  // A column added after GiftItemId would take cell 5, and MakeRowSchema would then raise the
  // required cells of a text row from 5 to 6.
  static constexpr ColumnSchema kColumns[] = {
      BRK_COLUMN(StarCount, 3),
      BRK_COLUMN(GiftItemId, 4),
  };
  static constexpr int kUnreadCells[] = {2};
  static const RowSchema schema = BRK_ROW_SCHEMA(DRGameLifeTreeSystemPanelInfo, kColumns, kUnreadCells);
  return schema;
}

}  // namespace Brackenly
