// The framework's localization manager: one flat key/value map of texts for
// the current language, filled by the configured LocalizationReader.
#pragma once

#include <any>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "framework/core/language.h"
#include "framework/localization/localization_reader.h"

namespace framework {

class LocalizationManager {
 public:
  LocalizationManager();
  ~LocalizationManager();
  LocalizationManager(const LocalizationManager&) = delete;
  LocalizationManager& operator=(const LocalizationManager&) = delete;

  // Current language; its name selects dictionaries. Starts as Unspecified.
  Language GetLanguage() const { return m_Language; }
  // Changes the current language; the map is left as it is.
  void SetLanguage(Language language) { m_Language = language; }

  // Adds `value` under `key`. Returns false, changing nothing, when the key
  // is already present. Throws FrameworkException("Key is invalid.") for an
  // empty key.
  bool AddRawString(std::string_view key, std::string_view value);

  // The value stored under `key`, or "<NoKey>" followed by the key.
  std::string GetString(std::string_view key) const;

  // GetString(key) with "{n}" replaced by args[n] ("{n,width}" pads, a
  // ":format" part is ignored since the arguments are already text, "{{" and
  // "}}" are literal braces). A malformed placeholder or an index without an
  // argument is logged with the key and the text is returned unformatted.
  std::string GetString(std::string_view key, std::span<const std::string> args) const;

  // The stored value, or nullptr; valid until the entry is removed.
  const std::string* GetRawString(std::string_view key) const;

  bool HasRawString(std::string_view key) const;
  // Removes one entry; false when there was none.
  bool RemoveRawString(std::string_view key);
  // Empties the map (used when the language or story changes).
  void RemoveAllRawStrings();
  std::size_t Count() const { return m_Strings.size(); }

  // Makes `reader` the one ParseData uses (nullptr unsets it).
  void SetLocalizationReader(std::unique_ptr<LocalizationReader> reader);
  LocalizationReader* GetLocalizationReader() const { return m_Reader.get(); }

  // Parses dictionary text with the configured reader. Returns true when the
  // whole dictionary was added; entries before a failing one stay. Throws
  // FrameworkException when no reader is set.
  bool ParseData(std::string_view dictionaryString, const std::any& userData = {});
  // Byte form over all of `dictionaryBytes`.
  bool ParseData(std::span<const std::uint8_t> dictionaryBytes, const std::any& userData = {});
  // Byte form over `length` bytes from `startIndex`.
  bool ParseData(std::span<const std::uint8_t> dictionaryBytes, int startIndex, int length,
                 const std::any& userData = {});
  // Parses a loaded asset by its name's ".bytes" rule (byte form, else text).
  // This is the step the asynchronous asset read ends with.
  bool ParseAsset(std::string_view dictionaryAssetName, std::span<const std::uint8_t> contents,
                  const std::any& userData = {});

  // The load-dictionary failure message for `dictionaryAssetName`.
  static std::string LoadDataFailureMessage(std::string_view dictionaryAssetName);

 private:
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
  };
  LocalizationReader& RequireReader() const;
  // Runs one reader call; an exception a reader lets out is a failed parse.
  template <class Parse>
  bool RunReader(std::string_view what, Parse&& parse);

  Language m_Language = Language::Unspecified;
  std::unordered_map<std::string, std::string, KeyHash, std::equal_to<>> m_Strings;
  std::unique_ptr<LocalizationReader> m_Reader;
};

}  // namespace framework
