// Column schemas of the presentation row classes: cell numbers and types as in the row catalogue.
#include "game/datatable/rows_presentation.h"

namespace Brackenly {

// Supplies the column tables that let SchemaDataRow fill, write and compare the presentation rows
// without code of their own. Each StaticSchema ties members to text cell numbers and builds one
// static RowSchema on its first call, returning the same object ever after. Text parsing goes by
// the cell number, while the binary form goes by the order of the entries, with the Id ahead of
// them. Moving an entry therefore changes the binary layout even when its cell number stays the
// same.
const RowSchema& DRUIForm::StaticSchema() {
  using Row = DRUIForm;
  static constexpr ColumnSchema kColumns[] = {
      BRK_COLUMN(AssetName, 3),
      BRK_COLUMN(UIGroupName, 4),
      BRK_COLUMN(AllowMultiInstance, 5),
      BRK_COLUMN(PauseCoveredUIForm, 6),
  };
  // No column takes its value from cell 2. It still occupies a place between tabs in the text row,
  // ToTextRow writes it blank, and the binary form has no field for it.
  static constexpr int kUnreadCells[] = {2};
  // Being a function-local static, the schema has one fixed address, which SameValues relies on to
  // tell whether two rows are of the same class.
  static const RowSchema schema = BRK_ROW_SCHEMA(DRUIForm, kColumns, kUnreadCells);
  return schema;
}

const RowSchema& DRSound::StaticSchema() {
  using Row = DRSound;
  static constexpr ColumnSchema kColumns[] = {
      BRK_COLUMN(AssetDirectory, 3),
      BRK_COLUMN(AssetName, 4),
      BRK_COLUMN(Length, 5),
      BRK_COLUMN(Priority, 6),
      BRK_COLUMN(Loop, 7),
      BRK_COLUMN(Volume, 8),
      BRK_COLUMN(SpatialBlend, 9),
      BRK_COLUMN(MaxDistance, 10),
  };
  static constexpr int kUnreadCells[] = {2};
  static const RowSchema schema = BRK_ROW_SCHEMA(DRSound, kColumns, kUnreadCells);
  return schema;
}

const RowSchema& DRMusic::StaticSchema() {
  using Row = DRMusic;
  // Cell 3 is the highest one read, so a text row must reach it: tab, 12, tab, tab, Theme gives Id
  // 12 and AssetName "Theme". The binary form is just the Id followed by the name.
  static constexpr ColumnSchema kColumns[] = {
      BRK_COLUMN(AssetName, 3),
  };
  static constexpr int kUnreadCells[] = {2};
  static const RowSchema schema = BRK_ROW_SCHEMA(DRMusic, kColumns, kUnreadCells);
  return schema;
}

const RowSchema& DRUISound::StaticSchema() {
  using Row = DRUISound;
  static constexpr ColumnSchema kColumns[] = {
      BRK_COLUMN(AssetName, 3),
      BRK_COLUMN(Priority, 4),
      BRK_COLUMN(Volume, 5),
  };
  static constexpr int kUnreadCells[] = {2};
  static const RowSchema schema = BRK_ROW_SCHEMA(DRUISound, kColumns, kUnreadCells);
  return schema;
}

const RowSchema& DRSystemSound::StaticSchema() {
  using Row = DRSystemSound;
  // Close to DRSound but without Length, so everything from Priority on sits one cell lower:
  // Priority is cell 5 here and cell 6 there. The two tables cannot share rows.
  static constexpr ColumnSchema kColumns[] = {
      BRK_COLUMN(AssetDirectory, 3),
      BRK_COLUMN(AssetName, 4),
      BRK_COLUMN(Priority, 5),
      BRK_COLUMN(Loop, 6),
      BRK_COLUMN(Volume, 7),
      BRK_COLUMN(SpatialBlend, 8),
      BRK_COLUMN(MaxDistance, 9),
  };
  static constexpr int kUnreadCells[] = {2};
  static const RowSchema schema = BRK_ROW_SCHEMA(DRSystemSound, kColumns, kUnreadCells);
  return schema;
}

const RowSchema& DRScene::StaticSchema() {
  using Row = DRScene;
  static constexpr ColumnSchema kColumns[] = {
      BRK_COLUMN(AssetName, 3),
      BRK_COLUMN(BackgroundMusicId, 4),
  };
  static constexpr int kUnreadCells[] = {2};
  static const RowSchema schema = BRK_ROW_SCHEMA(DRScene, kColumns, kUnreadCells);
  return schema;
}

const RowSchema& DRModel::StaticSchema() {
  using Row = DRModel;
  // Same cells as DREntity, yet the binary forms differ: AssetType is a byte member written with
  // WriteByte, whereas TypeId goes through the 7-bit encoded integer.
  static constexpr ColumnSchema kColumns[] = {
      BRK_COLUMN(AssetType, 3),
      BRK_COLUMN(AssetDirectory, 4),
      BRK_COLUMN(AssetName, 5),
  };
  static constexpr int kUnreadCells[] = {2};
  static const RowSchema schema = BRK_ROW_SCHEMA(DRModel, kColumns, kUnreadCells);
  return schema;
}

const RowSchema& DREntity::StaticSchema() {
  using Row = DREntity;
  static constexpr ColumnSchema kColumns[] = {
      BRK_COLUMN(TypeId, 3),
      BRK_COLUMN(AssetDirectory, 4),
      BRK_COLUMN(AssetName, 5),
  };
  static constexpr int kUnreadCells[] = {2};
  static const RowSchema schema = BRK_ROW_SCHEMA(DREntity, kColumns, kUnreadCells);
  return schema;
}

const RowSchema& DRRoleHeadInfo::StaticSchema() {
  using Row = DRRoleHeadInfo;
  static constexpr ColumnSchema kColumns[] = {
      BRK_COLUMN(Gender, 3),
      BRK_COLUMN(RaceType, 4),
      BRK_COLUMN(AgeType, 5),
      BRK_COLUMN(GroupType, 6),
      BRK_COLUMN(AtlasName, 7),
      BRK_COLUMN(SpriteName, 8),
  };
  static constexpr int kUnreadCells[] = {2};
  static const RowSchema schema = BRK_ROW_SCHEMA(DRRoleHeadInfo, kColumns, kUnreadCells);
  return schema;
}

const RowSchema& DRSelectRoleInfo::StaticSchema() {
  using Row = DRSelectRoleInfo;
  static constexpr ColumnSchema kColumns[] = {
      BRK_COLUMN(HeadInfoId, 3),
      BRK_COLUMN(PaymentType, 4),
      BRK_COLUMN(PaymentAmount, 5),
      BRK_COLUMN(InitInt, 6),
      BRK_COLUMN(InitCharm, 7),
      BRK_COLUMN(InitHealth, 8),
      BRK_COLUMN(InitMood, 9),
  };
  static constexpr int kUnreadCells[] = {2};
  static const RowSchema schema = BRK_ROW_SCHEMA(DRSelectRoleInfo, kColumns, kUnreadCells);
  return schema;
}

}  // namespace Brackenly
