// Fuzzes the XML dictionary reader in its text and byte forms.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/core/log.h"
#include "game/localization/csv_localization_helper.h"
#include "game/localization/xml_localization_helper.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::SetLogLevel(engine::LogLevel::Error);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  // The first byte picks the current language; English and Chinese most often.
  auto language = static_cast<framework::Language>(data[0] % 4 == 0 ? 14 : data[0] % 4 == 1 ? 8 : data[0] % 51);
  std::span<const std::uint8_t> bytes(data + 1, size - 1);
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());

  framework::LocalizationManager fromText;
  fromText.SetLanguage(language);
  Brackenly::XmlLocalizationHelper xml;
  bool textOk = xml.ParseData(fromText, text, {});

  // The record reader's text form is the same XML reader.
  framework::LocalizationManager fromCsv;
  fromCsv.SetLanguage(language);
  if (Brackenly::CSVLocalizationHelper().ParseData(fromCsv, text, {}) != textOk) std::abort();
  if (fromCsv.Count() != fromText.Count()) std::abort();

  framework::LocalizationManager fromBytes;
  fromBytes.SetLanguage(language);
  xml.ParseData(fromBytes, bytes, 0, 0, {});
  return 0;
}
