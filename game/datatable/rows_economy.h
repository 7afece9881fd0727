// Economy, investment and progression: the ten row classes of investments, buffs, activities, achievements and the life tree.
// Every column is a public read/write property named as the column; the
// column schemas in the .cpp give their text cells and binary order.
#pragma once

#include <cstdint>
#include <string>

#include "game/datatable/numbered_families.h"
#include "game/datatable/schema_data_row.h"

namespace Brackenly {

// Sets the pattern for the row classes here. Numbers start at 0, flags at false and strings empty,
// so a new row has defined values before anything is parsed into it. StaticSchema gives the schema
// without a row, and Schema gives the same object through a SchemaDataRow reference.
class DRGameInvestSceneData final : public SchemaDataRow {
 public:
  // The declared type of a field picks its ColumnType through ColumnTypeOf, so changing it here
  // changes the column in the schema too. A type outside the seven supported ones does not
  // compile.
  std::int32_t AreaId = 0;
  std::int32_t BuildingId = 0;
  std::int32_t PointX = 0;
  std::int32_t PointY = 0;
  std::int32_t BuildingType = 0;
  std::int32_t InitLevel = 0;
  bool InitPlayerIsHave = false;

  static const RowSchema& StaticSchema();
  const RowSchema& Schema() const override { return StaticSchema(); }
};

class DRGameInvestHouseInfo final : public SchemaDataRow {
 public:
  std::int32_t Level = 0;
  std::int32_t Galleryful = 0;
  std::int32_t UnLockMoney = 0;
  std::int32_t UnLockAd = 0;
  std::int32_t UpgradeMoney = 0;
  std::int32_t UpgradeAd = 0;
  std::int32_t SellMoney = 0;
  // An Int column, although the name sounds like a flag; ColumnSchema::Set refuses a bool for it.
  std::int32_t ShowTitle = 0;
  std::string AtlasName;
  std::string SpriteName;

  static const RowSchema& StaticSchema();
  const RowSchema& Schema() const override { return StaticSchema(); }
};

class DRGameInvestBusinessInfo final : public SchemaDataRow {
 public:
  std::int32_t BuildingType = 0;
  std::int32_t Level = 0;
  std::int32_t PostsNum = 0;
  // The one IntListList column among these ten classes.
  IntListList PostsInfo;
  std::int32_t UnLockMoney = 0;
  std::int32_t UnLockAd = 0;
  std::int32_t UpgradeMoney = 0;
  std::int32_t UpgradeAd = 0;
  std::int32_t SellMoney = 0;
  std::int32_t MaxMakeMoney = 0;
  std::int32_t BaseCost = 0;
  std::int32_t BaseMakeMoney = 0;
  // This and the coefficients below are whole numbers, and ColumnSchema::Set stores them unscaled.
  std::int32_t LevelCoefficient = 0;
  std::int32_t StaffCoefficient = 0;
  std::int32_t VacancyCoefficient = 0;
  std::int32_t MarketCoefficientMin = 0;
  std::int32_t MarketCoefficientMax = 0;
  std::int32_t ShowTitle = 0;
  std::string AtlasName;
  std::string SpriteName;

  static const RowSchema& StaticSchema();
  const RowSchema& Schema() const override { return StaticSchema(); }
};

class DRGameInvestRoleOccupation final : public SchemaDataRow {
 public:
  std::int32_t BuildingType = 0;
  std::int32_t Industry = 0;
  std::int32_t IndustryCoefficient = 0;
  // A list in one text cell, like BuildingLevelCoefficient; the other fields of this class are
  // single integers.
  IntList PostNameIds;
  std::int32_t BasicSalaryMin = 0;
  std::int32_t BasicSalaryMax = 0;
  IntList BuildingLevelCoefficient;
  std::int32_t BiasedAttribute = 0;
  std::int32_t BiasedAttributeCoefficient = 0;
  std::int32_t AttributeCoefficient = 0;
  std::int32_t SalaryCoefficientMin = 0;
  std::int32_t SalaryCoefficientMax = 0;
  std::int32_t IntelligenceCoefficient = 0;
  std::int32_t CharmCoefficient = 0;
  std::int32_t HealthCoefficient = 0;
  std::int32_t MoodCoefficient = 0;

  static const RowSchema& StaticSchema();
  const RowSchema& Schema() const override { return StaticSchema(); }
};

class DRGameInvestBusinessServantInfo final : public SchemaDataRow {
 public:
  bool Gender = false;
  std::int32_t RaceType = 0;
  std::int32_t GroupType = 0;
  std::int32_t NameId = 0;
  std::int32_t Age = 0;
  // A setter has to pass an std::uint8_t for this column. An std::int32_t is rejected even when
  // its value would fit.
  std::uint8_t PaymentType = 0;
  std::int32_t PaymentAmount = 0;
  std::int32_t InitInt = 0;
  std::int32_t InitCharm = 0;
  std::int32_t InitHealth = 0;
  std::int32_t InitMood = 0;

  static const RowSchema& StaticSchema();
  const RowSchema& Schema() const override { return StaticSchema(); }
};

// The arrays m_IsFormatParameter_ and m_Parameter_ named in the schema are inherited, not declared
// here. FamilySchema::Generate refills them from IsFormatParameter_1 and Parameter_1, so run it
// after changing those fields; ColumnSchema::Set does not do so.
class DRGameBuffInfo final : public SchemaDataRow, public ParameterFamilies {
 public:
  std::int32_t UILocationType = 0;
  std::int32_t UIFormID = 0;
  std::int32_t UIDescribeId = 0;
  std::int32_t OtherContentId = 0;
  bool IsFormatParameter_1 = false;
  std::string IconAtlasName;
  std::string IconSpriteName;
  std::int32_t BuffType = 0;
  std::int32_t ParameterType = 0;
  std::int32_t Parameter_1 = 0;
  std::int32_t Duration = 0;

  static const RowSchema& StaticSchema();
  const RowSchema& Schema() const override { return StaticSchema(); }
};

// The fields stand in the order of kColumns for the reader's sake. Cells and binary order come
// from that table, so moving a field here changes neither.
class DRGameActivityInfo final : public SchemaDataRow {
 public:
  std::int32_t TriggerType = 0;
  std::int32_t TriggerId = 0;
  std::int32_t UnShowUITriggerId = 0;
  std::int32_t UIFormID = 0;
  std::int32_t UIShowType = 0;
  std::int32_t RefreshType = 0;
  std::int32_t Maximum = 0;
  std::int32_t TriggerIntervalTime = 0;
  std::int32_t EntryDuration = 0;
  std::int32_t EntranceDescribeId = 0;
  std::int32_t TitleId = 0;
  std::int32_t PopupIconFormID = 0;
  std::int32_t ContentId = 0;
  std::int32_t ButtonTextId = 0;

  static const RowSchema& StaticSchema();
  const RowSchema& Schema() const override { return StaticSchema(); }
};

// A field added here stays outside the schema until it also gets a BRK_COLUMN entry; before that,
// FindColumn returns null for its name.
class DRGameAchievementInfo final : public SchemaDataRow {
 public:
  std::int32_t TypeId = 0;
  std::int32_t NameId = 0;
  std::int32_t DescriptionId = 0;
  std::int32_t DataChangeType = 0;
  std::string Condition;
  std::string AtlasName;
  std::string SpriteName;

  static const RowSchema& StaticSchema();
  const RowSchema& Schema() const override { return StaticSchema(); }
};

// BRK_COLUMN uses the member's name as the column name, so renaming RewardList, for example, also
// changes the name FindColumn accepts.
class DRGameLifeTreeGiftItemInfo final : public SchemaDataRow {
 public:
  std::int32_t RewardType = 0;
  bool IsAutoClaim = false;
  IntList RewardList;
  std::int32_t DescribeId = 0;
  std::string AtlasName;
  std::string SpriteName;

  static const RowSchema& StaticSchema();
  const RowSchema& Schema() const override { return StaticSchema(); }
};

// FieldOf casts a row to this class without a check, so use this schema's columns on rows of this
// class alone. Calling Schema on the row itself gives the matching schema.
class DRGameLifeTreeSystemPanelInfo final : public SchemaDataRow {
 public:
  std::int32_t StarCount = 0;
  std::int32_t GiftItemId = 0;

  static const RowSchema& StaticSchema();
  const RowSchema& Schema() const override { return StaticSchema(); }
};

}  // namespace Brackenly
