/*
 * Passes both forms of dictionary data to the shared XML parser; they differ only in how the
 * characters are decoded.
 */
#include "game/localization/xml_localization_helper.h"

#include "game/localization/xml_dictionary_parse.h"

namespace Brackenly {

bool XmlLocalizationHelper::ParseData(framework::LocalizationManager& localizationManager,
                                      std::string_view dictionaryString, const std::any&) {
  return ParseXmlDictionary(localizationManager, dictionaryString, XmlDictionaryInput::Utf8Text);
}

bool XmlLocalizationHelper::ParseData(framework::LocalizationManager& localizationManager,
                                      std::span<const std::uint8_t> dictionaryBytes, int, int, const std::any&) {
  // Views the caller's bytes without copying them. The encoding is left to detection because raw
  // file bytes may not be UTF-8.
  std::string_view data(reinterpret_cast<const char*>(dictionaryBytes.data()), dictionaryBytes.size());
  return ParseXmlDictionary(localizationManager, data, XmlDictionaryInput::DetectEncoding);
}

}  // namespace Brackenly
