// Fuzzes the text table reader: the first byte picks the row class, the rest
// is a text table. Rows that parse must survive text and binary round trips.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "framework/datatable/data_table.h"
#include "game/datatable/data_row_registry.h"
#include "game/datatable/schema_data_row.h"
#include "game/datatable/table_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  auto all = Brackenly::DataRowRegistry::All();
  const Brackenly::RowSchema& schema = *all[data[0] % all.size()];
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  framework::DataTable table(schema.RowType, std::nullopt);
  table.ParseData("fuzz.txt", text);
  std::string binary = Brackenly::WriteBinaryTable(table);
  framework::DataTable fromBinary(schema.RowType, std::nullopt);
  if (!fromBinary.ParseData("fuzz.bytes", binary).Ok || fromBinary.Count() != table.Count()) std::abort();
  for (const auto& row : table.GetAllDataRows()) {
    const auto& typed = static_cast<const Brackenly::SchemaDataRow&>(*row);
    // Every value read from text can be written as text again.
    std::string line = typed.ToTextRow();
    auto back = schema.CreateRow();
    back->ParseDataRow(line, nullptr);
    if (!back->SameValues(typed)) std::abort();
  }
  return 0;
}
