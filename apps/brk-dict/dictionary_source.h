// Reads an XML dictionary file for brk-dict, strictly: every entry of every
// language is checked, since the record format can only hold integer keys.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/core/language.h"

namespace brkdict {

// A problem with the tool's input or output; the message names the file,
// and where known the line and the key.
class DictError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct DictEntry {
  std::int32_t key;
  std::string value;
  int line = 0;  // in the source file; 0 when not from a file
};

struct LanguageDictionary {
  framework::Language language;
  std::vector<DictEntry> entries;  // document order, all Dictionary elements of the language joined
};

// Reads and checks `path`. Languages come in order of first appearance.
// Throws DictError for unreadable files, malformed XML, unknown language
// names, missing attributes, empty, non-integer or duplicate keys.
std::vector<LanguageDictionary> ReadXmlDictionaryFile(const std::filesystem::path& path);

// Parses a key written as canonical decimal (optional "-", no leading zeros
// or "+", fits in 32 bits). Returns false otherwise.
bool ParseCanonicalKey(std::string_view text, std::int32_t& key);

// The whole file as bytes; throws DictError naming the file.
std::string ReadFileBytes(const std::filesystem::path& path);

// Writes `bytes` through a temporary file and a rename, creating parent
// folders, so a failed run never leaves half a file behind.
void WriteFileAtomically(const std::filesystem::path& path, const std::string& bytes);

}  // namespace brkdict
