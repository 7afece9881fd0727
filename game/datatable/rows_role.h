// Role data and role events: the seven row classes of a single life.
// Every column is a public read/write property named as the column; the
// column schemas in the .cpp give their text cells and binary order.
#pragma once

#include <cstdint>
#include <string>

#include "game/datatable/numbered_families.h"
#include "game/datatable/schema_data_row.h"

namespace Brackenly {

// Carries the data of role events, their options, occupations, school associations and pets for
// one loaded table row each. Loading goes through the base class, which asks Schema for the column
// list and assigns the members one by one; nothing here compares one member with another. List
// members may be absent, and the option lists of an event are parallel only by convention of the
// data, so code that indexes them must check presence and length first.
class DRGameRoleNecessarilyEvent final : public SchemaDataRow {
 public:
  bool ActiveTriggering = false;
  std::int32_t EventType = 0;
  std::int32_t TitleId = 0;
  std::int32_t ContentId = 0;
  std::int32_t Age = 0;
  bool AllowJailStatus = false;
  std::string AdditionalCondition;
  std::uint8_t OptionNum = 0;
  IntList OptionPaymentType;
  IntList OptionContentId;
  IntList OptionTriggerEventId;
  IntList OptionLogicData;
  IntList OptionBaseGameMoney;
  IntList OptionAffectInt;
  IntList OptionAffectCharm;
  IntList OptionAffectHealth;
  IntList OptionAffectMood;
  bool IsConfirmPanel = false;
  // A list in this class but a single number in DRGameRoleRandomEventOptionInfo, so the two cannot
  // be read by the same code.
  IntList ConfirmContentId;

  static const RowSchema& StaticSchema();
  const RowSchema& Schema() const override { return StaticSchema(); }
};

// The second base holds the grouped view of the numbered columns. The schema's families connect
// Condition_1 and Condition_2 to its m_Condition_, and the two factors to m_ConditionFactor_.
class DRGameRoleRandomEventBase final : public SchemaDataRow, public ConditionFamilies {
 public:
  bool AllowJailStatus = false;
  std::int32_t BaseWeights = 0;
  std::int32_t CoolingType = 0;
  std::int32_t CoolingCycle = 0;
  std::int32_t MaxRejectNumber = 0;
  // The number at the end of the name is the one used in the family tables of the schema, so
  // renaming or adding a numbered column means editing those tables too.
  std::string Condition_1;
  std::int32_t ConditionFactor_1 = 0;
  std::string Condition_2;
  std::int32_t ConditionFactor_2 = 0;

  static const RowSchema& StaticSchema();
  const RowSchema& Schema() const override { return StaticSchema(); }
};

class DRGameRoleRandomEvent final : public SchemaDataRow {
 public:
  bool ActiveTriggering = false;
  std::int32_t EventType = 0;
  std::int32_t TitleId = 0;
  std::int32_t ContentId = 0;
  IntListList ContentFormat;
  // The limits are loaded as two independent numbers, and parsing does not check that the minimum
  // is at or below the maximum.
  std::int32_t MinimumAge = 0;
  std::int32_t MaxAge = 0;
  IntListList ParticipantKinship;
  std::string AdditionalCondition;
  std::uint8_t OptionNum = 0;
  IntList OptionId;
  // Nested lists here and in OptionProbability: the cell 10,20|30 gives {10,20} as the first inner
  // list and {30} as the second. An empty part, as in 10||30, leaves the middle position in place,
  // so later positions do not shift.
  IntListList OptionRandomId;
  IntListList OptionProbability;

  static const RowSchema& StaticSchema();
  const RowSchema& Schema() const override { return StaticSchema(); }
};

class DRGameRoleRandomEventOptionInfo final : public SchemaDataRow {
 public:
  std::int32_t OptionProcessingType = 0;
  std::int32_t PaymentType = 0;
  std::int32_t ContentId = 0;
  IntListList ContentFormat;
  bool IsFormatBaseGameMoney = false;
  std::int32_t BaseGameMoney = 0;
  IntList AffectRoleType;
  IntList AffectBestiality;
  IntList AffectInt;
  IntList AffectCharm;
  IntList AffectHealth;
  IntList AffectMood;
  IntList AffectJobExp;
  IntList AffectSalary;
  std::int32_t TriggerEventId = 0;
  std::int32_t LogicData = 0;
  std::int32_t HeirloomEventChance = 0;
  bool IsConfirmPanel = false;
  std::int32_t ConfirmContentId = 0;
  IntListList ConfirmContentFormat;

  static const RowSchema& StaticSchema();
  const RowSchema& Schema() const override { return StaticSchema(); }
};

class DRRoleOccupation final : public SchemaDataRow {
 public:
  std::int32_t Industry = 0;
  IntList Profession;
  std::int32_t WageCoefficient = 0;
  std::int32_t AttributeBias = 0;
  std::int32_t NeedSchoolLevel = 0;
  std::int32_t NeedEducationalLevel = 0;
  std::int32_t MinimumAge = 0;
  std::int32_t MaxAge = 0;
  std::int32_t InternJobBaseMoney = 0;
  std::int32_t JobLevelMax = 0;
  // JobTitle, JobExp and JobBaseMoney are separate lists whose lengths are compared neither with
  // each other nor with JobLevelMax on loading.
  IntList JobTitle;
  IntList JobExp;
  IntList JobBaseMoney;
  std::int32_t PayJobTitle = 0;
  std::int32_t PayJobMakeMoney = 0;
  std::int32_t PayType = 0;
  std::int32_t PayNumber = 0;

  static const RowSchema& StaticSchema();
  const RowSchema& Schema() const override { return StaticSchema(); }
};

class DRRoleSchoolAssociation final : public SchemaDataRow {
 public:
  std::int32_t NameId = 0;
  std::int32_t NeedSchoolLevel = 0;
  bool IsNeedVIPClubPack = false;
  IntList LinkedJobId;
  std::int32_t AddStartProficiency = 0;

  static const RowSchema& StaticSchema();
  const RowSchema& Schema() const override { return StaticSchema(); }
};

class DRGameRolePetInfo final : public SchemaDataRow {
 public:
  std::int32_t Quality = 0;
  std::int32_t NameId = 0;
  std::int32_t Lifetime = 0;
  std::int32_t AffectInt = 0;
  std::int32_t AffectCharm = 0;
  std::int32_t AffectHealth = 0;
  std::int32_t AffectMood = 0;
  std::string AtlasName;
  std::string SpriteName;

  static const RowSchema& StaticSchema();
  const RowSchema& Schema() const override { return StaticSchema(); }
};

}  // namespace Brackenly
