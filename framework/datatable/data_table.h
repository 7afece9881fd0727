// A data table: the rows of one row type (plus an optional table name), by id
// and in the order they were read, and the two readers of table assets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/datatable/data_row_arena.h"
#include "framework/datatable/data_row_base.h"
#include "framework/datatable/flat_id_index.h"

namespace framework {

// Outcome of reading one asset into a table. On failure the message names the
// asset, the row (line number or record number) and, from the row, the cell
// and column; rows read before the failing one stay in the table.
struct DataTableReadResult {
  bool Ok = true;
  std::string ErrorMessage;
  std::size_t RowsAdded = 0;
};

class DataTable {
 public:
  using RowPtr = std::shared_ptr<const DataRowBase>;

  DataTable(const DataRowType& rowType, std::optional<std::string> name);

  const DataRowType& RowType() const { return *m_RowType; }
  const std::optional<std::string>& Name() const { return m_Name; }
  // "<row type>" or "<row type>.<name>", as used in messages.
  std::string FullName() const;

  std::size_t Count() const { return m_Rows.size(); }
  bool HasDataRow(std::int32_t id) const { return m_Index.Find(id).has_value(); }
  // The row with this id, or null.
  RowPtr GetDataRow(std::int32_t id) const;
  // Every row in the order it was added.
  const std::vector<RowPtr>& GetAllDataRows() const { return m_Rows; }

  // The row with this id cast to its concrete class, or null.
  template <class T>
  std::shared_ptr<const T> GetDataRow(std::int32_t id) const {
    return std::dynamic_pointer_cast<const T>(GetDataRow(id));
  }
  // Every row cast to its concrete class, in the order added (rows of
  // another class are skipped; a table holds one class).
  template <class T>
  std::vector<std::shared_ptr<const T>> GetAllDataRows() const {
    std::vector<std::shared_ptr<const T>> rows;
    rows.reserve(m_Rows.size());
    for (const RowPtr& row : m_Rows)
      if (auto typed = std::dynamic_pointer_cast<const T>(row)) rows.push_back(std::move(typed));
    return rows;
  }

  // Adds a row under its id; false (and nothing added) if the id exists.
  bool AddDataRow(RowPtr row);
  // Takes the rows of `other` (same row type) in place of this table's own,
  // which `other` gets; the table keeps its type and name.
  void SwapRows(DataTable& other) noexcept {
    m_Rows.swap(other.m_Rows);
    m_Index.swap(other.m_Index);
    m_Arena.swap(other.m_Arena);  // the rows' block goes with them
  }
  // The message for a rejected duplicate id.
  std::string DuplicateIdMessage(std::int32_t id) const;

  // Reads an asset: binary when the name ends in ".bytes" (case-sensitive),
  // text otherwise. The bytes are parsed in place, never copied.
  DataTableReadResult ParseData(std::string_view assetName, std::string_view assetBytes,
                                const void* userData = nullptr);
  // Text format: one row per line (CR, LF or CR LF); blank lines and lines
  // starting with '#' are skipped.
  DataTableReadResult ParseTextData(std::string_view assetName, std::string_view text, const void* userData);
  // Binary format: records of a 7-bit encoded length and that many bytes.
  DataTableReadResult ParseBinaryData(std::string_view assetName, std::string_view bytes, const void* userData);

 private:
  // A new empty row to read into: in the table's arena when the row type
  // can be made in place, else from its factory.
  std::shared_ptr<DataRowBase> NewRow();
  // Forgets the row NewRow made last (it failed to read or was refused).
  void DropNewRow();
  // Adds a row NewRow made; false for a duplicate id (the row is dropped).
  bool AddNewRow(std::shared_ptr<DataRowBase> row);

  const DataRowType* m_RowType;
  std::optional<std::string> m_Name;
  std::vector<RowPtr> m_Rows;
  FlatIdIndex m_Index;
  std::shared_ptr<DataRowArena> m_Arena;  // shared with every row made in it
};

}  // namespace framework
