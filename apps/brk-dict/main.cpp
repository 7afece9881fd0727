// brk-dict: compiles XML dictionaries to the binary record format the game
// loads, and dumps record files back to XML.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>

#include "apps/brk-dict/dictionary_source.h"
#include "apps/brk-dict/record_file.h"

namespace fs = std::filesystem;
using framework::Language;

namespace brkdict {
namespace {

// Turns a name from the command line into a Language, or throws the DictError that main prints.
Language RequireLanguage(const std::string& name) {
  auto language = framework::LanguageFromName(name);
  if (!language) throw DictError("unknown language '" + name + "' (names are case-sensitive, e.g. 'English')");
  return *language;
}

// An empty field means the argument was not given; Compile decides which combinations are allowed.
struct CompileOptions {
  fs::path input;
  fs::path output;
  fs::path outDir;
  std::string language;
};

// Writes one record file per selected language. The arguments are checked before the input is
// read, and the whole input is checked before the first file is written.
void Compile(const CompileOptions& options) {
  // The two sides are equal when both targets are missing or both are given, so exactly one gets
  // past this.
  if (options.output.empty() == options.outDir.empty()) {
    throw DictError("compile needs either an output file or --out-dir, not both");
  }
  if (!options.output.empty() && options.language.empty()) {
    throw DictError("compile to one file needs --language (the record format holds one language)");
  }
  // Stays empty to mean every language. With --out-dir a language is optional and narrows the
  // output to that one.
  std::optional<Language> only;
  if (!options.language.empty()) only = RequireLanguage(options.language);

  // Checks all languages, so a bad key in one that was not selected still stops the run.
  std::vector<LanguageDictionary> dictionaries = ReadXmlDictionaryFile(options.input);
  if (dictionaries.empty()) throw DictError(options.input.string() + ": no Dictionary elements");
  bool found = false;
  for (const LanguageDictionary& dictionary : dictionaries) {
    if (only && dictionary.language != *only) continue;
    found = true;
    fs::path target = options.output;
    if (target.empty()) {
      // With --out-dir "out", input "src/Default.xml" and an English dictionary, the target is
      // "out/English/Default.bytes".
      target = options.outDir / std::string(framework::LanguageName(dictionary.language)) /
               (options.input.stem().string() + ".bytes");
    }
    // Each file is replaced on its own, so if a later language fails, the files already written
    // stay.
    WriteFileAtomically(target, EncodeRecords(dictionary.entries));
    std::cout << target.string() << ": " << dictionary.entries.size() << " entries ("
              << framework::LanguageName(dictionary.language) << ")\n";
  }
  // Reached with nothing found only when --language names a language the file has no strings for.
  if (!found) throw DictError(options.input.string() + ": no Dictionary for language '" + options.language + "'");
}

// The language a record file belongs to, from the nearest folder named
// after a language (".../English/Dictionaries/Default.bytes").
std::optional<Language> LanguageFromPath(const fs::path& path) {
  // Made absolute so that a bare "Default.bytes" still sees the folders above the working
  // directory. The search starts at the parent, so the file's own name never counts as a language.
  fs::path folder = fs::absolute(path).parent_path();
  // The root is its own parent, so without the root test the walk would never end. For
  // ".../English/Dictionaries/Default.bytes" it tries "Dictionaries", then "English" and stops
  // there.
  for (; !folder.empty() && folder != folder.root_path(); folder = folder.parent_path()) {
    if (auto language = framework::LanguageFromName(folder.filename().string())) return language;
  }
  return std::nullopt;
}

// An explicit language wins over one found in the path; with neither, the dump goes on as
// Unspecified.
void Dump(const fs::path& input, const std::string& languageName, const fs::path& output) {
  Language language = Language::Unspecified;
  if (!languageName.empty()) {
    language = RequireLanguage(languageName);
  } else if (auto fromPath = LanguageFromPath(input)) {
    language = *fromPath;
  } else {
    // The warning goes to standard error because standard output may be carrying the XML.
    std::cerr << "brk-dict: " << input.string()
              << ": no language folder in the path; writing Language=\"Unspecified\" (pass --language)\n";
  }
  // Decoding finishes before any output is opened, so a malformed record file leaves an existing
  // XML file untouched.
  std::string xml = ToXml(language, DecodeRecords(ReadFileBytes(input), input.string()));
  if (output.empty()) {
    // Flushing here brings out a write error, such as a full disk, while it can still change the
    // exit code.
    if (!(std::cout << xml).flush()) throw std::runtime_error("Failed to write the XML to standard output.");
  } else {
    WriteFileAtomically(output, xml);
  }
}

}  // namespace
}  // namespace brkdict

int main(int argc, char** argv) {
  CLI::App app{"Compiles XML dictionaries to binary record files and dumps them back."};
  app.require_subcommand(1);

  brkdict::CompileOptions compile;
  CLI::App* compileCommand = app.add_subcommand(
      "compile", "Compile an XML dictionary: one language to <out.bytes>, or every language to "
                 "DIR/<Language>/<basename>.bytes with --out-dir.");
  compileCommand->add_option("input", compile.input, "XML dictionary file")->required()->check(CLI::ExistingFile);
  // Not marked as required, because it is left out when --out-dir is used; Compile enforces the
  // choice.
  compileCommand->add_option("output", compile.output, "record file to write (needs --language)");
  compileCommand->add_option("--language", compile.language, "language to compile, e.g. English");
  compileCommand->add_option("--out-dir", compile.outDir, "folder for one record file per language");

  fs::path dumpInput, dumpOutput;
  std::string dumpLanguage;
  CLI::App* dumpCommand = app.add_subcommand(
      "dump", "Write a record file back as XML (to standard output without an output file).");
  dumpCommand->add_option("input", dumpInput, "record file")->required()->check(CLI::ExistingFile);
  dumpCommand->add_option("output", dumpOutput, "XML file to write");
  dumpCommand->add_option("--language", dumpLanguage,
                          "Language attribute to write (default: the language folder in the input path)");

  CLI11_PARSE(app, argc, argv);
  try {
    // A subcommand converts to true when it was parsed, and require_subcommand(1) lets exactly one
    // through.
    if (*compileCommand) brkdict::Compile(compile);
    if (*dumpCommand) brkdict::Dump(dumpInput, dumpLanguage, dumpOutput);
  } catch (const std::exception& e) {  // DictError and file-system errors
    std::cerr << "brk-dict: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
