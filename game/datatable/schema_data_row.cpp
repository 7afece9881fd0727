// Schema-driven parsing and writing shared by every row class.
#include "game/datatable/schema_data_row.h"

#include <array>
#include <charconv>
#include <cstring>

#include "framework/core/exception.h"
#include "game/datatable/binary_reader_extension.h"
#include "game/datatable/data_table_extension.h"

namespace Brackenly {
namespace {

using framework::FrameworkException;

// Converts rows between text, binary and member values by walking the schema that each row class
// supplies. Small helpers switch on the column type to handle one field, and the public methods
// loop over the columns in schema order. Helpers throw FrameworkException with a bare reason, and
// the loops catch it and add which cell, column or row was involved. Both parsers read the Id
// first, then the columns, and generate the families last, since those are built from filled
// columns. Text and binary hold the same columns but differ in how these are found.
std::string CellContext(int cell, std::string_view column, ColumnType type) {
  return "cell " + std::to_string(cell) + " (column '" + std::string(column) + "', type " +
         std::string(ColumnTypeName(type)) + ")";
}

// The case label picks the type used to reach the member, so a column's Type must match the
// member's declaration. The result is assigned straight into the row, which means a later failure
// leaves earlier columns already changed.
void ParseCell(SchemaDataRow& row, const ColumnSchema& column, std::string_view text) {
  switch (column.Type) {
    case ColumnType::Int: column.Ref<std::int32_t>(row) = DataTableExtension::ParseInt32(text); return;
    case ColumnType::Byte: column.Ref<std::uint8_t>(row) = DataTableExtension::ParseByte(text); return;
    case ColumnType::Bool: column.Ref<bool>(row) = DataTableExtension::ParseBoolean(text); return;
    case ColumnType::Float: column.Ref<float>(row) = DataTableExtension::ParseSingle(text); return;
    // The text is a view into the caller's row, so assign copies the characters and the member
    // outlives that buffer.
    case ColumnType::String: column.Ref<std::string>(row).assign(text); return;
    case ColumnType::IntList: column.Ref<IntList>(row) = DataTableExtension::ParseInt32Array(text); return;
    case ColumnType::IntListList: column.Ref<IntListList>(row) = DataTableExtension::ParseInt32TwoArray(text); return;
  }
}

// Must consume exactly what WriteField emits for the same type. There are no names or markers
// between fields, so a mismatch in one case makes all following fields read from the wrong place.
void ReadField(SchemaDataRow& row, const ColumnSchema& column, framework::BinaryReader& reader) {
  switch (column.Type) {
    case ColumnType::Int: column.Ref<std::int32_t>(row) = reader.Read7BitEncodedInt(); return;
    case ColumnType::Byte: column.Ref<std::uint8_t>(row) = reader.ReadByte(); return;
    case ColumnType::Bool: column.Ref<bool>(row) = reader.ReadBoolean(); return;
    case ColumnType::Float: column.Ref<float>(row) = reader.ReadSingle(); return;
    case ColumnType::String: column.Ref<std::string>(row) = reader.ReadString(); return;
    case ColumnType::IntList: column.Ref<IntList>(row) = BinaryReaderExtension::ReadInt32Array(reader); return;
    case ColumnType::IntListList:
      column.Ref<IntListList>(row) = BinaryReaderExtension::ReadInt32TwoArray(reader);
      return;
  }
}

void WriteField(const SchemaDataRow& row, const ColumnSchema& column, framework::BinaryWriter& writer) {
  switch (column.Type) {
    case ColumnType::Int: writer.Write7BitEncodedInt(column.Ref<std::int32_t>(row)); return;
    case ColumnType::Byte: writer.WriteByte(column.Ref<std::uint8_t>(row)); return;
    case ColumnType::Bool: writer.WriteBoolean(column.Ref<bool>(row)); return;
    case ColumnType::Float: writer.WriteSingle(column.Ref<float>(row)); return;
    case ColumnType::String: writer.WriteString(column.Ref<std::string>(row)); return;
    case ColumnType::IntList: BinaryWriterExtension::WriteInt32Array(writer, column.Ref<IntList>(row)); return;
    case ColumnType::IntListList:
      BinaryWriterExtension::WriteInt32TwoArray(writer, column.Ref<IntListList>(row));
      return;
  }
}

// Puts commas only between values: {4,5,6} becomes 4,5,6 and an empty vector adds nothing.
void AppendInts(std::string& out, const std::vector<std::int32_t>& values) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i) out += ',';
    out += std::to_string(values[i]);
  }
}

// Produces text that ParseCell can read back, and throws for values that text cannot represent.
// The messages are sentence fragments because ToTextRow puts "the value " in front of them.
std::string CellText(const SchemaDataRow& row, const ColumnSchema& column) {
  switch (column.Type) {
    case ColumnType::Int: return std::to_string(column.Ref<std::int32_t>(row));
    case ColumnType::Byte: return std::to_string(column.Ref<std::uint8_t>(row));
    case ColumnType::Bool: return column.Ref<bool>(row) ? "True" : "False";
    case ColumnType::Float: {
      char buffer[32];
      // Without a format or precision, to_chars gives the shortest digits that read back to the
      // same float, independent of locale. That fits well within 32 characters, and no terminator
      // is written, hence the string is built up to result.ptr.
      auto result = std::to_chars(buffer, buffer + sizeof buffer, column.Ref<float>(row));
      return std::string(buffer, result.ptr);
    }
    case ColumnType::String: {
      const std::string& text = column.Ref<std::string>(row);
      if (text.find_first_of("\t\r\n") != std::string::npos)
        throw FrameworkException("contains a TAB or line break, which a text cell cannot hold");
      // Parsing runs each cell through TrimQuotes, so an outer quote written here would be lost on
      // the way back.
      if (!text.empty() && (text.front() == '"' || text.back() == '"'))
        throw FrameworkException("starts or ends with a double quote, which text cells strip");
      return text;
    }
    case ColumnType::IntList: {
      std::string out;
      // An absent list and an empty one both give an empty cell.
      if (const IntList& list = column.Ref<IntList>(row)) AppendInts(out, *list);
      return out;
    }
    case ColumnType::IntListList: {
      std::string out;
      const IntListList& lists = column.Ref<IntListList>(row);
      if (!lists) return out;
      // A lone absent (or empty) inner list would read back as an absent outer list.
      if (lists->size() == 1 && (!lists->front() || lists->front()->empty()))
        throw FrameworkException("is a list holding one absent list, which text cannot tell from an absent list");
      // The separator is written even around an absent inner list to keep positions: {1}, absent,
      // {2} becomes 1||2, and two absent lists become a single '|'.
      for (std::size_t i = 0; i < lists->size(); ++i) {
        if (i) out += '|';
        if ((*lists)[i]) AppendInts(out, *(*lists)[i]);
      }
      return out;
    }
  }
  return {};
}

// Only valid when both rows have the same schema, because the column is used to reach into both
// objects. SameValues checks that first.
bool SameField(const SchemaDataRow& a, const SchemaDataRow& b, const ColumnSchema& column) {
  switch (column.Type) {
    case ColumnType::Int: return column.Ref<std::int32_t>(a) == column.Ref<std::int32_t>(b);
    case ColumnType::Byte: return column.Ref<std::uint8_t>(a) == column.Ref<std::uint8_t>(b);
    case ColumnType::Bool: return column.Ref<bool>(a) == column.Ref<bool>(b);
    // Compares the bits instead of using ==, so a NaN equals an identical NaN, while 0.0 and -0.0
    // count as different.
    case ColumnType::Float: return std::memcmp(&column.Ref<float>(a), &column.Ref<float>(b), sizeof(float)) == 0;
    case ColumnType::String: return column.Ref<std::string>(a) == column.Ref<std::string>(b);
    case ColumnType::IntList: return column.Ref<IntList>(a) == column.Ref<IntList>(b);
    case ColumnType::IntListList: return column.Ref<IntListList>(a) == column.Ref<IntListList>(b);
  }
  return false;
}

}  // namespace

// Splits the row on tabs into views, then parses cell 1 as the Id and the rest by column number.
// Cell 0 is passed over without being read. The views are valid only while the caller's string
// lives.
bool SchemaDataRow::ParseDataRow(std::string_view dataRowString, const void* /*userData*/) {
  const RowSchema& schema = Schema();
  // Only the cells the schema uses are kept; later cells are ignored.
  std::array<std::string_view, kMaxSchemaCells> cells;
  int count = 0;
  std::size_t start = 0;
  // Stops at MinCellCount, which must exceed the highest column cell and not exceed
  // kMaxSchemaCells. With a minimum of 4, a row of tab, 5 ends the loop at count 2 and is rejected
  // below, whereas a trailing tab still counts as one more, empty cell.
  while (count < schema.MinCellCount) {
    std::size_t end = dataRowString.find('\t', start);
    cells[static_cast<std::size_t>(count++)] =
        DataTableExtension::TrimQuotes(dataRowString.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  if (count < schema.MinCellCount)
    throw FrameworkException("Too few cells: the row has " + std::to_string(count) + ", " +
                             std::string(schema.ClassName) + " needs at least " +
                             std::to_string(schema.MinCellCount) + ".");
  try {
    m_Id = DataTableExtension::ParseInt32(cells[1]);
  } catch (const FrameworkException& e) {
    throw FrameworkException(CellContext(1, "Id", ColumnType::Int) + ": " + e.what());
  }
  for (const ColumnSchema& column : schema.Columns) {
    try {
      ParseCell(*this, column, cells[static_cast<std::size_t>(column.Cell)]);
    } catch (const FrameworkException& e) {
      throw FrameworkException(CellContext(column.Cell, column.Name, column.Type) + ": " + e.what());
    }
  }
  GeneratePropertyArray();
  return true;
}

// Reads only within length bytes from startIndex. Errors name the field rather than a cell,
// because the binary form has no cell numbers.
bool SchemaDataRow::ParseDataRow(const std::uint8_t* dataRowBytes, std::size_t startIndex, std::size_t length,
                                 const void* /*userData*/) {
  const RowSchema& schema = Schema();
  framework::BinaryReader reader(dataRowBytes + startIndex, length);
  // Stays null until the first column is reached, which is how the handler knows that reading the
  // Id failed.
  const ColumnSchema* current = nullptr;
  try {
    m_Id = reader.Read7BitEncodedInt();
    for (const ColumnSchema& column : schema.Columns) {
      current = &column;
      ReadField(*this, column, reader);
    }
  } catch (const FrameworkException& e) {
    std::string field = current ? "field '" + std::string(current->Name) + "' (type " +
                                      std::string(ColumnTypeName(current->Type)) + ")"
                                : std::string("field 'Id' (type int)");
    throw FrameworkException(field + ": " + e.what());
  }
  GeneratePropertyArray();
  return true;
}

// Does nothing for a schema without families. Both parsers call it after their column loops,
// because a family works from column members that must already hold their values.
void SchemaDataRow::GeneratePropertyArray() {
  const RowSchema& schema = Schema();
  for (const FamilySchema& family : schema.Families) family.Generate(*this, schema.Columns);
}

void SchemaDataRow::WriteBinary(framework::BinaryWriter& writer) const {
  writer.Write7BitEncodedInt(m_Id);
  for (const ColumnSchema& column : Schema().Columns) WriteField(*this, column, writer);
}

// Writes the same bytes as the other overload and records where each field ends: ends[0] is for
// the Id and ends[i + 1] for column i. The offsets count from the start of the writer's buffer, so
// if it already held 10 bytes and the Id takes one, ends[0] is 11.
void SchemaDataRow::WriteBinary(framework::BinaryWriter& writer, std::vector<std::size_t>& ends) const {
  ends.clear();
  writer.Write7BitEncodedInt(m_Id);
  ends.push_back(writer.Buffer().size());
  for (const ColumnSchema& column : Schema().Columns) {
    WriteField(*this, column, writer);
    ends.push_back(writer.Buffer().size());
  }
}

// Rebuilds a row that the text parser accepts. Cell 0 and the unread cells stay blank, so whatever
// they held in the source table is not restored, and cells beyond MinCellCount are not written.
std::string SchemaDataRow::ToTextRow() const {
  const RowSchema& schema = Schema();
  std::vector<std::string> cells(static_cast<std::size_t>(schema.MinCellCount));
  cells[1] = std::to_string(m_Id);
  for (const ColumnSchema& column : schema.Columns) {
    try {
      cells[static_cast<std::size_t>(column.Cell)] = CellText(*this, column);
    } catch (const FrameworkException& e) {
      throw FrameworkException("Row " + std::to_string(m_Id) + ", column '" + std::string(column.Name) +
                               "': the value " + e.what() + ".");
    }
  }
  std::string line;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i) line += '\t';
    line += cells[i];
  }
  return line;
}

bool SchemaDataRow::SameValues(const SchemaDataRow& other) const {
  // The address test comes first because it ensures both rows are of the same class before any
  // column is used on them. Families are not compared, only the Id and the columns.
  if (&Schema() != &other.Schema() || m_Id != other.m_Id) return false;
  for (const ColumnSchema& column : Schema().Columns)
    if (!SameField(*this, other, column)) return false;
  return true;
}

}  // namespace Brackenly
