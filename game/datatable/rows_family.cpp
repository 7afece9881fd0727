// Column schemas of the family row classes: cell numbers and types as in the row catalogue.
#include "game/datatable/rows_family.h"

namespace Brackenly {

const RowSchema& DRGameFamilyNecessarilyEvent::StaticSchema() {
  using Row = DRGameFamilyNecessarilyEvent;
  // Gaps at cells 8 and 14 split the columns into three runs. The 19 columns, 3 unread cells and
  // cells 0 and 1 make 24 cells, one more than the highest cell, 23.
  static constexpr ColumnSchema kColumns[] = {
      BRK_COLUMN(ActiveTriggering, 3),
      BRK_COLUMN(MaxTriggerCount, 4),
      BRK_COLUMN(EventType, 5),
      BRK_COLUMN(TitleId, 6),
      BRK_COLUMN(ContentId, 7),
      BRK_COLUMN(Condition, 9),
      BRK_COLUMN(OptionNum, 10),
      BRK_COLUMN(OptionPaymentType, 11),
      BRK_COLUMN(OptionContentId, 12),
      BRK_COLUMN(OptionTriggerEventId, 13),
      BRK_COLUMN(OptionLogicData, 15),
      BRK_COLUMN(IsFormatBaseGameMoney, 16),
      BRK_COLUMN(OptionBaseGameMoney, 17),
      BRK_COLUMN(OptionAffectInt, 18),
      BRK_COLUMN(OptionAffectCharm, 19),
      BRK_COLUMN(OptionAffectHealth, 20),
      BRK_COLUMN(OptionAffectMood, 21),
      BRK_COLUMN(IsConfirmPanel, 22),
      BRK_COLUMN(ConfirmContentId, 23),
  };
  static constexpr int kUnreadCells[] = {2, 8, 14};
  static const RowSchema schema = BRK_ROW_SCHEMA(DRGameFamilyNecessarilyEvent, kColumns, kUnreadCells);
  return schema;
}

const RowSchema& DRGameFamilyRandomEventBase::StaticSchema() {
  using Row = DRGameFamilyRandomEventBase;
  // Four of these columns belong to families, whose members are named stem, underscore, number.
  // EventCondition does not fit that form and stays an ordinary column.
  static constexpr ColumnSchema kColumns[] = {
      BRK_COLUMN(BaseWeights, 3),
      BRK_COLUMN(EventCondition, 4),
      BRK_COLUMN(CoolingType, 5),
      BRK_COLUMN(CoolingCycle, 6),
      BRK_COLUMN(MaxRejectNumber, 7),
      BRK_COLUMN(Condition_1, 8),
      BRK_COLUMN(ConditionFactor_1, 9),
      BRK_COLUMN(Condition_2, 10),
      BRK_COLUMN(ConditionFactor_2, 11),
  };
  static constexpr int kUnreadCells[] = {2};
  // Pairs of number and index in kColumns. Each condition is followed by its factor, so the
  // indices within a family step by two: Condition_1 and Condition_2 are entries 5 and 7, their
  // factors 6 and 8. A column inserted above Condition_1 moves all four up by one, and
  // ValidateRowSchema reports a mismatch until the pairs follow.
  static constexpr FamilyMember kCondition[] = {{1, 5}, {2, 7}};
  static constexpr FamilyMember kConditionFactor[] = {{1, 6}, {2, 8}};
  // The types std::string and std::int32_t have to match both the inherited or declared arrays and
  // the numbered columns. ValidateRowSchema compares them with the columns; the arrays are reached
  // through a void pointer and are not compared.
  static constexpr FamilySchema kFamilies[] = {
      MakeFamily<Row, &Row::m_Condition_, std::string>("Condition", kCondition),
      MakeFamily<Row, &Row::m_ConditionFactor_, std::int32_t>("ConditionFactor", kConditionFactor),
  };
  static const RowSchema schema = BRK_ROW_SCHEMA(DRGameFamilyRandomEventBase, kColumns, kUnreadCells, kFamilies);
  return schema;
}

const RowSchema& DRGameFamilyRandomEvent::StaticSchema() {
  using Row = DRGameFamilyRandomEvent;
  // OptionNum comes right after ContentFormat in binary order although cell 8 lies between them in
  // the text, since unread cells have no entry here.
  static constexpr ColumnSchema kColumns[] = {
      BRK_COLUMN(ActiveTriggering, 3),
      BRK_COLUMN(EventType, 4),
      BRK_COLUMN(TitleId, 5),
      BRK_COLUMN(ContentId, 6),
      BRK_COLUMN(ContentFormat, 7),
      BRK_COLUMN(OptionNum, 9),
      BRK_COLUMN(OptionId, 10),
  };
  static constexpr int kUnreadCells[] = {2, 8};
  static const RowSchema schema = BRK_ROW_SCHEMA(DRGameFamilyRandomEvent, kColumns, kUnreadCells);
  return schema;
}

const RowSchema& DRGameFamilyRandomEventOptionInfo::StaticSchema() {
  using Row = DRGameFamilyRandomEventOptionInfo;
  // The 18 columns fill cells 3 to 20, so a column's index is its cell minus 3: LogicData is entry
  // 14 in cell 17. That stops holding as soon as a cell in between goes unread.
  static constexpr ColumnSchema kColumns[] = {
      BRK_COLUMN(OptionProcessingType, 3),
      BRK_COLUMN(PaymentType, 4),
      BRK_COLUMN(ContentId, 5),
      BRK_COLUMN(ContentFormat, 6),
      BRK_COLUMN(IsFormatBaseGameMoney, 7),
      BRK_COLUMN(BaseGameMoney, 8),
      BRK_COLUMN(AffectRoleType, 9),
      BRK_COLUMN(AffectInt, 10),
      BRK_COLUMN(AffectCharm, 11),
      BRK_COLUMN(AffectHealth, 12),
      BRK_COLUMN(AffectMood, 13),
      BRK_COLUMN(AffectJobExp, 14),
      BRK_COLUMN(AffectSalary, 15),
      BRK_COLUMN(TriggerEventId, 16),
      BRK_COLUMN(LogicData, 17),
      BRK_COLUMN(IsConfirmPanel, 18),
      BRK_COLUMN(ConfirmContentId, 19),
      BRK_COLUMN(ConfirmContentFormat, 20),
  };
  static constexpr int kUnreadCells[] = {2};
  static const RowSchema schema = BRK_ROW_SCHEMA(DRGameFamilyRandomEventOptionInfo, kColumns, kUnreadCells);
  return schema;
}

const RowSchema& DRFamilyHeirloomItemInfo::StaticSchema() {
  using Row = DRFamilyHeirloomItemInfo;
  // The underscore in names such as Use_MaxUses does not make a family, because no number follows
  // it; this schema therefore passes no families.
  static constexpr ColumnSchema kColumns[] = {
      BRK_COLUMN(Quality, 3),
      BRK_COLUMN(BuffId, 4),
      BRK_COLUMN(NameId, 5),
      BRK_COLUMN(DescriptionId, 6),
      BRK_COLUMN(BasePriceMin, 7),
      BRK_COLUMN(BasePriceMax, 8),
      BRK_COLUMN(BasePriceMaxLimit, 9),
      BRK_COLUMN(InitialPerGenGrowth, 10),
      BRK_COLUMN(MaxGrowthGenerations, 11),
      BRK_COLUMN(InitialDurabilityRange, 12),
      BRK_COLUMN(DurabilityCurvatureK, 13),
      BRK_COLUMN(DecayPeriod, 15),
      BRK_COLUMN(DecayFactor, 16),
      BRK_COLUMN(BaseMaintenanceCost, 18),
      BRK_COLUMN(RepairDifficultyFactor, 19),
      BRK_COLUMN(ActivitiesSwitch, 21),
      BRK_COLUMN(Discard_AffectAttr, 22),
      BRK_COLUMN(Play_AffectMood, 23),
      BRK_COLUMN(Use_MaxUses, 24),
      BRK_COLUMN(Use_AffectAttr, 25),
      BRK_COLUMN(Use_AffectMoney, 26),
      BRK_COLUMN(AtlasName, 27),
      BRK_COLUMN(SpriteName, 28),
  };
  // With 23 columns and cells 0 and 1, these four give 29 cells, well within kMaxSchemaCells.
  // Their order does not matter to MakeRowSchema or ValidateRowSchema, which take a maximum and
  // count uses, but a cell listed twice is reported.
  static constexpr int kUnreadCells[] = {2, 14, 17, 20};
  static const RowSchema schema = BRK_ROW_SCHEMA(DRFamilyHeirloomItemInfo, kColumns, kUnreadCells);
  return schema;
}

}  // namespace Brackenly
