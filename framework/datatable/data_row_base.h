// The framework's data-row base: one record of a data table, keyed by a
// 32-bit id, filled either from one text row or from one binary record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace framework {

class DataRowBase {
 public:
  virtual ~DataRowBase() = default;

  // The row's key within its table.
  virtual std::int32_t Id() const = 0;

  // Fills the row from one text row. Returns true; a row that does not parse
  // throws FrameworkException naming the cell and column.
  virtual bool ParseDataRow(std::string_view dataRowString, const void* userData) = 0;

  // Fills the row from `length` bytes of `dataRowBytes` starting at
  // `startIndex` (the caller guarantees the range). Returns true; a broken
  // record throws FrameworkException.
  virtual bool ParseDataRow(const std::uint8_t* dataRowBytes, std::size_t startIndex, std::size_t length,
                            const void* userData) = 0;
};

// A row type as the framework sees it: a full type name and a factory that
// makes empty rows. The object must outlive every table of that type.
struct DataRowType {
  std::string_view Name;  // e.g. "Brackenly.DRSound"
  std::shared_ptr<DataRowBase> (*Create)();
  // Optional: an empty row made in storage the table provides (Size bytes,
  // aligned to Align) and destroyed there, so a table keeps its rows in a
  // few large blocks instead of one allocation per row.
  std::size_t Size = 0;
  std::size_t Align = 0;
  DataRowBase* (*Construct)(void* storage) = nullptr;
  void (*Destroy)(void* storage) = nullptr;
};

}  // namespace framework
