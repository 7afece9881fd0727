/*
 * Keeps the localized texts in a map and hands dictionary parsing to the configured reader. Every
 * parse entry goes through RunReader, which turns a reader's standard exceptions into a plain
 * false. The reader receives the manager to fill as an argument, so the same reader can also parse
 * into a separate one. Lookups don't fail on a missing key or a bad placeholder; they return a
 * marker or the raw text.
 */
#include "framework/localization/localization_manager.h"

#include <exception>
#include <limits>

#include "engine/core/log.h"
#include "framework/core/exception.h"
#include "framework/localization/indexed_format.h"

namespace framework {

// The shared pointer is a life token: reads keep weak references to it, and these expire when the
// manager is destroyed.
LocalizationManager::LocalizationManager() : m_Life(std::make_shared<LocalizationManager*>(this)) {}
LocalizationManager::~LocalizationManager() = default;

bool LocalizationManager::AddRawString(std::string_view key, std::string_view value) {
  if (key.empty()) throw FrameworkException("Key is invalid.");
  // try_emplace leaves an existing entry untouched, so with duplicate keys the first value wins.
  return m_Strings.try_emplace(std::string(key), value).second;
}

std::string LocalizationManager::GetString(std::string_view key) const {
  if (const std::string* value = GetRawString(key)) return *value;
  return "<NoKey>" + std::string(key);
}

std::string LocalizationManager::GetString(std::string_view key, std::span<const std::string> args) const {
  const std::string* value = GetRawString(key);
  if (value == nullptr) return "<NoKey>" + std::string(key);
  std::string error;
  if (auto formatted = FormatIndexed(*value, args, error)) return std::move(*formatted);
  engine::LogWarning("Failed to format localized text of key '{}': {}.", key, error);
  return *value;
}

const std::string* LocalizationManager::GetRawString(std::string_view key) const {
  // KeyHash and equal_to<> are transparent, so the lookup needs no temporary string.
  auto it = m_Strings.find(key);
  return it == m_Strings.end() ? nullptr : &it->second;
}

bool LocalizationManager::HasRawString(std::string_view key) const { return m_Strings.find(key) != m_Strings.end(); }

bool LocalizationManager::RemoveRawString(std::string_view key) {
  auto it = m_Strings.find(key);
  if (it == m_Strings.end()) return false;
  m_Strings.erase(it);
  return true;
}

void LocalizationManager::RemoveAllRawStrings() {
  m_Strings.clear();
  // The list must be emptied with the map, or ReloadData would bring back the texts of a
  // dictionary that was dropped.
  m_ReadDictionaries.clear();
}

void LocalizationManager::SetLocalizationReader(std::unique_ptr<LocalizationReader> reader) {
  m_Reader = std::move(reader);
}

LocalizationReader& LocalizationManager::RequireReader() const {
  if (!m_Reader) throw FrameworkException("You must set localization reader first.");
  return *m_Reader;
}

template <class Parse>
bool LocalizationManager::RunReader(std::string_view what, Parse&& parse) {
  // Fetched outside the try block so that a missing reader throws to the caller instead of
  // counting as a failed parse.
  LocalizationReader& reader = RequireReader();
  // Readers report bad data by returning false; anything thrown past them is
  // still a failed parse, not a reason to end the load abnormally.
  try {
    return parse(reader);
  } catch (const std::exception& e) {
    engine::LogWarning("Failed to parse dictionary {}: {}", what, e.what());
    return false;
  }
}

bool LocalizationManager::ParseData(std::string_view dictionaryString, const std::any& userData) {
  return RunReader("text", [&](LocalizationReader& r) { return r.ParseData(*this, dictionaryString, userData); });
}

bool LocalizationManager::ParseData(std::span<const std::uint8_t> dictionaryBytes, const std::any& userData) {
  // Byte arrays are indexed with 32-bit integers by every reader.
  if (dictionaryBytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    throw FrameworkException("Dictionary bytes are too large.");
  }
  return ParseData(dictionaryBytes, 0, static_cast<int>(dictionaryBytes.size()), userData);
}

bool LocalizationManager::ParseData(std::span<const std::uint8_t> dictionaryBytes, int startIndex, int length,
                                    const std::any& userData) {
  return RunReader("bytes", [&](LocalizationReader& r) {
    return r.ParseData(*this, dictionaryBytes, startIndex, length, userData);
  });
}

bool LocalizationManager::ParseAsset(std::string_view dictionaryAssetName, std::span<const std::uint8_t> contents,
                                     const std::any& userData) {
  return RunReader("asset '" + std::string(dictionaryAssetName) + "'", [&](LocalizationReader& r) {
    return r.ParseAsset(*this, dictionaryAssetName, contents, userData);
  });
}

// The reader comes from this manager but the entries go to the target, which needs no reader of
// its own. A hot reload uses this to parse without touching the live map.
bool LocalizationManager::ParseAssetInto(LocalizationManager& target, std::string_view dictionaryAssetName,
                                         std::span<const std::uint8_t> contents, const std::any& userData) {
  return RunReader("asset '" + std::string(dictionaryAssetName) + "'", [&](LocalizationReader& r) {
    return r.ParseAsset(target, dictionaryAssetName, contents, userData);
  });
}

std::string LocalizationManager::LoadDataFailureMessage(std::string_view dictionaryAssetName) {
  return "Load data failure in data provider helper, data asset name '" + std::string(dictionaryAssetName) + "'.";
}

}  // namespace framework
