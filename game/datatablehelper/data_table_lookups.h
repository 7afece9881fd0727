// The row lookups of the data-table helper as data: each entry makes
// Get<Stem>(...) and GetAll<Stem>(...) for one row class. The class
// declaration and the Lua registration both expand these lists.
#pragma once

// Unnamed tables: the global ones, and the two preloaded at start-up.
#define BRK_GLOBAL_ROW_LOOKUPS(X)                         \
  X(SelectRoleInfo, DRSelectRoleInfo)                     \
  X(RoleHeadInfo, DRRoleHeadInfo)                         \
  X(SoundInfo, DRSound)                                   \
  X(GameBuffInfo, DRGameBuffInfo)                         \
  X(GameActivityInfo, DRGameActivityInfo)                 \
  X(FamilyHeirloomItemInfo, DRFamilyHeirloomItemInfo)     \
  X(GameLifeTreeGiftItemInfo, DRGameLifeTreeGiftItemInfo) \
  X(GameLifeTreeSystemPanelInfo, DRGameLifeTreeSystemPanelInfo) \
  X(GameAchievementInfo, DRGameAchievementInfo)           \
  X(GameRolePetInfo, DRGameRolePetInfo)

// Tables named after a story.
#define BRK_STORY_ROW_LOOKUPS(X)                                        \
  X(RoleOccupationInfo, DRRoleOccupation)                               \
  X(RoleSchoolAssociationInfo, DRRoleSchoolAssociation)                 \
  X(GameRoleNecessarilyEvent, DRGameRoleNecessarilyEvent)               \
  X(GameRoleRandomEventBase, DRGameRoleRandomEventBase)                 \
  X(GameRoleRandomEvent, DRGameRoleRandomEvent)                         \
  X(GameRoleRandomEventOptionInfo, DRGameRoleRandomEventOptionInfo)     \
  X(GameFamilyNecessarilyEvent, DRGameFamilyNecessarilyEvent)           \
  X(GameFamilyRandomEventBase, DRGameFamilyRandomEventBase)             \
  X(GameFamilyRandomEvent, DRGameFamilyRandomEvent)                     \
  X(GameFamilyRandomEventOptionInfo, DRGameFamilyRandomEventOptionInfo) \
  X(GameInvestSceneData, DRGameInvestSceneData)                         \
  X(GameInvestHouseInfo, DRGameInvestHouseInfo)                         \
  X(GameInvestBusinessInfo, DRGameInvestBusinessInfo)                   \
  X(GameInvestRoleOccupation, DRGameInvestRoleOccupation)               \
  X(GameInvestBusinessServantInfo, DRGameInvestBusinessServantInfo)
