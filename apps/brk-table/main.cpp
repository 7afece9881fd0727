// brk-table: compiles text data tables to their binary form, dumps binary
// tables back to text, and lists the row classes.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/binary_reader.h"
#include "framework/core/exception.h"
#include "framework/datatable/data_table.h"
#include "game/datatable/data_row_registry.h"
#include "game/datatable/schema_data_row.h"
#include "game/datatable/table_codec.h"

namespace {

using Brackenly::ColumnSchema;
using Brackenly::DataRowRegistry;
using Brackenly::RowSchema;
using Brackenly::SchemaDataRow;

// Compiling checks the header line, parses the text into a DataTable and writes that table in
// binary form; dumping parses the binary, proves that its records belong to the named class, then
// writes text. The steps hand whole files to each other as strings, so output begins once the
// input has been fully accepted. Problems are printed to standard error and end as exit code 1.
// The order in the dump matters: CheckRecords walks the length prefixes without checking them and
// relies on the table's parse having accepted them first.
bool ReadFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::cerr << "brk-table: Failed to open '" << path << "' for reading.\n";
    return false;
  }
  // Binary mode and a plain byte copy keep line ends and zero bytes as they are, which matters
  // because binary tables come through here too. An empty file gives an empty string and still
  // counts as success.
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  // Written beside the target and renamed, so a failed run never leaves half a table.
  std::string temp = path + ".tmp";
  {
    // The inner block closes the stream before the rename below, so the file is complete under its
    // temporary name when it moves.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    // The flush belongs to the test: small outputs may sit in the stream's buffer until then, and
    // an error found later by the destructor would go unnoticed.
    if (!out || !out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) || !out.flush()) {
      std::cerr << "brk-table: Failed to write '" << path << "'.\n";
      std::remove(temp.c_str());
      return false;
    }
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    std::cerr << "brk-table: Failed to write '" << path << "'.\n";
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

// Prints the error itself, so callers that get null have nothing to add and just return 1.
const RowSchema* FindSchema(const std::string& name) {
  const RowSchema* schema = DataRowRegistry::Find(name);
  if (!schema) std::cerr << "brk-table: Unknown row class '" << name << "'; see 'brk-table list'.\n";
  return schema;
}

// Fields count the Id as 0, so field n is Columns[n - 1]: field 3 is Columns[2]. Passing
// Columns.size() therefore names the last column, or the Id when the class has no others.
std::string ColumnLabel(const RowSchema& schema, std::size_t field) {
  if (field == 0) return "cell 1 (column 'Id', type int)";
  const ColumnSchema& column = schema.Columns[field - 1];
  return "cell " + std::to_string(column.Cell) + " (column '" + std::string(column.Name) + "', type " +
         std::string(Brackenly::ColumnTypeName(column.Type)) + ")";
}

// The game's reader skips what a row class does not read, so a table of
// another class can parse without error into nonsense. Here every record
// must encode back to exactly its own bytes as the named class; the first
// one that does not is named with its row, cell and the reason.
std::string CheckRecords(const RowSchema& schema, const std::string& input, const std::string& bytes) {
  framework::BinaryReader reader(bytes);
  const auto* base = reinterpret_cast<const std::uint8_t*>(bytes.data());
  // After WriteBinary this holds, for each field, the offset just past its bytes in the re-encoded
  // row, with the Id first. It is declared outside the loop so its storage can be reused.
  std::vector<std::size_t> ends;
  for (std::size_t record = 1; !reader.AtEnd(); ++record) {
    // Taken before the length prefix is read, so the message points at the start of the record in
    // the file; start is the first byte after the prefix.
    const std::size_t offset = reader.Position();
    const auto length = static_cast<std::size_t>(reader.Read7BitEncodedInt());  // checked by the table's read
    const std::size_t start = reader.Position();
    // Moves to the next record before the row is parsed. ParseDataRow works from base, start and
    // length, so the walk does not depend on how many bytes the class consumes.
    reader.Seek(start + length);
    auto row = schema.RowType.Create();
    row->ParseDataRow(base, start, length, nullptr);
    framework::BinaryWriter writer;
    static_cast<const SchemaDataRow&>(*row).WriteBinary(writer, ends);
    const std::string& again = writer.Buffer();
    const std::string_view original(bytes.data() + start, length);
    if (again == original) continue;
    std::size_t at = 0;
    while (at < again.size() && at < original.size() && again[at] == original[at]) ++at;
    // Finds the field that owns the first differing byte. With ends 4, 5, 9 and a difference at
    // byte 4, field 0 ends too early and field 1 is chosen; at byte 9 or beyond the search stops
    // at field 2, the last one.
    std::size_t field = 0;
    while (field + 1 < ends.size() && ends[field] <= at) ++field;
    std::string where = "'" + input + "', record " + std::to_string(record) + " (byte offset " +
                        std::to_string(offset) + ", row Id " + std::to_string(row->Id()) + ")";
    // The re-encoded row matched to its end, yet the two differ, so the record must be longer. If
    // 12 bytes came back from a record of 15, 3 are reported as left over.
    if (at == again.size()) {
      return where + ": " + std::to_string(original.size() - again.size()) + " bytes are left after " +
             ColumnLabel(schema, schema.Columns.size()) + ", the last one " + std::string(schema.ClassName) +
             " has: the file does not hold " + std::string(schema.ClassName) + " rows";
    }
    // Reached when a byte differs, or when the record is a shorter prefix of what the class wrote.
    return where + ", " + ColumnLabel(schema, field) + ": its bytes do not read back as that type (byte " +
           std::to_string(at) + " of the record): the file does not hold " + std::string(schema.ClassName) + " rows";
  }
  // An empty string means no problem, which also covers a table without records.
  return {};
}

// A header comment ("#\tId\t...") names the columns at their cells; when a
// text table has one, the named class must read the same columns there.
std::string CheckHeader(const RowSchema& schema, const std::string& input, const std::string& text) {
  std::string_view first(text);
  // A UTF-8 byte order mark would hide the leading '#' and silently turn the check off.
  if (first.substr(0, 3) == "\xEF\xBB\xBF") first.remove_prefix(3);
  first = first.substr(0, first.find_first_of("\r\n"));
  // Text without such a header is accepted unchecked, since the header is optional.
  if (first.substr(0, 4) != "#\tId") return {};
  std::vector<std::string_view> cells;
  // Empty cells are kept, so an index here equals the column's Cell: "#\tId\tName" gives '#' at 0,
  // 'Id' at 1 and 'Name' at 2.
  for (std::size_t start = 0;;) {
    const std::size_t end = first.find('\t', start);
    cells.push_back(first.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  // Looks from the class to the header, so header cells that no column reads are ignored.
  for (const ColumnSchema& column : schema.Columns) {
    const auto cell = static_cast<std::size_t>(column.Cell);
    // A header too short for the class yields an empty name, reported as "no column".
    const std::string_view named = cell < cells.size() ? cells[cell] : std::string_view();
    if (named == column.Name) continue;
    return "'" + input + "', header line, cell " + std::to_string(cell) + ": it names " +
           (named.empty() ? std::string("no column") : "'" + std::string(named) + "'") + ", but " +
           std::string(schema.ClassName) + " reads '" + std::string(column.Name) +
           "' there: the file does not hold " + std::string(schema.ClassName) + " rows";
  }
  return {};
}

int Compile(const std::string& rowClass, const std::string& input, const std::string& output) {
  const RowSchema* schema = FindSchema(rowClass);
  std::string text;
  // A failed schema lookup short-circuits, so the input is not read and only one error is printed.
  if (!schema || !ReadFile(input, text)) return 1;
  if (std::string problem = CheckHeader(*schema, input, text); !problem.empty()) {
    std::cerr << "brk-table: " << problem << ".\n";
    return 1;
  }
  framework::DataTable table(schema->RowType, std::nullopt);
  framework::DataTableReadResult result = table.ParseTextData(input, text, nullptr);
  if (!result.Ok) {
    std::cerr << "brk-table: " << result.ErrorMessage << "\n";
    return 1;
  }
  return WriteFile(output, Brackenly::WriteBinaryTable(table)) ? 0 : 1;
}

int Dump(const std::string& rowClass, const std::string& input, const std::string& output) {
  const RowSchema* schema = FindSchema(rowClass);
  std::string bytes;
  if (!schema || !ReadFile(input, bytes)) return 1;
  framework::DataTable table(schema->RowType, std::nullopt);
  framework::DataTableReadResult result = table.ParseBinaryData(input, bytes, nullptr);
  if (!result.Ok) {
    std::cerr << "brk-table: " << result.ErrorMessage << "\n";
    return 1;
  }
  if (std::string problem = CheckRecords(*schema, input, bytes); !problem.empty()) {
    std::cerr << "brk-table: " << problem << ".\n";
    return 1;
  }
  std::string text;
  // The whole text is built before any output is touched; a throw here leaves an existing output
  // file as it was and prints no partial table.
  try {
    text = Brackenly::WriteTextTable(*schema, table);
  } catch (const framework::FrameworkException& e) {
    std::cerr << "brk-table: Failed to write '" << input << "' as text: " << e.what() << "\n";
    return 1;
  }
  if (output.empty()) {
    std::cout << text;
    // The flush decides the exit code, so a full disk or failed redirect is not reported as
    // success.
    return std::cout.flush() ? 0 : 1;
  }
  return WriteFile(output, text) ? 0 : 1;
}

int List() {
  // The added 1 is the Id, which Columns leaves out.
  for (const RowSchema* schema : DataRowRegistry::All())
    std::cout << schema->ClassName << "\t" << schema->TableName() << "\t" << schema->Columns.size() + 1 << " columns\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Compiles and dumps Brackenly data tables."};
  app.require_subcommand(1);

  // Both subcommands bind the same variables. Exactly one subcommand may be given, so they cannot
  // overwrite each other, and an omitted dump output stays empty.
  std::string rowClass, input, output;
  auto* compile = app.add_subcommand("compile", "Compile a text table to its binary form");
  compile->add_option("RowClass", rowClass, "Row class, e.g. DRSound or Sound")->required();
  compile->add_option("input", input, "Text table (.txt)")->required();
  compile->add_option("output", output, "Binary table to write (.bytes)")->required();

  auto* dump = app.add_subcommand("dump", "Write a binary table back as a text table");
  dump->add_option("RowClass", rowClass, "Row class, e.g. DRSound or Sound")->required();
  dump->add_option("input", input, "Binary table (.bytes)")->required();
  dump->add_option("output", output, "Text table to write; standard output if omitted");

  auto* list = app.add_subcommand("list", "List the row classes");

  // Returns from main on a usage error or a help request, so the code below sees a valid command
  // line.
  CLI11_PARSE(app, argc, argv);
  if (compile->parsed()) return Compile(rowClass, input, output);
  if (dump->parsed()) return Dump(rowClass, input, output);
  if (list->parsed()) return List();
  return 1;
}
