/*
 * Holds the row schemas in one fixed array and finds them by name with a scan from the front. Both
 * lookups walk the span that All() returns, so a row class left out of the array is unknown to
 * them, and ParseDataTableName then ignores its table names.
 */
#include "game/datatable/data_row_registry.h"

#include <array>

#include "game/datatable/rows_economy.h"
#include "game/datatable/rows_family.h"
#include "game/datatable/rows_presentation.h"
#include "game/datatable/rows_role.h"

namespace Brackenly {

std::span<const RowSchema* const> DataRowRegistry::All() {
  // Built on the first call to All(). Keep the size in step with the entries: too many won't
  // compile, but too few leave null pointers at the end, which the lookups would dereference.
  static const std::array<const RowSchema*, 32> kAll = {
      &DRGameRoleNecessarilyEvent::StaticSchema(),
      &DRGameRoleRandomEventBase::StaticSchema(),
      &DRGameRoleRandomEvent::StaticSchema(),
      &DRGameRoleRandomEventOptionInfo::StaticSchema(),
      &DRRoleOccupation::StaticSchema(),
      &DRRoleSchoolAssociation::StaticSchema(),
      &DRGameRolePetInfo::StaticSchema(),
      &DRGameFamilyNecessarilyEvent::StaticSchema(),
      &DRGameFamilyRandomEventBase::StaticSchema(),
      &DRGameFamilyRandomEvent::StaticSchema(),
      &DRGameFamilyRandomEventOptionInfo::StaticSchema(),
      &DRFamilyHeirloomItemInfo::StaticSchema(),
      &DRGameInvestSceneData::StaticSchema(),
      &DRGameInvestHouseInfo::StaticSchema(),
      &DRGameInvestBusinessInfo::StaticSchema(),
      &DRGameInvestRoleOccupation::StaticSchema(),
      &DRGameInvestBusinessServantInfo::StaticSchema(),
      &DRGameBuffInfo::StaticSchema(),
      &DRGameActivityInfo::StaticSchema(),
      &DRGameAchievementInfo::StaticSchema(),
      &DRGameLifeTreeGiftItemInfo::StaticSchema(),
      &DRGameLifeTreeSystemPanelInfo::StaticSchema(),
      &DRUIForm::StaticSchema(),
      &DRSound::StaticSchema(),
      &DRMusic::StaticSchema(),
      &DRUISound::StaticSchema(),
      &DRSystemSound::StaticSchema(),
      &DRScene::StaticSchema(),
      &DRModel::StaticSchema(),
      &DREntity::StaticSchema(),
      &DRRoleHeadInfo::StaticSchema(),
      &DRSelectRoleInfo::StaticSchema(),
  };
  return kAll;
}

// Tests all three names of one schema before moving on, so the earlier schema wins if two share a
// name.
const RowSchema* DataRowRegistry::Find(std::string_view name) {
  for (const RowSchema* schema : All())
    if (schema->ClassName == name || schema->RowType.Name == name || schema->TableName() == name) return schema;
  return nullptr;
}

// ParseDataTableName relies on the null result to tell that a name denotes no row class.
const RowSchema* DataRowRegistry::FindByFullName(std::string_view fullName) {
  for (const RowSchema* schema : All())
    if (schema->RowType.Name == fullName) return schema;
  return nullptr;
}

}  // namespace Brackenly
