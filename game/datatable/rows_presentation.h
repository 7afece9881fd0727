// Presentation rows: UI forms, sounds, music, scenes, models, entities and the character-creation lists.
// Every column is a public read/write property named as the column; the
// column schemas in the .cpp give their text cells and binary order.
#pragma once

#include <cstdint>
#include <string>

#include "game/datatable/numbered_families.h"
#include "game/datatable/schema_data_row.h"

namespace Brackenly {

// Stores the settings of forms, sounds, scenes, models, entities and selectable roles as typed
// members. The base class reaches those members through the virtual Schema, which forwards to the
// static description, so callers can parse or write a row knowing only SchemaDataRow. The declared
// member type matters beyond storage, since it must agree with the column type that selects the
// parser and the binary encoding. Members can be changed at will after loading, as nothing here
// checks ranges or looks up the ids.
class DRUIForm final : public SchemaDataRow {
 public:
  std::string AssetName;
  std::string UIGroupName;
  bool AllowMultiInstance = false;
  bool PauseCoveredUIForm = false;

  static const RowSchema& StaticSchema();
  const RowSchema& Schema() const override { return StaticSchema(); }
};

class DRSound final : public SchemaDataRow {
 public:
  std::string AssetDirectory;
  std::string AssetName;
  // DRSystemSound has no such member, which is the one difference between the two column sets.
  float Length = 0;
  std::int32_t Priority = 0;
  bool Loop = false;
  float Volume = 0;
  float SpatialBlend = 0;
  float MaxDistance = 0;

  static const RowSchema& StaticSchema();
  const RowSchema& Schema() const override { return StaticSchema(); }
};

class DRMusic final : public SchemaDataRow {
 public:
  std::string AssetName;

  static const RowSchema& StaticSchema();
  const RowSchema& Schema() const override { return StaticSchema(); }
};

class DRUISound final : public SchemaDataRow {
 public:
  std::string AssetName;
  std::int32_t Priority = 0;
  float Volume = 0;

  static const RowSchema& StaticSchema();
  const RowSchema& Schema() const override { return StaticSchema(); }
};

class DRSystemSound final : public SchemaDataRow {
 public:
  std::string AssetDirectory;
  std::string AssetName;
  std::int32_t Priority = 0;
  bool Loop = false;
  float Volume = 0;
  float SpatialBlend = 0;
  float MaxDistance = 0;

  static const RowSchema& StaticSchema();
  const RowSchema& Schema() const override { return StaticSchema(); }
};

class DRScene final : public SchemaDataRow {
 public:
  std::string AssetName;
  // A plain number to the parser: no lookup is made while loading, so an id without a matching row
  // goes unnoticed here.
  std::int32_t BackgroundMusicId = 0;

  static const RowSchema& StaticSchema();
  const RowSchema& Schema() const override { return StaticSchema(); }
};

class DRModel final : public SchemaDataRow {
 public:
  // Eight bits wide, so values are limited to 0 to 255. Widening the member would also change its
  // binary encoding from a single byte to a 7-bit encoded integer.
  std::uint8_t AssetType = 0;
  std::string AssetDirectory;
  std::string AssetName;

  static const RowSchema& StaticSchema();
  const RowSchema& Schema() const override { return StaticSchema(); }
};

class DREntity final : public SchemaDataRow {
 public:
  std::int32_t TypeId = 0;
  std::string AssetDirectory;
  std::string AssetName;

  static const RowSchema& StaticSchema();
  const RowSchema& Schema() const override { return StaticSchema(); }
};

class DRRoleHeadInfo final : public SchemaDataRow {
 public:
  bool Gender = false;
  std::int32_t RaceType = 0;
  std::int32_t AgeType = 0;
  std::int32_t GroupType = 0;
  std::string AtlasName;
  std::string SpriteName;

  static const RowSchema& StaticSchema();
  const RowSchema& Schema() const override { return StaticSchema(); }
};

class DRSelectRoleInfo final : public SchemaDataRow {
 public:
  std::int32_t HeadInfoId = 0;
  // A byte here, although the option rows of the role and family events keep their PaymentType as
  // a 32-bit integer. Code shared between them must convert.
  std::uint8_t PaymentType = 0;
  std::int32_t PaymentAmount = 0;
  std::int32_t InitInt = 0;
  std::int32_t InitCharm = 0;
  std::int32_t InitHealth = 0;
  std::int32_t InitMood = 0;

  static const RowSchema& StaticSchema();
  const RowSchema& Schema() const override { return StaticSchema(); }
};

}  // namespace Brackenly
