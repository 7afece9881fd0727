// The data-table manager: tables by row type and optional name, and the
// asynchronous read of a table asset through the resource manager, ending in
// a load-data-table success or failure event on the event pool.
#pragma once

#include <any>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/datatable/data_row_traits.h"
#include "framework/datatable/data_table.h"
#include "framework/datatable/data_table_collection.h"

namespace framework {

class EventPool;
class ResourceManager;

// Main-thread only. Rows are shared: a row handed out stays valid after its
// table is destroyed. A read whose table is destroyed before the asset
// arrives ends in a failure event and touches nothing.
class DataTableManager {
 public:
  DataTableManager();
  virtual ~DataTableManager();
  DataTableManager(const DataTableManager&) = delete;
  DataTableManager& operator=(const DataTableManager&) = delete;

  // Makes an empty table; throws FrameworkException
  // "Already exist data table '<type>[.<name>]'." when (type, name) exists.
  DataTable& CreateDataTable(const DataRowType& rowType, const std::optional<std::string>& name = std::nullopt);
  bool HasDataTable(const DataRowType& rowType, const std::optional<std::string>& name = std::nullopt) const;
  // The table, or null.
  DataTable* GetDataTable(const DataRowType& rowType, const std::optional<std::string>& name = std::nullopt) const;
  // Removes the table; reads still in flight for it end in failure. True if
  // a table was removed.
  bool DestroyDataTable(const DataRowType& rowType, const std::optional<std::string>& name = std::nullopt);
  // Number of tables.
  int Count() const { return static_cast<int>(m_Tables.Count()); }

  // Typed forms for row classes with DataRowTraits.
  template <class T>
  DataTable& CreateDataTable(const std::optional<std::string>& name = std::nullopt) {
    return CreateDataTable(DataRowTraits<T>::Type(), name);
  }
  template <class T>
  bool HasDataTable(const std::optional<std::string>& name = std::nullopt) const {
    return HasDataTable(DataRowTraits<T>::Type(), name);
  }
  template <class T>
  DataTable* GetDataTable(const std::optional<std::string>& name = std::nullopt) const {
    return GetDataTable(DataRowTraits<T>::Type(), name);
  }
  template <class T>
  bool DestroyDataTable(const std::optional<std::string>& name = std::nullopt) {
    return DestroyDataTable(DataRowTraits<T>::Type(), name);
  }

  // Queues the load of `dataTableAssetName` and reads it into `dataTable`
  // (binary when the name ends in ".bytes", else text) once it arrives,
  // higher priority first. Ends in exactly one LoadDataTableSuccessEventArgs
  // or LoadDataTableFailureEventArgs carrying `userData`, fired on the event
  // pool (logged when there is none). Throws FrameworkException when the
  // table is not one of this manager's or there is no resource manager.
  void ReadData(DataTable& dataTable, const std::string& dataTableAssetName, int priority = 0,
                std::any userData = {});
  // True while a read for this table is in flight.
  bool IsReadingData(const DataTable& dataTable) const;
  // Reads in flight across all tables.
  int ReadingDataCount() const;

  // Hot reload: reads `dataTableAssetName` again into every live table that
  // ReadData was asked to read it into. The new rows take the old ones'
  // place only when the whole asset parses; then the usual success event
  // fires, carrying the first read's user data. A failure is logged and the
  // old rows stay (no event). Tables with a read in flight are left alone.
  // Returns the number of reads started.
  int ReloadData(const std::string& dataTableAssetName);
  // True when ReadData read this asset into a table that still exists.
  bool HasReadAsset(const std::string& dataTableAssetName) const;

  // Destroys every table; reads in flight end without an event.
  void Shutdown();

  // Where reads load assets and fire their events; a subclass may find them
  // elsewhere (the scene component uses the component registry).
  void SetResourceManager(ResourceManager* resources) { m_ResourceManager = resources; }
  void SetEventPool(EventPool* events) { m_EventPool = events; }

 protected:
  virtual ResourceManager* GetResourceManager() const { return m_ResourceManager; }
  virtual EventPool* GetEventPool() const { return m_EventPool; }

 private:
  struct ReadRequest;
  void FinishRead(const std::shared_ptr<ReadRequest>& request, bool ok, std::string errorMessage);
  // A hot reload that did not parse: logged, no event, the old rows stay.
  void FinishReload(const std::shared_ptr<ReadRequest>& request, const std::string& errorMessage);

  // Where each table was read from, for ReloadData.
  struct ReadSource {
    std::weak_ptr<DataTable> Table;
    int Priority = 0;
    std::any UserData;
  };
  void StartRead(const std::shared_ptr<DataTable>& table, const std::string& assetName, int priority,
                 std::any userData, bool reload);

  DataTableCollection m_Tables;
  std::unordered_map<std::string, std::vector<ReadSource>> m_ReadSources;
  std::unordered_map<const DataTable*, int> m_PendingReads;  // only for live tables
  // Reads in flight hold this weakly: a shut-down or destroyed manager is never called back.
  std::shared_ptr<DataTableManager*> m_Life;
  ResourceManager* m_ResourceManager = nullptr;
  EventPool* m_EventPool = nullptr;
};

}  // namespace framework
