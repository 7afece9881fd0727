// brk-table: compiles text data tables to their binary form, dumps binary
// tables back to text, and lists the row classes.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

#include "framework/core/exception.h"
#include "framework/datatable/data_table.h"
#include "game/datatable/data_row_registry.h"
#include "game/datatable/table_codec.h"

namespace {

using Brackenly::DataRowRegistry;
using Brackenly::RowSchema;

bool ReadFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::cerr << "brk-table: Failed to open '" << path << "' for reading.\n";
    return false;
  }
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  // Written beside the target and renamed, so a failed run never leaves half a table.
  std::string temp = path + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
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

const RowSchema* FindSchema(const std::string& name) {
  const RowSchema* schema = DataRowRegistry::Find(name);
  if (!schema) std::cerr << "brk-table: Unknown row class '" << name << "'; see 'brk-table list'.\n";
  return schema;
}

int Compile(const std::string& rowClass, const std::string& input, const std::string& output) {
  const RowSchema* schema = FindSchema(rowClass);
  std::string text;
  if (!schema || !ReadFile(input, text)) return 1;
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
  std::string text;
  try {
    text = Brackenly::WriteTextTable(*schema, table);
  } catch (const framework::FrameworkException& e) {
    std::cerr << "brk-table: Failed to write '" << input << "' as text: " << e.what() << "\n";
    return 1;
  }
  if (output.empty()) {
    std::cout << text;
    return std::cout.flush() ? 0 : 1;
  }
  return WriteFile(output, text) ? 0 : 1;
}

int List() {
  for (const RowSchema* schema : DataRowRegistry::All())
    std::cout << schema->ClassName << "\t" << schema->TableName() << "\t" << schema->Columns.size() + 1 << " columns\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Compiles and dumps Brackenly data tables."};
  app.require_subcommand(1);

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

  CLI11_PARSE(app, argc, argv);
  if (compile->parsed()) return Compile(rowClass, input, output);
  if (dump->parsed()) return Dump(rowClass, input, output);
  if (list->parsed()) return List();
  return 1;
}
