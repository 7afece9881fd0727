// Column schemas of the role row classes: cell numbers and types as in the row catalogue.
#include "game/datatable/rows_role.h"

namespace Brackenly {

// Maps the role tables' cells to members for the shared parser and writer in SchemaDataRow. Each
// table pairs a list of columns with a list of cells that no column reads, and the returned schema
// lives for the rest of the program. Entry order fixes the binary layout, and gaps in the cell
// numbers leave no trace there. One class also lists families, which group its numbered columns
// and are generated once the columns have been filled.
const RowSchema& DRGameRoleNecessarilyEvent::StaticSchema() {
  using Row = DRGameRoleNecessarilyEvent;
  // Cell numbers and positions drift apart after a gap: AllowJailStatus is cell 9 but entry 5
  // counting from zero, and OptionLogicData is cell 16 but entry 11. In binary, OptionLogicData
  // directly follows OptionTriggerEventId.
  static constexpr ColumnSchema kColumns[] = {
      BRK_COLUMN(ActiveTriggering, 3),
      BRK_COLUMN(EventType, 4),
      BRK_COLUMN(TitleId, 5),
      BRK_COLUMN(ContentId, 6),
      BRK_COLUMN(Age, 7),
      BRK_COLUMN(AllowJailStatus, 9),
      BRK_COLUMN(AdditionalCondition, 10),
      BRK_COLUMN(OptionNum, 11),
      BRK_COLUMN(OptionPaymentType, 12),
      BRK_COLUMN(OptionContentId, 13),
      BRK_COLUMN(OptionTriggerEventId, 14),
      BRK_COLUMN(OptionLogicData, 16),
      BRK_COLUMN(OptionBaseGameMoney, 17),
      BRK_COLUMN(OptionAffectInt, 18),
      BRK_COLUMN(OptionAffectCharm, 19),
      BRK_COLUMN(OptionAffectHealth, 20),
      BRK_COLUMN(OptionAffectMood, 21),
      BRK_COLUMN(IsConfirmPanel, 22),
      BRK_COLUMN(ConfirmContentId, 23),
  };
  // These cells must stay in the text table even though their content is ignored, because cells
  // are found by counting tabs. Removing one would shift every later column.
  static constexpr int kUnreadCells[] = {2, 8, 15};
  static const RowSchema schema = BRK_ROW_SCHEMA(DRGameRoleNecessarilyEvent, kColumns, kUnreadCells);
  return schema;
}

const RowSchema& DRGameRoleRandomEventBase::StaticSchema() {
  using Row = DRGameRoleRandomEventBase;
  static constexpr ColumnSchema kColumns[] = {
      BRK_COLUMN(AllowJailStatus, 3),
      BRK_COLUMN(BaseWeights, 4),
      BRK_COLUMN(CoolingType, 5),
      BRK_COLUMN(CoolingCycle, 6),
      BRK_COLUMN(MaxRejectNumber, 7),
      BRK_COLUMN(Condition_1, 8),
      BRK_COLUMN(ConditionFactor_1, 9),
      BRK_COLUMN(Condition_2, 10),
      BRK_COLUMN(ConditionFactor_2, 11),
  };
  static constexpr int kUnreadCells[] = {2};
  // Each pair is the number in the column name and the zero-based position in kColumns, not the
  // cell number. So {1, 5} is Condition_1, entry 5 though cell 8, and {2, 7} is Condition_2, entry
  // 7 though cell 10. Inserting or moving a column above them means updating these positions.
  static constexpr FamilyMember kCondition[] = {{1, 5}, {2, 7}};
  // The factors interleave with the conditions, hence positions 6 and 8 for ConditionFactor_1 and
  // ConditionFactor_2.
  static constexpr FamilyMember kConditionFactor[] = {{1, 6}, {2, 8}};
  // The element type given to MakeFamily has to match the columns the positions point to: strings
  // for Condition, 32-bit integers for ConditionFactor. The m_ members come from a base class, not
  // from the row itself.
  static constexpr FamilySchema kFamilies[] = {
      MakeFamily<Row, &Row::m_Condition_, std::string>("Condition", kCondition),
      MakeFamily<Row, &Row::m_ConditionFactor_, std::int32_t>("ConditionFactor", kConditionFactor),
  };
  // The extra kFamilies argument is what gives GeneratePropertyArray something to do for this
  // class; the other schemas here pass none.
  static const RowSchema schema = BRK_ROW_SCHEMA(DRGameRoleRandomEventBase, kColumns, kUnreadCells, kFamilies);
  return schema;
}

const RowSchema& DRGameRoleRandomEvent::StaticSchema() {
  using Row = DRGameRoleRandomEvent;
  static constexpr ColumnSchema kColumns[] = {
      BRK_COLUMN(ActiveTriggering, 3),
      BRK_COLUMN(EventType, 4),
      BRK_COLUMN(TitleId, 5),
      BRK_COLUMN(ContentId, 6),
      BRK_COLUMN(ContentFormat, 7),
      BRK_COLUMN(MinimumAge, 8),
      BRK_COLUMN(MaxAge, 9),
      BRK_COLUMN(ParticipantKinship, 10),
      BRK_COLUMN(AdditionalCondition, 12),
      BRK_COLUMN(OptionNum, 13),
      BRK_COLUMN(OptionId, 14),
      BRK_COLUMN(OptionRandomId, 15),
      BRK_COLUMN(OptionProbability, 16),
  };
  // With cell 11 skipped, AdditionalCondition at cell 12 is entry 8, right behind
  // ParticipantKinship in the binary form.
  static constexpr int kUnreadCells[] = {2, 11};
  static const RowSchema schema = BRK_ROW_SCHEMA(DRGameRoleRandomEvent, kColumns, kUnreadCells);
  return schema;
}

const RowSchema& DRGameRoleRandomEventOptionInfo::StaticSchema() {
  using Row = DRGameRoleRandomEventOptionInfo;
  // Cells 3 to 22 run without a gap, so an entry's position is its cell number minus 3.
  static constexpr ColumnSchema kColumns[] = {
      BRK_COLUMN(OptionProcessingType, 3),
      BRK_COLUMN(PaymentType, 4),
      BRK_COLUMN(ContentId, 5),
      BRK_COLUMN(ContentFormat, 6),
      BRK_COLUMN(IsFormatBaseGameMoney, 7),
      BRK_COLUMN(BaseGameMoney, 8),
      BRK_COLUMN(AffectRoleType, 9),
      BRK_COLUMN(AffectBestiality, 10),
      BRK_COLUMN(AffectInt, 11),
      BRK_COLUMN(AffectCharm, 12),
      BRK_COLUMN(AffectHealth, 13),
      BRK_COLUMN(AffectMood, 14),
      BRK_COLUMN(AffectJobExp, 15),
      BRK_COLUMN(AffectSalary, 16),
      BRK_COLUMN(TriggerEventId, 17),
      BRK_COLUMN(LogicData, 18),
      BRK_COLUMN(HeirloomEventChance, 19),
      BRK_COLUMN(IsConfirmPanel, 20),
      BRK_COLUMN(ConfirmContentId, 21),
      BRK_COLUMN(ConfirmContentFormat, 22),
  };
  static constexpr int kUnreadCells[] = {2};
  static const RowSchema schema = BRK_ROW_SCHEMA(DRGameRoleRandomEventOptionInfo, kColumns, kUnreadCells);
  return schema;
}

const RowSchema& DRRoleOccupation::StaticSchema() {
  using Row = DRRoleOccupation;
  static constexpr ColumnSchema kColumns[] = {
      BRK_COLUMN(Industry, 3),
      BRK_COLUMN(Profession, 4),
      BRK_COLUMN(WageCoefficient, 5),
      BRK_COLUMN(AttributeBias, 6),
      BRK_COLUMN(NeedSchoolLevel, 7),
      BRK_COLUMN(NeedEducationalLevel, 8),
      BRK_COLUMN(MinimumAge, 9),
      BRK_COLUMN(MaxAge, 10),
      BRK_COLUMN(InternJobBaseMoney, 12),
      BRK_COLUMN(JobLevelMax, 13),
      BRK_COLUMN(JobTitle, 14),
      BRK_COLUMN(JobExp, 15),
      BRK_COLUMN(JobBaseMoney, 16),
      BRK_COLUMN(PayJobTitle, 17),
      BRK_COLUMN(PayJobMakeMoney, 18),
      BRK_COLUMN(PayType, 19),
      BRK_COLUMN(PayNumber, 20),
  };
  // The skipped cell 11 lies between MaxAge and InternJobBaseMoney, which are neighbours in binary
  // but two cells apart in text.
  static constexpr int kUnreadCells[] = {2, 11};
  static const RowSchema schema = BRK_ROW_SCHEMA(DRRoleOccupation, kColumns, kUnreadCells);
  return schema;
}

const RowSchema& DRRoleSchoolAssociation::StaticSchema() {
  using Row = DRRoleSchoolAssociation;
  static constexpr ColumnSchema kColumns[] = {
      BRK_COLUMN(NameId, 3),
      BRK_COLUMN(NeedSchoolLevel, 4),
      BRK_COLUMN(IsNeedVIPClubPack, 5),
      BRK_COLUMN(LinkedJobId, 6),
      BRK_COLUMN(AddStartProficiency, 7),
  };
  static constexpr int kUnreadCells[] = {2};
  static const RowSchema schema = BRK_ROW_SCHEMA(DRRoleSchoolAssociation, kColumns, kUnreadCells);
  return schema;
}

const RowSchema& DRGameRolePetInfo::StaticSchema() {
  using Row = DRGameRolePetInfo;
  // Unlike the other role tables, the columns start at cell 2 and the unread cell is 3. A row of
  // tab, 5, tab, 2, tab, tab, 40 and so on gives Id 5, Quality 2 and NameId 40.
  static constexpr ColumnSchema kColumns[] = {
      BRK_COLUMN(Quality, 2),
      BRK_COLUMN(NameId, 4),
      BRK_COLUMN(Lifetime, 5),
      BRK_COLUMN(AffectInt, 6),
      BRK_COLUMN(AffectCharm, 7),
      BRK_COLUMN(AffectHealth, 8),
      BRK_COLUMN(AffectMood, 9),
      BRK_COLUMN(AtlasName, 10),
      BRK_COLUMN(SpriteName, 11),
  };
  static constexpr int kUnreadCells[] = {3};
  static const RowSchema schema = BRK_ROW_SCHEMA(DRGameRolePetInfo, kColumns, kUnreadCells);
  return schema;
}

}  // namespace Brackenly
