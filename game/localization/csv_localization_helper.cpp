/*
 * Feeds localization data into a manager as raw strings. Text goes straight to the shared XML
 * parser, while bytes are cut into length-prefixed records whose bodies go to AddRecord, the step
 * that the whole-buffer and the single-row entry points share. AddRecord hands a failure back as
 * text instead of logging it, so that the caller can add what it knows, such as the record index
 * and offset, and write one warning.
 */
#include "game/localization/csv_localization_helper.h"

#include "engine/core/log.h"
#include "framework/core/binary_reader.h"
#include "framework/core/exception.h"
#include "game/localization/xml_dictionary_parse.h"

namespace Brackenly {
namespace {

// The range [startIndex, startIndex + length) of `bytes`, if it lies inside.
std::optional<std::span<const std::uint8_t>> Range(std::span<const std::uint8_t> bytes, int startIndex, int length) {
  // The start is compared with the size first, so the subtraction after it can not wrap. With 10
  // bytes, start 8 and length 3 are refused because 3 > 10 - 8, while start 10 and length 0 give a
  // valid empty range.
  if (startIndex < 0 || length < 0 || static_cast<std::size_t>(startIndex) > bytes.size() ||
      static_cast<std::size_t>(length) > bytes.size() - static_cast<std::size_t>(startIndex)) {
    engine::LogWarning("Dictionary bytes range start {} length {} lies outside the {} bytes given.", startIndex,
                       length, bytes.size());
    return std::nullopt;
  }
  return bytes.subspan(static_cast<std::size_t>(startIndex), static_cast<std::size_t>(length));
}

// An empty key means that the failure came before the key was read, so the warning then leaves it
// out.
std::string KeyPart(const std::string& key) { return key.empty() ? std::string() : ", key '" + key + "'"; }

}  // namespace

bool CSVLocalizationHelper::ParseData(framework::LocalizationManager& localizationManager,
                                      std::string_view dictionaryString, const std::any&) {
  return ParseXmlDictionary(localizationManager, dictionaryString, XmlDictionaryInput::Utf8Text);
}

bool CSVLocalizationHelper::ParseData(framework::LocalizationManager& localizationManager,
                                      std::span<const std::uint8_t> dictionaryBytes, int startIndex, int length,
                                      const std::any&) {
  auto range = Range(dictionaryBytes, startIndex, length);
  if (!range) return false;
  framework::BinaryReader reader(range->data(), range->size());
  for (int index = 0; !reader.AtEnd(); ++index) {
    // Taken before the length prefix is read and counted from the start of the range, so
    // startIndex must be added to find the record in dictionaryBytes.
    std::size_t offset = reader.Position();
    std::string key;
    std::optional<std::string> error;
    try {
      std::int32_t bodyLength = reader.Read7BitEncodedInt();
      // Tested before the cast below, which would turn a negative length into a huge unsigned one
      // and have it reported as a truncated record.
      if (bodyLength < 0) {
        error = "record length " + std::to_string(bodyLength) + " is negative";
      } else if (static_cast<std::size_t>(bodyLength) > reader.Remaining()) {
        error = "record of " + std::to_string(bodyLength) + " bytes ends early, " +
                std::to_string(reader.Remaining()) + " bytes left";
      } else {
        std::size_t bodyStart = reader.Position();
        // The body is cut out as its own span, so a damaged value length can not reach into the
        // next record. AddRecord uses a reader of its own; this one stays at bodyStart until the
        // Seek.
        error = AddRecord(localizationManager, range->subspan(bodyStart, static_cast<std::size_t>(bodyLength)), key);
        // Surplus bytes after the value belong to the record and are skipped.
        if (!error) reader.Seek(bodyStart + static_cast<std::size_t>(bodyLength));
      }
    } catch (const framework::FrameworkException& e) {
      error = e.what();
    }
    if (error) {
      engine::LogWarning("Dictionary records stopped at record {} (offset {}{}): {}", index, offset, KeyPart(key),
                         *error);
      return false;
    }
  }
  return true;
}

bool CSVLocalizationHelper::ParseDataRow(framework::LocalizationManager& localizationManager,
                                         std::span<const std::uint8_t> dataRowBytes, int startIndex, int length) {
  // The range is the bare body: unlike the records of the byte form, it has no length prefix in
  // front.
  auto range = Range(dataRowBytes, startIndex, length);
  if (!range) return false;
  std::string key;
  std::optional<std::string> error = AddRecord(localizationManager, *range, key);
  if (error) engine::LogWarning("Dictionary record{} not added: {}", KeyPart(key), *error);
  return !error;
}

std::optional<std::string> CSVLocalizationHelper::AddRecord(framework::LocalizationManager& localizationManager,
                                                            std::span<const std::uint8_t> body, std::string& key) {
  try {
    framework::BinaryReader reader(body.data(), body.size());
    // Key 1001 is stored as the two bytes E9 07 and becomes the text "1001". It is set before the
    // value is read, so a failure in the value can still be logged with its key.
    key = std::to_string(reader.Read7BitEncodedInt());
    std::string value = reader.ReadString();
    if (!localizationManager.AddRawString(key, value)) return "the key already exists";
    return std::nullopt;
  } catch (const framework::FrameworkException& e) {
    return std::string(e.what());
  }
}

}  // namespace Brackenly
