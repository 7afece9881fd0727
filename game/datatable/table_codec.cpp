/*
 * Serialises a whole table by asking each row, in GetAllDataRows order, for its own encoding and
 * framing the results: a length prefix before a binary record, a line break after a text row.
 */
#include "game/datatable/table_codec.h"

#include <vector>

#include "framework/core/binary_reader.h"
#include "game/datatable/schema_data_row.h"

namespace Brackenly {

std::string WriteBinaryTable(const framework::DataTable& table) {
  framework::BinaryWriter out;
  framework::BinaryWriter record;
  for (const auto& row : table.GetAllDataRows()) {
    // The buffer is reused, so without this each record would also repeat the rows before it.
    record.Buffer().clear();
    static_cast<const SchemaDataRow&>(*row).WriteBinary(record);
    out.Write7BitEncodedInt(static_cast<std::int32_t>(record.Buffer().size()));
    out.WriteBytes(record.Buffer());
  }
  return std::move(out.Buffer());
}

std::string TextTableHeader(const RowSchema& schema) {
  // Cells that no column names stay empty but keep their TAB. MinCellCount must be at least 2 and
  // above every column's Cell, because the writes below are unchecked.
  std::vector<std::string_view> cells(static_cast<std::size_t>(schema.MinCellCount));
  cells[0] = "#";
  cells[1] = "Id";
  for (const ColumnSchema& column : schema.Columns) cells[static_cast<std::size_t>(column.Cell)] = column.Name;
  std::string line;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i) line += '\t';
    line += cells[i];
  }
  return line;
}

std::string WriteTextTable(const RowSchema& schema, const framework::DataTable& table) {
  std::string text = TextTableHeader(schema) + "\n";
  for (const auto& row : table.GetAllDataRows()) {
    text += static_cast<const SchemaDataRow&>(*row).ToTextRow();
    text += '\n';
  }
  return text;
}

}  // namespace Brackenly
