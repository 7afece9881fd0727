// Dictionary reader for the game's assets: XML text, or key/value records
// (7-bit length, then a 7-bit integer key and a length-prefixed UTF-8 value)
// for ".bytes" assets.
#pragma once

#include <any>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "framework/localization/localization_manager.h"
#include "framework/localization/localization_reader.h"

namespace Brackenly {

class CSVLocalizationHelper : public framework::LocalizationReader {
 public:
  // Text form: the XML dictionary format.
  bool ParseData(framework::LocalizationManager& localizationManager, std::string_view dictionaryString,
                 const std::any& userData) override;

  // Byte form: the records in `length` bytes from `startIndex`. Stops at the
  // first record that is truncated, malformed or a duplicate (logged with
  // its index) and returns false; earlier records stay added.
  bool ParseData(framework::LocalizationManager& localizationManager, std::span<const std::uint8_t> dictionaryBytes,
                 int startIndex, int length, const std::any& userData) override;

  // Reads one record body (key, value) from the range and adds it; false
  // (logged) when the body is malformed or the key already exists.
  bool ParseDataRow(framework::LocalizationManager& localizationManager, std::span<const std::uint8_t> dataRowBytes,
                    int startIndex, int length);

 private:
  // Adds the record body; returns why it failed, if it did. `key` receives
  // the key's text once it has been read.
  static std::optional<std::string> AddRecord(framework::LocalizationManager& localizationManager,
                                              std::span<const std::uint8_t> body, std::string& key);
};

}  // namespace Brackenly
