// The common behaviour of every row class DR<Table>: the read-only Id and
// the two ParseDataRow forms, done once for all classes by walking the
// class's schema. Also the inverse writers used by the table tool.
#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/binary_reader.h"
#include "framework/datatable/data_row_base.h"
#include "framework/datatable/data_row_traits.h"
#include "game/datatable/row_schema.h"

namespace Brackenly {

class SchemaDataRow : public framework::DataRowBase {
 public:
  std::int32_t Id() const override { return m_Id; }

  // The class's column schema.
  virtual const RowSchema& Schema() const = 0;

  // Text row: cells split at TAB, quotes trimmed, cell 0 and unread cells
  // skipped, too few cells or a bad cell throws FrameworkException naming the
  // cell, column and expected type. Returns true.
  bool ParseDataRow(std::string_view dataRowString, const void* userData) override;
  // Binary row: Id then every column in schema order; bytes after the last
  // column are ignored. A short or malformed row throws. Returns true.
  bool ParseDataRow(const std::uint8_t* dataRowBytes, std::size_t startIndex, std::size_t length,
                    const void* userData) override;

  // Appends the binary row (without its length prefix).
  void WriteBinary(framework::BinaryWriter& writer) const;
  // Like WriteBinary; `ends` gets the buffer size after the Id and after
  // each column, in schema order (tools use it to name the column where a
  // record and its re-encoding part).
  void WriteBinary(framework::BinaryWriter& writer, std::vector<std::size_t>& ends) const;
  // The text row that parses back to these values; throws FrameworkException
  // for values text cannot hold (a string with TAB, line break or edge
  // quote; a list of lists holding a single absent list).
  std::string ToTextRow() const;
  // Same class and equal values in every column (floats compared by bits).
  bool SameValues(const SchemaDataRow& other) const;

 protected:
  std::int32_t m_Id = 0;

 private:
  // Rebuilds the numbered family arrays; nothing for rows without families.
  void GeneratePropertyArray();
  friend struct SchemaAccess;
};

// Test and tool access to the Id of a row (the row's own Id is read-only).
struct SchemaAccess {
  static void SetId(SchemaDataRow& row, std::int32_t id) { row.m_Id = id; }
};

}  // namespace Brackenly

// Typed data-table lookups (GetDataTable<DRSound>()) find a row class's
// type through its schema.
namespace framework {
template <class T>
  requires std::derived_from<T, Brackenly::SchemaDataRow>
struct DataRowTraits<T> {
  static const DataRowType& Type() { return T::StaticSchema().RowType; }
};
}  // namespace framework
