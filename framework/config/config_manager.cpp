/*
 * Turns "name<TAB>value" text into a map of entries and answers typed lookups from it. ParseData
 * and AddConfig both pass the value's text through Convert, which stores each reading that fits,
 * so the Get methods only pick a stored reading or the caller's default. ParseData collects the
 * whole text in a map of its own and touches m_Configs only after the last line has passed, while
 * AddConfig inserts at once. A bad name makes ParseData return false with a message, but makes
 * AddConfig throw.
 */
#include "framework/config/config_manager.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "framework/core/exception.h"

namespace framework {
namespace {

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  // The sizes are compared first because std::equal reads as many characters from b as a has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Shown in messages without letting control bytes through.
std::string Printable(std::string_view text) {
  std::string out;
  for (const char c : text.substr(0, 80)) {
    const auto byte = static_cast<unsigned char>(c);
    // A byte such as 0x01 becomes the visible text \x01, while bytes from 0x80 up pass unchanged,
    // so UTF-8 stays readable.
    out += (byte < 0x20 || byte == 0x7F) ? fmt::format("\\x{:02X}", byte) : std::string(1, c);
  }
  if (text.size() > 80) out += "...";
  return out;
}

}  // namespace

std::string ConfigNameProblem(std::string_view name) {
  if (name.empty()) return "the name is empty";
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes from 0x80 up are accepted, so UTF-8 names work; without the unsigned cast they could
    // be negative and fail this test.
    if (byte <= 0x20 || byte == 0x7F) return "the name has whitespace or a control character";
  }
  return std::string();
}

ConfigManager::ConfigData ConfigManager::Convert(std::string_view text) {
  // The readings are independent: "1" gives true, 1 and 1.0, "2.5" gives only a float, and "abc"
  // keeps nothing but its text.
  ConfigData data;
  data.text = std::string(text);
  if (EqualsIgnoreCase(text, "true") || text == "1") data.boolValue = true;
  if (EqualsIgnoreCase(text, "false") || text == "0") data.boolValue = false;
  const char* end = text.data() + text.size();
  std::int32_t integer = 0;
  auto [intEnd, intError] = std::from_chars(text.data(), end, integer);
  // from_chars stops at the first character that doesn't fit, so the end check rejects "12abc";
  // "3000000000" is out of range here but still gets a float reading.
  if (!text.empty() && intError == std::errc() && intEnd == end) data.intValue = integer;
  float number = 0.0F;
  auto [floatEnd, floatError] = std::from_chars(text.data(), end, number, std::chars_format::general);
  // from_chars also accepts "inf" and "nan", which isfinite drops.
  if (!text.empty() && floatError == std::errc() && floatEnd == end && std::isfinite(number)) {
    data.floatValue = number;
  }
  return data;
}

bool ConfigManager::ParseData(std::string_view text, std::string* errorMessage) {
  auto fail = [errorMessage](int line, const std::string& what) {
    if (errorMessage != nullptr) *errorMessage = fmt::format("Config line {}: {}.", line, what);
    return false;
  };
  // A UTF-8 byte order mark would otherwise become part of the first line.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::map<std::string, std::pair<int, ConfigData>> parsed;  // name -> (line, value)
  int lineNumber = 0;
  while (!text.empty()) {
    ++lineNumber;
    const std::size_t newline = text.find('\n');
    std::string_view line = text.substr(0, newline);
    // A last line without a newline takes all the remaining text, which ends the loop.
    text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::string_view blank = TrimBlanks(line);
    // Skipped lines have already been counted, so messages give the true line number. A '#'
    // further along a line is ordinary text.
    if (blank.empty() || blank.front() == '#') continue;

    const std::size_t tab = line.find('\t');
    // Leading blanks before the name are allowed; the name ends at the first TAB.
    std::size_t nameStart = 0;
    while (nameStart < line.size() && line[nameStart] == ' ') ++nameStart;
    if (tab == std::string_view::npos || tab < nameStart) {
      return fail(lineNumber, "expected 'name<TAB>value', got '" + Printable(line) + "'");
    }
    // For "  speed<TAB>10" nameStart is 2 and tab is 7, which gives "speed". A line that starts
    // with a TAB yields an empty name and is refused below.
    const std::string name(TrimBlanks(line.substr(nameStart, tab - nameStart)));
    const std::string problem = ConfigNameProblem(name);
    if (!problem.empty()) return fail(lineNumber, problem + " in '" + Printable(line) + "'");
    if (auto it = parsed.find(name); it != parsed.end()) {
      return fail(lineNumber, fmt::format("'{}' is already defined on line {}", Printable(name), it->second.first));
    }
    // Together with the check above, this guarantees that every emplace after the loop inserts.
    if (HasConfig(name)) return fail(lineNumber, "'" + Printable(name) + "' is already defined");
    // The value is everything after the first TAB, untrimmed: later TABs stay in it, and "10 "
    // with a trailing space has no integer reading.
    parsed.emplace(name, std::make_pair(lineNumber, Convert(line.substr(tab + 1))));
  }
  for (auto& [name, entry] : parsed) m_Configs.emplace(name, std::move(entry.second));
  return true;
}

bool ConfigManager::AddConfig(const std::string& name, std::string_view value) {
  const std::string problem = ConfigNameProblem(name);
  if (!problem.empty()) {
    throw FrameworkException(fmt::format("Invalid config name '{}': {}.", Printable(name), problem));
  }
  // emplace leaves an existing entry as it was, so a value changes only by removing it first.
  return m_Configs.emplace(name, Convert(value)).second;
}

bool ConfigManager::RemoveConfig(const std::string& name) { return m_Configs.erase(name) != 0; }

std::vector<std::string> ConfigManager::GetAllConfigNames() const {
  std::vector<std::string> names;
  names.reserve(m_Configs.size());
  for (const auto& [name, data] : m_Configs) names.push_back(name);
  return names;
}

const ConfigManager::ConfigData* ConfigManager::Find(const std::string& name) const {
  auto it = m_Configs.find(name);
  return it == m_Configs.end() ? nullptr : &it->second;
}

bool ConfigManager::GetBool(const std::string& name, bool defaultValue) const {
  const ConfigData* data = Find(name);
  // The middle test asks whether a reading exists, not what it is, so a stored false wins over a
  // default of true.
  return data != nullptr && data->boolValue ? *data->boolValue : defaultValue;
}

std::int32_t ConfigManager::GetInt(const std::string& name, std::int32_t defaultValue) const {
  const ConfigData* data = Find(name);
  return data != nullptr && data->intValue ? *data->intValue : defaultValue;
}

float ConfigManager::GetFloat(const std::string& name, float defaultValue) const {
  const ConfigData* data = Find(name);
  return data != nullptr && data->floatValue ? *data->floatValue : defaultValue;
}

std::string ConfigManager::GetString(const std::string& name, const std::string& defaultValue) const {
  const ConfigData* data = Find(name);
  // An entry with empty text returns that empty text; the default is only for a missing name.
  return data != nullptr ? data->text : defaultValue;
}

}  // namespace framework
