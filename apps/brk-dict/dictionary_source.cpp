/*
 * Turns an XML dictionary file into one entry list per language and supplies the file reading and
 * writing around it. ReadXmlDictionaryFile loads the bytes and lets the XML walker call a
 * StrictVisitor, which checks each string and appends it to the caller's vector. A rejected
 * language or key comes back as a walk error and is rethrown as DictError with its position, so a
 * caller gets the complete result or none. WriteFileAtomically is the output side and shares no
 * state with the reading.
 */
#include "apps/brk-dict/dictionary_source.h"

#include <charconv>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>
#include <unistd.h>

#include "game/localization/xml_dictionary.h"

namespace brkdict {
namespace {

// Rejects input by returning false with the reason in `error`. It fills the vector it was given by
// reference, which must outlive it.
class StrictVisitor final : public Brackenly::XmlDictionaryVisitor {
 public:
  explicit StrictVisitor(std::vector<LanguageDictionary>& out) : m_Out(out) {}

  // Checks the name but creates nothing: a Dictionary element without strings adds no
  // LanguageDictionary to the result.
  bool SelectDictionary(std::string_view language, int, std::string& error) override {
    auto value = framework::LanguageFromName(language);
    if (!value) {
      error = "unknown language '" + std::string(language) + "' (names are case-sensitive, e.g. 'English')";
      return false;
    }
    return true;
  }

  bool AddString(std::string_view language, std::string_view key, std::string_view value, int line,
                 std::string& error) override {
    if (key.empty()) {
      error = "empty key";
      return false;
    }
    std::int32_t number = 0;
    if (!ParseCanonicalKey(key, number)) {
      error = "key is not a 32-bit integer in plain decimal (binary dictionaries store integer keys)";
      return false;
    }
    // Dereferences without a test, so the name must be one that SelectDictionary accepts.
    LanguageDictionary& dictionary = For(*framework::LanguageFromName(language));
    // try_emplace leaves an existing entry alone, so on a duplicate it->second still holds the
    // first line. The map is kept per language: a key may recur in another language, but not in a
    // second Dictionary element of the same one.
    auto [it, added] = m_FirstLine[dictionary.language].try_emplace(number, line);
    if (!added) {
      error = "duplicate key in language '" + std::string(language) + "' (first defined at line " +
              std::to_string(it->second) + ")";
      return false;
    }
    dictionary.entries.push_back({number, std::string(value), line});
    return true;
  }

 private:
  // The returned reference points into the vector, and adding another language can move the
  // elements, so use it before the next call.
  LanguageDictionary& For(framework::Language language) {
    for (auto& d : m_Out) {
      if (d.language == language) return d;
    }
    m_Out.push_back({language, {}});
    return m_Out.back();
  }
  std::vector<LanguageDictionary>& m_Out;
  std::map<framework::Language, std::map<std::int32_t, int>> m_FirstLine;
};

}  // namespace

bool ParseCanonicalKey(std::string_view text, std::int32_t& key) {
  std::string_view digits = text.starts_with('-') ? text.substr(1) : text;
  // Gives each number a single spelling: "0" passes, while "", "-", "007" and "-0" fail. For "-0"
  // the digits are just "0", but the text is two characters long.
  if (digits.empty() || (digits[0] == '0' && (digits.size() > 1 || text.size() > 1))) return false;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
  }
  // Only the range is still open here: "2147483647" fits, "2147483648" is reported as out of range
  // and leaves `key` unchanged.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), key);
  return ec == std::errc() && end == text.data() + text.size();
}

std::string ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw DictError(path.string() + ": cannot open for reading");
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) throw DictError(path.string() + ": read failed");
  return buffer.str();
}

void WriteFileAtomically(const std::filesystem::path& path, const std::string& bytes) {
  std::error_code ec;
  // A bare file name has no parent, and there is then no folder to create.
  if (path.has_parent_path()) {
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) throw DictError(path.parent_path().string() + ": cannot create folder: " + ec.message());
  }
  // The temporary file sits beside the target because a rename replaces a file in one step only
  // within one file system. The process id keeps two concurrent runs apart.
  std::filesystem::path temp = path;
  temp += ".tmp-" + std::to_string(::getpid());
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) throw DictError(path.string() + ": cannot open for writing");
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a late write error shows up before the rename can replace the
    // old file.
    out.close();
    if (!out) {
      std::filesystem::remove(temp, ec);
      throw DictError(path.string() + ": write failed");
    }
  }
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    std::filesystem::remove(temp, ec);
    throw DictError(path.string() + ": cannot replace file: " + ec.message());
  }
}

std::vector<LanguageDictionary> ReadXmlDictionaryFile(const std::filesystem::path& path) {
  std::string bytes = ReadFileBytes(path);
  std::vector<LanguageDictionary> dictionaries;
  StrictVisitor visitor(dictionaries);
  auto error = Brackenly::WalkXmlDictionary(bytes, Brackenly::XmlDictionaryInput::DetectEncoding, visitor);
  if (error) {
    // Builds the position from what is known, for example "Default.xml:12: key 'abc': " followed
    // by the message; a line of 0 is left out.
    std::string where = path.string();
    if (error->line > 0) where += ":" + std::to_string(error->line);
    if (error->key) where += ": key '" + *error->key + "'";
    throw DictError(where + ": " + error->message);
  }
  return dictionaries;
}

}  // namespace brkdict
