// Family data and family events: the five row classes of the family across generations.
// Every column is a public read/write property named as the column; the
// column schemas in the .cpp give their text cells and binary order.
#pragma once

#include <cstdint>
#include <string>

#include "game/datatable/numbered_families.h"
#include "game/datatable/schema_data_row.h"

namespace Brackenly {

// Holds the values of family events, their options and heirloom items, with no logic beyond
// handing out a column description. Each class keeps its columns as members with defined defaults
// and describes them through StaticSchema, which needs no instance. The Schema override gives the
// same description to SchemaDataRow, whose parsing, writing and comparing loop over it. A member
// the schema leaves out is skipped by all three, so adding a column means changing both the class
// and its schema.
class DRGameFamilyNecessarilyEvent final : public SchemaDataRow {
 public:
  bool ActiveTriggering = false;
  std::int32_t MaxTriggerCount = 0;
  std::int32_t EventType = 0;
  std::int32_t TitleId = 0;
  std::int32_t ContentId = 0;
  std::string Condition;
  std::uint8_t OptionNum = 0;
  // Every list column is parsed on its own, so its length is not checked against OptionNum or
  // against the lists beside it. A list can also be absent, so test it before dereferencing.
  IntList OptionPaymentType;
  IntList OptionContentId;
  IntList OptionTriggerEventId;
  IntList OptionLogicData;
  // A list here but a single bool in DRGameFamilyRandomEventOptionInfo. The member type decides
  // the cell format: numbers such as 1,0 here, True or False there.
  IntList IsFormatBaseGameMoney;
  IntList OptionBaseGameMoney;
  IntList OptionAffectInt;
  IntList OptionAffectCharm;
  IntList OptionAffectHealth;
  IntList OptionAffectMood;
  bool IsConfirmPanel = false;
  IntList ConfirmContentId;

  static const RowSchema& StaticSchema();
  const RowSchema& Schema() const override { return StaticSchema(); }
};

class DRGameFamilyRandomEventBase final : public SchemaDataRow, public ConditionFamilies {
 public:
  std::int32_t BaseWeights = 0;
  std::string EventCondition;
  std::int32_t CoolingType = 0;
  std::int32_t CoolingCycle = 0;
  std::int32_t MaxRejectNumber = 0;
  std::string Condition_1;
  std::int32_t ConditionFactor_1 = 0;
  std::string Condition_2;
  std::int32_t ConditionFactor_2 = 0;

  static const RowSchema& StaticSchema();
  const RowSchema& Schema() const override { return StaticSchema(); }
};

class DRGameFamilyRandomEvent final : public SchemaDataRow {
 public:
  bool ActiveTriggering = false;
  std::int32_t EventType = 0;
  std::int32_t TitleId = 0;
  std::int32_t ContentId = 0;
  // Text cells separate inner lists with '|' and numbers with ',', so 1,2|3 holds the two lists
  // {1,2} and {3}. Both the outer list and an inner one may be absent.
  IntListList ContentFormat;
  std::uint8_t OptionNum = 0;
  IntList OptionId;

  static const RowSchema& StaticSchema();
  const RowSchema& Schema() const override { return StaticSchema(); }
};

class DRGameFamilyRandomEventOptionInfo final : public SchemaDataRow {
 public:
  std::int32_t OptionProcessingType = 0;
  std::int32_t PaymentType = 0;
  std::int32_t ContentId = 0;
  IntListList ContentFormat;
  bool IsFormatBaseGameMoney = false;
  std::int32_t BaseGameMoney = 0;
  IntList AffectRoleType;
  IntList AffectInt;
  IntList AffectCharm;
  IntList AffectHealth;
  IntList AffectMood;
  IntList AffectJobExp;
  IntList AffectSalary;
  std::int32_t TriggerEventId = 0;
  std::int32_t LogicData = 0;
  bool IsConfirmPanel = false;
  std::int32_t ConfirmContentId = 0;
  IntListList ConfirmContentFormat;

  static const RowSchema& StaticSchema();
  const RowSchema& Schema() const override { return StaticSchema(); }
};

class DRFamilyHeirloomItemInfo final : public SchemaDataRow {
 public:
  std::int32_t Quality = 0;
  IntList BuffId;
  std::int32_t NameId = 0;
  std::int32_t DescriptionId = 0;
  std::int32_t BasePriceMin = 0;
  std::int32_t BasePriceMax = 0;
  std::int32_t BasePriceMaxLimit = 0;
  std::int32_t InitialPerGenGrowth = 0;
  std::int32_t MaxGrowthGenerations = 0;
  // Kept as a nullable list rather than a fixed pair, so check that it is present and how many
  // numbers it has before indexing.
  IntList InitialDurabilityRange;
  std::int32_t DurabilityCurvatureK = 0;
  std::int32_t DecayPeriod = 0;
  std::int32_t DecayFactor = 0;
  std::int32_t BaseMaintenanceCost = 0;
  std::int32_t RepairDifficultyFactor = 0;
  IntList ActivitiesSwitch;
  IntList Discard_AffectAttr;
  std::int32_t Play_AffectMood = 0;
  std::int32_t Use_MaxUses = 0;
  IntList Use_AffectAttr;
  std::int32_t Use_AffectMoney = 0;
  std::string AtlasName;
  std::string SpriteName;

  static const RowSchema& StaticSchema();
  const RowSchema& Schema() const override { return StaticSchema(); }
};

}  // namespace Brackenly
