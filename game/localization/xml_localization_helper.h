// Dictionary reader that takes the XML dictionary format in both forms: as
// text, or as the raw bytes of an XML file (encoding detected as XML does).
#pragma once

#include <any>
#include <cstdint>
#include <span>
#include <string_view>

#include "framework/localization/localization_manager.h"
#include "framework/localization/localization_reader.h"

namespace Brackenly {

class XmlLocalizationHelper : public framework::LocalizationReader {
 public:
  // Text form: the XML dictionary format.
  bool ParseData(framework::LocalizationManager& localizationManager, std::string_view dictionaryString,
                 const std::any& userData) override;

  // Byte form: the whole of `dictionaryBytes` as one XML document;
  // `startIndex` and `length` are ignored.
  bool ParseData(framework::LocalizationManager& localizationManager, std::span<const std::uint8_t> dictionaryBytes,
                 int startIndex, int length, const std::any& userData) override;
};

}  // namespace Brackenly
