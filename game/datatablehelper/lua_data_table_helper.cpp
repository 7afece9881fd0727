/*
 * Starts table loads for the scripts and turns their outcomes into script callbacks. Initialize
 * finds the two components and subscribes to the load events, and LuaSetInit supplies the
 * callbacks; both belong before the first load. Each load carries a LoadedDataTableData as user
 * data, which comes back in the event and tells the handlers that the load is this helper's. A
 * table that already exists starts no second load: its request is answered at once or parked in
 * m_Waiting until the running read ends.
 */
#include "game/datatablehelper/lua_data_table_helper.h"

#include <any>
#include <utility>

#include "engine/core/log.h"
#include "framework/datatable/data_table_events.h"
#include "framework/registry/component_registry.h"
#include "game/datatable/data_table_extension.h"
#include "game/entry/asset_utility.h"
#include "lua/binding/callback_errors.h"

namespace Brackenly {
namespace {

// Null when the object has expired or is no longer alive. The raw pointer owns nothing once
// `locked` is gone, so callers fetch it anew for each operation and do not store it.
template <class T>
T* Live(const std::weak_ptr<T>& ref) {
  auto locked = ref.lock();
  return locked && locked->IsAlive() ? locked.get() : nullptr;
}

}  // namespace

// The position in this list is sent to the scripts as TableDataType, so the order must follow
// LoadedDataTableType: DREntity stands at index 1 because Entity is 1. A new table needs the same
// place in both.
const std::vector<const RowSchema*>& LuaDataTableHelper::GlobalRowClasses() {
  static const std::vector<const RowSchema*> kTypes = {
      &DRSound::StaticSchema(),
      &DREntity::StaticSchema(),
      &DRGameBuffInfo::StaticSchema(),
      &DRGameActivityInfo::StaticSchema(),
      &DRFamilyHeirloomItemInfo::StaticSchema(),
      &DRGameLifeTreeGiftItemInfo::StaticSchema(),
      &DRGameLifeTreeSystemPanelInfo::StaticSchema(),
      &DRGameAchievementInfo::StaticSchema(),
      &DRGameRolePetInfo::StaticSchema(),
  };
  return kTypes;
}

// Bound to LoadedStoryDataTableType in the same way: DRGameInvestSceneData is at index 10, the
// value of GameInvestSceneData.
const std::vector<const RowSchema*>& LuaDataTableHelper::StoryRowClasses() {
  static const std::vector<const RowSchema*> kTypes = {
      &DRRoleOccupation::StaticSchema(),
      &DRRoleSchoolAssociation::StaticSchema(),
      &DRGameRoleNecessarilyEvent::StaticSchema(),
      &DRGameRoleRandomEventBase::StaticSchema(),
      &DRGameRoleRandomEvent::StaticSchema(),
      &DRGameRoleRandomEventOptionInfo::StaticSchema(),
      &DRGameFamilyNecessarilyEvent::StaticSchema(),
      &DRGameFamilyRandomEventBase::StaticSchema(),
      &DRGameFamilyRandomEvent::StaticSchema(),
      &DRGameFamilyRandomEventOptionInfo::StaticSchema(),
      &DRGameInvestSceneData::StaticSchema(),
      &DRGameInvestHouseInfo::StaticSchema(),
      &DRGameInvestBusinessInfo::StaticSchema(),
      &DRGameInvestRoleOccupation::StaticSchema(),
      &DRGameInvestBusinessServantInfo::StaticSchema(),
  };
  return kTypes;
}

LuaDataTableHelper::LuaDataTableHelper()
    : m_LoadedDataTableScript(GlobalRowClasses()), m_LoadedStoryDataTableScript(StoryRowClasses()) {}

// The event handlers capture `this`, so they must be gone before the object is.
LuaDataTableHelper::~LuaDataTableHelper() { Unsubscribe(); }

framework::DataTableComponent* LuaDataTableHelper::DataTables() const { return Live(m_DataTableComponent); }

framework::EventComponent* LuaDataTableHelper::Events() const { return Live(m_EventComponent); }

void LuaDataTableHelper::Initialize() {
  Unsubscribe();  // a second Initialize must not double every report
  m_DataTableComponent = framework::ComponentRegistry::Get<framework::DataTableComponent>();
  m_EventComponent = framework::ComponentRegistry::Get<framework::EventComponent>();
  framework::EventComponent* events = Events();
  // When both components are missing, the warning names the data-table component.
  if (!DataTables() || !events) {
    engine::LogWarning("LuaDataTableHelper: the {} is missing; data tables are not available to the scripts.",
                       DataTables() ? "event component" : "data-table component");
    return;
  }
  m_SuccessSubscription = framework::EventSubscription(*events, framework::LoadDataTableSuccessEventArgs::EventId,
                                     [this](const void* sender, const framework::GameEventArgs& e) {
                                       OnLoadDataTableSuccess(sender, e);
                                     });
  m_FailureSubscription = framework::EventSubscription(*events, framework::LoadDataTableFailureEventArgs::EventId,
                                     [this](const void* sender, const framework::GameEventArgs& e) {
                                       OnLoadDataTableFailure(sender, e);
                                     });
}

// Replaces both callbacks together. A report already running goes on with the copy it took.
void LuaDataTableHelper::LuaSetInit(lua::LuaFunction loadDataTableSuccess, lua::LuaFunction loadDataTableFailure) {
  m_LoadDataTableSuccessCallback = std::move(loadDataTableSuccess);
  m_LoadDataTableFailureCallback = std::move(loadDataTableFailure);
}

void LuaDataTableHelper::Shutdown() {
  m_LoadDataTableSuccessCallback = {};
  m_LoadDataTableFailureCallback = {};
  // Parked requests are forgotten too, so a read that ends later brings no report for them.
  m_Waiting.clear();
  framework::EventComponent* events = Events();
  if (events && events->EventCount() > 0) Unsubscribe();
}

// Unsubscribing comes first, so that no load event finds the callbacks already emptied.
void LuaDataTableHelper::OnDestroy() {
  Unsubscribe();
  m_LoadDataTableSuccessCallback = {};
  m_LoadDataTableFailureCallback = {};
}

// Also runs on subscriptions that were never made, as in the first Initialize, so Reset has to
// accept an empty one.
void LuaDataTableHelper::Unsubscribe() {
  m_SuccessSubscription.Reset();
  m_FailureSubscription.Reset();
}

void LuaDataTableHelper::LoadAllGameDataTable() {
  // The index doubles as the enumeration value reported to the callbacks. Global tables have no
  // level name, hence the nullopt, and their file name is the bare table name.
  for (std::size_t v = 0; v < m_LoadedDataTableScript.size(); ++v) {
    const RowSchema& type = *m_LoadedDataTableScript[v];
    LoadDataTable(type, static_cast<std::int32_t>(v), GameDataTablesPath, std::nullopt, GlobalTableId,
                  std::string(type.TableName()));
  }
}

void LuaDataTableHelper::DestroyAllGameDataTable() {
  for (const RowSchema* type : m_LoadedDataTableScript)
    DestroyDataTable(std::string(GameDataTablesPath), std::string(type->TableName()));
}

void LuaDataTableHelper::LoadAllGameStoryDataTable(const std::string& storyName) {
  for (std::size_t v = 0; v < m_LoadedStoryDataTableScript.size(); ++v) {
    const RowSchema& type = *m_LoadedStoryDataTableScript[v];
    // For "Story1" and the table RoleOccupation, the directory and level name are "Story1" and the
    // file name is "RoleOccupation_Story1". Lookups pass the same story name to find the table
    // again.
    LoadDataTable(type, static_cast<std::int32_t>(v), storyName, storyName, StoryTableId,
                  std::string(type.TableName()) + "_" + storyName);
  }
}

void LuaDataTableHelper::DestroyDataTable(const std::string& directoryPath, const std::string& fileName) {
  framework::DataTableComponent* dataTables = DataTables();
  if (!dataTables) return;
  // The asset path is built with the same arguments as in LoadDataTable, so the directory must be
  // the one the table was loaded from.
  DataTableExtension::DestroyDataTable(*dataTables, fileName,
                                       AssetUtility::GetDataTableAsset(directoryPath, fileName, true));
}

void LuaDataTableHelper::DestroyGameStoryDataTable(const std::string& storyName, const std::string& fileName) {
  // Adds the suffix that LoadAllGameStoryDataTable used, so callers pass "RoleOccupation"; the
  // full "RoleOccupation_Story1" would get the suffix twice.
  DestroyDataTable(storyName, fileName + "_" + storyName);
}

// Ends in one of three ways for a found component: the request is parked, success is reported at
// once, or a load starts whose outcome arrives by event.
void LuaDataTableHelper::LoadDataTable(const RowSchema& type, std::int32_t tableDataType,
                                       std::string_view directoryPath, const std::optional<std::string>& levelName,
                                       std::int32_t tableId, const std::string& fileName) {
  framework::DataTableComponent* dataTables = DataTables();
  if (!dataTables) {
    engine::LogWarning("LuaDataTableHelper: cannot load data table '{}' before Initialize found the data-table component.",
                       fileName);
    return;
  }
  LoadedDataTableData data{tableDataType, tableId, fileName};
  if (const framework::DataTable* table = dataTables->GetDataTable(type.RowType, levelName)) {
    // Still being read: its outcome is not known yet, so report that later.
    if (dataTables->IsReadingData(*table)) {
      // Report takes the request out again when an event arrives with the same FileName.
      m_Waiting.push_back(std::move(data));
      return;
    }
    const std::string role = "table success callback of the data-table helper ('" + data.FileName + "')";
    lua::CallbackRole scope(role);
    // Runs before LoadDataTable returns, so a script can get its success callback while still
    // inside the call that asked for the table.
    m_LoadDataTableSuccessCallback.Call(data.TableDataType, data.TableDataId, data.FileName);
    return;
  }
  // The name is taken from the parameter, not from data.FileName, because `data` is moved from in
  // this same call.
  DataTableExtension::LoadDataTable(*dataTables, fileName, AssetUtility::GetDataTableAsset(directoryPath, fileName, true),
                                    std::move(data));
}

// Answers the request that started the load first, then those parked for the same file in the
// order they came. With two parked requests for "Sound", one event makes three calls.
void LuaDataTableHelper::Report(const lua::LuaFunction& callback, const LoadedDataTableData& data) {
  // Taken out first: a callback may start further loads that wait again.
  std::vector<LoadedDataTableData> waiting;
  for (auto it = m_Waiting.begin(); it != m_Waiting.end();) {
    if (it->FileName == data.FileName) {
      waiting.push_back(std::move(*it));
      // erase returns the element after the removed one, so the iterator advances only in the
      // other branch; stepping here too would skip an entry.
      it = m_Waiting.erase(it);
    } else {
      ++it;
    }
  }
  // Copied: a callback may replace the stored callbacks while it runs.
  lua::LuaFunction call = callback;
  const std::string role = "table callback of the data-table helper ('" + data.FileName + "')";
  lua::CallbackRole scope(role);
  call.Call(data.TableDataType, data.TableDataId, data.FileName);
  // Waiting requests share the outcome of the read, success or failure, but each is reported with
  // its own type and id.
  for (const LoadedDataTableData& w : waiting) call.Call(w.TableDataType, w.TableDataId, w.FileName);
}

// The cast relies on the subscription for this event id. The pointer form of any_cast gives null
// for another type, where the reference form would throw.
void LuaDataTableHelper::OnLoadDataTableSuccess(const void* /*sender*/, const framework::GameEventArgs& e) {
  const auto& args = static_cast<const framework::LoadDataTableSuccessEventArgs&>(e);
  // Loads started by others carry other user data; they are not ours to report.
  if (const auto* data = std::any_cast<LoadedDataTableData>(&args.UserData))
    Report(m_LoadDataTableSuccessCallback, *data);
}

void LuaDataTableHelper::OnLoadDataTableFailure(const void* /*sender*/, const framework::GameEventArgs& e) {
  const auto& args = static_cast<const framework::LoadDataTableFailureEventArgs&>(e);
  // The test also covers the log line, so failures of loads started elsewhere are not logged here.
  if (const auto* data = std::any_cast<LoadedDataTableData>(&args.UserData)) {
    engine::LogWarning("{}", args.ErrorMessage);
    Report(m_LoadDataTableFailureCallback, *data);
  }
}

}  // namespace Brackenly
