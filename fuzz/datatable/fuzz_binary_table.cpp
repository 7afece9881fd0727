// Fuzzes the binary table reader: the first byte picks the row class, the
// rest is a table asset. A read must fail cleanly or round-trip.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "framework/datatable/data_table.h"
#include "game/datatable/data_row_registry.h"
#include "game/datatable/table_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  auto all = Brackenly::DataRowRegistry::All();
  const Brackenly::RowSchema& schema = *all[data[0] % all.size()];
  std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  framework::DataTable table(schema.RowType, std::nullopt);
  framework::DataTableReadResult result = table.ParseData("fuzz.bytes", bytes);
  if (result.RowsAdded != table.Count()) std::abort();
  // Rows that were read write out and read back to the same bytes.
  std::string written = Brackenly::WriteBinaryTable(table);
  framework::DataTable again(schema.RowType, std::nullopt);
  if (!again.ParseData("again.bytes", written).Ok || Brackenly::WriteBinaryTable(again) != written) std::abort();
  return 0;
}
