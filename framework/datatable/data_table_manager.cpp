/*
 * Runs asynchronous reads of table assets into the tables it owns and reports how they end.
 * ReadData remembers which table an asset feeds and StartRead queues the load; its callbacks parse
 * the bytes and finish through FinishRead or FinishReload. ReloadData repeats the remembered
 * reads, but parses into a separate table first. Callbacks reach the manager and the table through
 * weak pointers, so either may go away while a load is queued. A count of pending reads per table
 * is kept alongside.
 */
#include "framework/datatable/data_table_manager.h"

#include <chrono>
#include <utility>

#include "engine/core/asset.h"
#include "engine/core/log.h"
#include "framework/core/exception.h"
#include "framework/datatable/data_table_events.h"
#include "framework/event/event_pool.h"
#include "framework/resource/resource_manager.h"

namespace framework {

// One read in flight. The table is held weakly: destroying it must not wait
// for, or be undone by, a read that is still queued.
struct DataTableManager::ReadRequest {
  // Expires when the manager is destroyed or Shutdown replaces its token; a callback that can't
  // lock it must not touch the manager.
  std::weak_ptr<DataTableManager*> Life;
  std::weak_ptr<DataTable> Table;
  std::string TableName;  // for messages once the table is gone
  std::string AssetName;
  std::any UserData;
  std::chrono::steady_clock::time_point Start;
  bool Reload = false;  // a hot reload: parsed aside, swapped in only when whole
};

DataTableManager::DataTableManager() : m_Life(std::make_shared<DataTableManager*>(this)) {}

DataTableManager::~DataTableManager() = default;

DataTable& DataTableManager::CreateDataTable(const DataRowType& rowType, const std::optional<std::string>& name) {
  return m_Tables.CreateDataTable(rowType, name);
}

bool DataTableManager::HasDataTable(const DataRowType& rowType, const std::optional<std::string>& name) const {
  return m_Tables.HasDataTable(rowType, name);
}

DataTable* DataTableManager::GetDataTable(const DataRowType& rowType, const std::optional<std::string>& name) const {
  return m_Tables.GetDataTable(rowType, name);
}

bool DataTableManager::DestroyDataTable(const DataRowType& rowType, const std::optional<std::string>& name) {
  // Counts are keyed by the table's address, so the entry must go before the table does; a later
  // table at the same address would otherwise appear to be reading.
  if (DataTable* table = m_Tables.GetDataTable(rowType, name)) m_PendingReads.erase(table);
  return m_Tables.DestroyDataTable(rowType, name);
}

bool DataTableManager::IsReadingData(const DataTable& dataTable) const {
  return m_PendingReads.find(&dataTable) != m_PendingReads.end();
}

int DataTableManager::ReadingDataCount() const {
  int count = 0;
  // Adds up reads, not tables: one table with two queued reads counts as 2.
  for (const auto& [table, reads] : m_PendingReads) count += reads;
  return count;
}

void DataTableManager::ReadData(DataTable& dataTable, const std::string& dataTableAssetName, int priority,
                                std::any userData) {
  std::shared_ptr<DataTable> owned = m_Tables.GetSharedDataTable(dataTable.RowType(), dataTable.Name());
  // Compares the object itself, so a table from elsewhere with the same type and name is refused,
  // as is one whose key is not held here.
  if (owned.get() != &dataTable)
    throw FrameworkException("Failed to read data table '" + dataTable.FullName() + "' from asset '" +
                             dataTableAssetName + "': the table is not held by this data-table manager.");
  ResourceManager* resources = GetResourceManager();
  if (!resources)
    throw FrameworkException("Failed to read data table '" + dataTable.FullName() + "' from asset '" +
                             dataTableAssetName + "': there is no resource manager.");

  auto& sources = m_ReadSources[dataTableAssetName];
  // Removes sources whose table is gone and any earlier entry for this table. A reload thus reads
  // the table once per asset, with the latest priority and user data.
  std::erase_if(sources, [&](const ReadSource& source) {
    auto table = source.Table.lock();
    return !table || table == owned;
  });
  sources.push_back(ReadSource{owned, priority, userData});
  StartRead(owned, dataTableAssetName, priority, std::move(userData), false);
}

bool DataTableManager::HasReadAsset(const std::string& dataTableAssetName) const {
  auto it = m_ReadSources.find(dataTableAssetName);
  if (it == m_ReadSources.end()) return false;
  for (const ReadSource& source : it->second) {
    // Entries of destroyed tables may linger until the next ReadData of the asset, so finding the
    // asset name alone is not enough.
    if (!source.Table.expired()) return true;
  }
  return false;
}

int DataTableManager::ReloadData(const std::string& dataTableAssetName) {
  auto it = m_ReadSources.find(dataTableAssetName);
  if (it == m_ReadSources.end()) return 0;
  int started = 0;
  for (const ReadSource& source : it->second) {
    std::shared_ptr<DataTable> table = source.Table.lock();
    // A table with a read still pending is skipped and not counted, so the result can be lower
    // than the number of tables fed by the asset.
    if (!table || IsReadingData(*table) || !GetResourceManager()) continue;
    StartRead(table, dataTableAssetName, source.Priority, source.UserData, true);
    ++started;
  }
  return started;
}

void DataTableManager::StartRead(const std::shared_ptr<DataTable>& owned, const std::string& dataTableAssetName,
                                 int priority, std::any userData, bool reload) {
  ResourceManager* resources = GetResourceManager();
  DataTable& dataTable = *owned;
  auto request = std::make_shared<ReadRequest>();
  request->Life = m_Life;
  request->Table = owned;
  request->TableName = dataTable.FullName();
  request->AssetName = dataTableAssetName;
  request->UserData = std::move(userData);
  request->Start = std::chrono::steady_clock::now();
  request->Reload = reload;

  LoadAssetCallbacks callbacks;
  // The callbacks share the request by pointer, which keeps it alive until the load has ended and
  // both callbacks are released.
  callbacks.LoadAssetSuccess = [request, resources](const std::string& assetName,
                                                    const std::shared_ptr<engine::Asset>& asset, float,
                                                    const UserData&) {
    // The reference is given back at once: the rows keep what they need.
    resources->UnloadAsset(asset);
    // Checked after the unload, so a read orphaned by Shutdown still gives its asset back.
    auto life = request->Life.lock();
    if (!life) return;
    DataTableManager& self = **life;
    // Holding the owning pointer keeps the table alive until this callback returns.
    std::shared_ptr<DataTable> table = request->Table.lock();
    if (!table) {
      self.FinishRead(request, false,
                      "Data table '" + request->TableName + "' was destroyed before its asset '" + assetName +
                          "' was read.");
      return;
    }
    const auto* bytes = dynamic_cast<const engine::BytesAsset*>(asset.get());
    if (!bytes) {
      self.FinishRead(request, false,
                      "Load data failure in data provider helper, data asset name '" + assetName + "'. The asset is a " +
                          asset->TypeName() + ", not raw bytes.");
      return;
    }
    if (request->Reload) {
      // Parsing into a separate table also avoids id clashes with the rows already present. It has
      // the same type and name, so its error messages read the same. After the swap it holds the
      // old rows and releases them on leaving the block; rows still held elsewhere survive through
      // their shared arena or own pointer.
      DataTable fresh(table->RowType(), table->Name());
      DataTableReadResult result = fresh.ParseData(assetName, bytes->Bytes(), &request->UserData);
      if (result.Ok) {
        table->SwapRows(fresh);
        engine::LogInfo("Hot reload: data table '{}' read again from '{}' ({} rows).", request->TableName, assetName,
                        table->Count());
        // A successful reload fires the same success event as a first read, so listeners need no
        // separate case for it.
        self.FinishRead(request, true, {});
      } else {
        self.FinishReload(request, result.ErrorMessage);
      }
      return;
    }
    // A plain read adds to the live table. Rows before a fault remain, and reading the same asset
    // twice without emptying the table fails at the first id already present.
    DataTableReadResult result = table->ParseData(assetName, bytes->Bytes(), &request->UserData);
    if (result.Ok) {
      self.FinishRead(request, true, {});
    } else {
      self.FinishRead(request, false,
                      "Load data failure in data provider helper, data asset name '" + assetName + "'. " +
                          result.ErrorMessage);
    }
  };
  callbacks.LoadAssetFailure = [request](const std::string& assetName, LoadResourceStatus status,
                                         const std::string& errorMessage, const UserData&) {
    auto life = request->Life.lock();
    if (!life) return;
    // A failed reload is only logged; no failure event is fired, because the table still has its
    // old rows.
    if (request->Reload) {
      (*life)->FinishReload(request, errorMessage);
      return;
    }
    (*life)->FinishRead(request, false,
                        "Load data table failure, data table asset name '" + assetName + "', status '" +
                            LoadResourceStatusName(status) + "': " + errorMessage);
  };
  resources->LoadAsset(dataTableAssetName, priority, std::move(callbacks));
  ++m_PendingReads[&dataTable];
}

void DataTableManager::FinishRead(const std::shared_ptr<ReadRequest>& request, bool ok, std::string errorMessage) {
  if (std::shared_ptr<DataTable> table = request->Table.lock()) {
    auto it = m_PendingReads.find(table.get());
    // Several reads may be queued for one table, so the entry goes only with the last: a count of
    // 2 drops to 1 and stays, then reaches 0 and is erased. The count is settled before the event
    // is fired.
    if (it != m_PendingReads.end() && --it->second <= 0) m_PendingReads.erase(it);
  }
  // Measured from StartRead, so it includes waiting and loading as well as parsing.
  const float duration =
      std::chrono::duration<float>(std::chrono::steady_clock::now() - request->Start).count();
  EventPool* events = GetEventPool();
  if (!events) {
    // Nobody can be told; a failure must still not pass unseen.
    if (ok)
      engine::LogDebug("Data table '{}' read from asset '{}'.", request->TableName, request->AssetName);
    else
      engine::LogWarning("{}", errorMessage);
    return;
  }
  if (ok) {
    // The user data is moved out because the request is finished and nothing reads it again.
    events->Fire(this, LoadDataTableSuccessEventArgs::Create(request->AssetName, duration, std::move(request->UserData)));
  } else {
    events->Fire(this, LoadDataTableFailureEventArgs::Create(request->AssetName, std::move(errorMessage),
                                                             std::move(request->UserData)));
  }
}

void DataTableManager::FinishReload(const std::shared_ptr<ReadRequest>& request, const std::string& errorMessage) {
  // The count is lowered just as in FinishRead; otherwise IsReadingData would stay true and later
  // reloads would skip this table.
  if (std::shared_ptr<DataTable> table = request->Table.lock()) {
    auto it = m_PendingReads.find(table.get());
    if (it != m_PendingReads.end() && --it->second <= 0) m_PendingReads.erase(it);
  }
  engine::LogError("Hot reload of data table '{}' from '{}' failed; its old rows stay: {}", request->TableName,
                   request->AssetName, errorMessage);
}

void DataTableManager::Shutdown() {
  m_ReadSources.clear();
  // Replacing the token expires the weak pointers of queued reads, so their callbacks return
  // without touching the tables or counts cleared below. The new token lets the manager start
  // reads again afterwards.
  m_Life = std::make_shared<DataTableManager*>(this);  // orphans every read in flight
  m_PendingReads.clear();
  m_Tables.Clear();
}

}  // namespace framework
