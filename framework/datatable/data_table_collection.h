// The set of data tables a data-table manager holds, keyed by row type and
// optional table name.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "framework/datatable/data_table.h"

namespace framework {

class DataTableCollection {
 public:
  using Key = std::pair<const DataRowType*, std::optional<std::string>>;

  // Makes an empty table; throws FrameworkException
  // "Already exist data table '{0}'." if (type, name) exists.
  DataTable& CreateDataTable(const DataRowType& rowType, const std::optional<std::string>& name);
  bool HasDataTable(const DataRowType& rowType, const std::optional<std::string>& name) const;
  // The table, or null.
  DataTable* GetDataTable(const DataRowType& rowType, const std::optional<std::string>& name) const;
  // The table's owning pointer (readers in flight keep a weak one), or null.
  std::shared_ptr<DataTable> GetSharedDataTable(const DataRowType& rowType, const std::optional<std::string>& name) const;
  // Removes the table and its rows (rows still held elsewhere stay valid);
  // true if a table was removed.
  bool DestroyDataTable(const DataRowType& rowType, const std::optional<std::string>& name);
  std::size_t Count() const { return m_Tables.size(); }
  // Removes every table.
  void Clear() { m_Tables.clear(); }

 private:
  std::map<Key, std::shared_ptr<DataTable>> m_Tables;
};

}  // namespace framework
