// Whole-table writers used by the table tool and tests: the binary form
// (length-prefixed records) and the text form (one TAB-separated row a line).
#pragma once

#include <string>

#include "framework/datatable/data_table.h"
#include "game/datatable/row_schema.h"

namespace Brackenly {

// Every row in the table's order as binary records.
std::string WriteBinaryTable(const framework::DataTable& table);
// A "#" header line naming the columns at their cells, then every row in
// order, each line ending in LF. Throws FrameworkException naming the row
// and column of a value text cannot hold.
std::string WriteTextTable(const RowSchema& schema, const framework::DataTable& table);
// The header line alone (without its line break).
std::string TextTableHeader(const RowSchema& schema);

}  // namespace Brackenly
