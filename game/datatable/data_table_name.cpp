// Data-table names: the row class name without "DR", optionally "_" and a
// table name; and the create, read and destroy operations built on them.
#include <vector>

#include "game/datatable/data_row_registry.h"
#include "game/datatable/data_table_extension.h"

namespace Brackenly {

// Splits at each "_", then looks up the first part as a row class. A trailing "_" still makes a
// second part, so "Sound_" gives a table name that is present but empty, which differs from no
// name at all.
std::optional<DataTableNameParts> DataTableExtension::ParseDataTableName(std::string_view dataTableName) {
  if (dataTableName.empty()) return std::nullopt;
  // The parts are views into the caller's text; the table name is copied into a string below so
  // that the result can outlive it.
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t end = dataTableName.find('_', start);
    parts.push_back(dataTableName.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  // A story name holding "_" splits into too many parts and is ignored.
  if (parts.size() > 2) return std::nullopt;
  std::string fullName(DataRowClassPrefixName);
  fullName += parts[0];
  const RowSchema* schema = DataRowRegistry::FindByFullName(fullName);
  if (!schema) return std::nullopt;
  DataTableNameParts result;
  result.Schema = schema;
  if (parts.size() == 2) result.Name = std::string(parts[1]);
  return result;
}

// Reverses ParseDataTableName: DRRoleOccupation with "Story1" gives "RoleOccupation_Story1". A
// table name that itself holds "_" gives text which ParseDataTableName ignores, so it doesn't
// survive the round trip.
std::string DataTableExtension::MakeDataTableName(const RowSchema& schema, const std::optional<std::string>& name) {
  std::string out(schema.TableName());
  if (name) out += "_" + *name;
  return out;
}

framework::DataTable* DataTableExtension::CreateDataTable(framework::DataTableCollection& dataTables,
                                                          std::string_view dataTableName) {
  auto parts = ParseDataTableName(dataTableName);
  if (!parts) return nullptr;
  return &dataTables.CreateDataTable(parts->Schema->RowType, parts->Name);
}

std::optional<framework::DataTableReadResult> DataTableExtension::LoadDataTable(
    framework::DataTableCollection& dataTables, std::string_view dataTableName, std::string_view dataTableAssetName,
    std::string_view assetBytes, const void* userData) {
  // The table is created before its bytes are parsed and is not destroyed here afterwards,
  // whatever ParseData reports. Loading the same name again needs a DestroyDataTable first.
  framework::DataTable* table = CreateDataTable(dataTables, dataTableName);
  if (!table) return std::nullopt;
  return table->ParseData(dataTableAssetName, assetBytes, userData);
}

// Resolves the name just as creation does, so the same text yields the same pair of row type and
// table name.
bool DataTableExtension::DestroyDataTable(framework::DataTableCollection& dataTables, std::string_view dataTableName,
                                          std::string_view /*dataTableAssetName*/) {
  auto parts = ParseDataTableName(dataTableName);
  if (!parts) return false;
  return dataTables.DestroyDataTable(parts->Schema->RowType, parts->Name);
}

void DataTableExtension::LoadDataTable(framework::DataTableManager& dataTableComponent, std::string_view dataTableName,
                                       const std::string& dataTableAssetName, std::any userData) {
  auto parts = ParseDataTableName(dataTableName);
  if (!parts) return;
  // The table has to exist first because ReadData is handed a reference to it. Until the read
  // completes, the manager already holds the table without this asset's rows.
  framework::DataTable& table = dataTableComponent.CreateDataTable(parts->Schema->RowType, parts->Name);
  dataTableComponent.ReadData(table, dataTableAssetName, LoadDataTablePriority, std::move(userData));
}

bool DataTableExtension::DestroyDataTable(framework::DataTableManager& dataTableComponent,
                                          std::string_view dataTableName, std::string_view /*dataTableAssetName*/) {
  auto parts = ParseDataTableName(dataTableName);
  if (!parts) return false;
  return dataTableComponent.DestroyDataTable(parts->Schema->RowType, parts->Name);
}

}  // namespace Brackenly
