/*
 * Maps a row type and optional name to a shared table, with one table per pair. Lookups hand out a
 * plain or an owning pointer, and a table taken out of the map lives on only while an owning
 * pointer is held elsewhere.
 */
#include "framework/datatable/data_table_collection.h"

#include "framework/core/exception.h"

namespace framework {

DataTable& DataTableCollection::CreateDataTable(const DataRowType& rowType, const std::optional<std::string>& name) {
  // The type is compared by address, not by its Name, and a table without a name differs from one
  // whose name is empty.
  Key key{&rowType, name};
  auto it = m_Tables.find(key);
  if (it != m_Tables.end())
    throw FrameworkException("Already exist data table '" + it->second->FullName() + "'.");
  auto table = std::make_shared<DataTable>(rowType, name);
  // Taken before the pointer is moved into the map; the table itself does not move, so the
  // reference stays good.
  DataTable& ref = *table;
  m_Tables.emplace(std::move(key), std::move(table));
  return ref;
}

bool DataTableCollection::HasDataTable(const DataRowType& rowType, const std::optional<std::string>& name) const {
  return GetDataTable(rowType, name) != nullptr;
}

DataTable* DataTableCollection::GetDataTable(const DataRowType& rowType, const std::optional<std::string>& name) const {
  auto it = m_Tables.find(Key{&rowType, name});
  return it == m_Tables.end() ? nullptr : it->second.get();
}

std::shared_ptr<DataTable> DataTableCollection::GetSharedDataTable(const DataRowType& rowType,
                                                                const std::optional<std::string>& name) const {
  auto it = m_Tables.find(Key{&rowType, name});
  return it == m_Tables.end() ? nullptr : it->second;
}

bool DataTableCollection::DestroyDataTable(const DataRowType& rowType, const std::optional<std::string>& name) {
  return m_Tables.erase(Key{&rowType, name}) > 0;
}

}  // namespace framework
