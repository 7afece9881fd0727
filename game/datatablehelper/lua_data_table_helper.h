// The scripts' access to the data tables: loads the global tables and a
// story's tables, reports each finished load to two script callbacks, and
// hands out rows by id or whole tables.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/component_types.h"
#include "framework/components/data_table_component.h"
#include "framework/components/event_component.h"
#include "game/datatable/rows_economy.h"
#include "game/datatable/rows_family.h"
#include "game/datatable/rows_presentation.h"
#include "game/datatable/rows_role.h"
#include "game/datatablehelper/data_table_lookups.h"
#include "lua/binding/lua_ref.h"

namespace Brackenly {

// The global tables; each name is also the data-table name of its row class.
enum class LoadedDataTableType : std::int32_t {
  Sound = 0,
  Entity = 1,
  GameBuffInfo = 2,
  GameActivityInfo = 3,
  FamilyHeirloomItemInfo = 4,
  GameLifeTreeGiftItemInfo = 5,
  GameLifeTreeSystemPanelInfo = 6,
  GameAchievementInfo = 7,
  GameRolePetInfo = 8,
};

// The per-story tables, named after their story in the manager.
enum class LoadedStoryDataTableType : std::int32_t {
  RoleOccupation = 0,
  RoleSchoolAssociation = 1,
  GameRoleNecessarilyEvent = 2,
  GameRoleRandomEventBase = 3,
  GameRoleRandomEvent = 4,
  GameRoleRandomEventOptionInfo = 5,
  GameFamilyNecessarilyEvent = 6,
  GameFamilyRandomEventBase = 7,
  GameFamilyRandomEvent = 8,
  GameFamilyRandomEventOptionInfo = 9,
  GameInvestSceneData = 10,
  GameInvestHouseInfo = 11,
  GameInvestBusinessInfo = 12,
  GameInvestRoleOccupation = 13,
  GameInvestBusinessServantInfo = 14,
};

// Travels with every load the helper starts, as the read's user data.
struct LoadedDataTableData {
  std::int32_t TableDataType = 0;  // LoadedDataTableType or LoadedStoryDataTableType value
  std::int32_t TableDataId = 0;    // 1 global, 2 story
  std::string FileName;            // the data-table name loaded, e.g. "RoleOccupation_Story1"
};

class LuaDataTableHelper final : public engine::Component {
 public:
  static constexpr std::string_view GameDataTablesPath = "GameInternal";
  static constexpr std::int32_t GlobalTableId = 1;
  static constexpr std::int32_t StoryTableId = 2;

  template <class Row>
  using RowPtr = std::shared_ptr<const Row>;
  template <class Row>
  using RowList = std::optional<std::vector<RowPtr<Row>>>;

  LuaDataTableHelper();
  ~LuaDataTableHelper() override;
  const char* TypeName() const override { return "LuaDataTableHelper"; }
  static engine::ComponentTypeInfo TypeInfo() {
    return engine::DescribeComponent<LuaDataTableHelper>("LuaDataTableHelper", {});
  }

  // Row classes of the global / story tables, indexed by enumeration value.
  const std::vector<const RowSchema*>& LoadedDataTableScript() const { return m_LoadedDataTableScript; }
  const std::vector<const RowSchema*>& LoadedStoryDataTableScript() const { return m_LoadedStoryDataTableScript; }

  // Takes the data-table and event managers from the component registry and
  // subscribes to the load-data-table events; without either manager it
  // stops there.
  void Initialize();
  // Stores the callbacks, each called with (TableDataType, TableDataId, FileName).
  void LuaSetInit(lua::LuaFunction loadDataTableSuccess, lua::LuaFunction loadDataTableFailure);
  // Drops the callbacks; unsubscribes only while the event queue holds
  // undelivered events (destroying the helper always unsubscribes).
  void Shutdown();

  // Loads the nine global tables from "GameInternal", in enumeration order.
  void LoadAllGameDataTable();
  // Destroys every global table that exists.
  void DestroyAllGameDataTable();
  // Loads the fifteen tables of `storyName` from the folder of that name.
  void LoadAllGameStoryDataTable(const std::string& storyName);
  // Destroys the table whose data-table name is `fileName`.
  void DestroyDataTable(const std::string& directoryPath, const std::string& fileName);
  // Destroys the table "<fileName>_<storyName>" (fileName: an enumeration name).
  void DestroyGameStoryDataTable(const std::string& storyName, const std::string& fileName);

  // The generic lookups: null when the table does not exist (or the id is
  // absent); all rows in the order read.
  template <class Row>
  RowPtr<Row> GetDataTable(std::int32_t dataRowId) const {
    const framework::DataTable* table = FindTable<Row>(std::nullopt);
    return table ? table->GetDataRow<Row>(dataRowId) : nullptr;
  }
  template <class Row>
  RowList<Row> GetAllDataTable() const {
    const framework::DataTable* table = FindTable<Row>(std::nullopt);
    if (!table) return std::nullopt;
    return table->GetAllDataRows<Row>();
  }
  template <class Row>
  RowPtr<Row> GetDataTable(const std::string& levelName, std::int32_t dataRowId) const {
    const framework::DataTable* table = FindTable<Row>(levelName);
    return table ? table->GetDataRow<Row>(dataRowId) : nullptr;
  }
  template <class Row>
  RowList<Row> GetAllDataTable(const std::string& levelName) const {
    const framework::DataTable* table = FindTable<Row>(levelName);
    if (!table) return std::nullopt;
    return table->GetAllDataRows<Row>();
  }

  // The fifty named lookups (data_table_lookups.h).
#define BRK_DECLARE_GLOBAL_LOOKUP(Stem, Row)                                                  \
  RowPtr<Row> Get##Stem(std::int32_t dataRowId) const { return GetDataTable<Row>(dataRowId); } \
  RowList<Row> GetAll##Stem() const { return GetAllDataTable<Row>(); }
#define BRK_DECLARE_STORY_LOOKUP(Stem, Row)                                 \
  RowPtr<Row> Get##Stem(const std::string& storyName, std::int32_t dataRowId) const { \
    return GetDataTable<Row>(storyName, dataRowId);                                    \
  }                                                                                    \
  RowList<Row> GetAll##Stem(const std::string& storyName) const { return GetAllDataTable<Row>(storyName); }
  BRK_GLOBAL_ROW_LOOKUPS(BRK_DECLARE_GLOBAL_LOOKUP)
  BRK_STORY_ROW_LOOKUPS(BRK_DECLARE_STORY_LOOKUP)
#undef BRK_DECLARE_GLOBAL_LOOKUP
#undef BRK_DECLARE_STORY_LOOKUP

  // The row classes of the two enumerations, in value order.
  static const std::vector<const RowSchema*>& GlobalRowClasses();
  static const std::vector<const RowSchema*>& StoryRowClasses();

 protected:
  void OnDestroy() override;

 private:
  template <class Row>
  const framework::DataTable* FindTable(const std::optional<std::string>& name) const {
    framework::DataTableComponent* dataTables = DataTables();
    return dataTables ? dataTables->GetDataTable<Row>(name) : nullptr;
  }
  framework::DataTableComponent* DataTables() const;
  framework::EventComponent* Events() const;

  void LoadDataTable(const RowSchema& type, std::int32_t tableDataType, std::string_view directoryPath,
                     const std::optional<std::string>& levelName, std::int32_t tableId, const std::string& fileName);
  void OnLoadDataTableSuccess(const void* sender, const framework::GameEventArgs& e);
  void OnLoadDataTableFailure(const void* sender, const framework::GameEventArgs& e);
  // Reports `data` and every request that waited for the same table.
  void Report(const lua::LuaFunction& callback, const LoadedDataTableData& data);
  void Unsubscribe();

  std::vector<const RowSchema*> m_LoadedDataTableScript;
  std::vector<const RowSchema*> m_LoadedStoryDataTableScript;
  std::weak_ptr<framework::DataTableComponent> m_DataTableComponent;
  std::weak_ptr<framework::EventComponent> m_EventComponent;
  framework::EventSubscription m_SuccessSubscription;
  framework::EventSubscription m_FailureSubscription;
  lua::LuaFunction m_LoadDataTableSuccessCallback;
  lua::LuaFunction m_LoadDataTableFailureCallback;
  // Requests for tables that existed but were still being read: they are
  // reported with that read's outcome instead of a premature success.
  std::vector<LoadedDataTableData> m_Waiting;
};

}  // namespace Brackenly
