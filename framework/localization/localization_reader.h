// The localization reader interface: turns one dictionary asset into
// key/value entries of a LocalizationManager. The game supplies the concrete
// readers; the manager uses whichever one it is configured with.
#pragma once

#include <any>
#include <cstdint>
#include <span>
#include <string_view>

namespace framework {

class LocalizationManager;

class LocalizationReader {
 public:
  virtual ~LocalizationReader() = default;

  // Text form: adds every entry of `dictionaryString`. Returns true when the
  // whole dictionary was added; on false the entries added before the
  // failing one stay. Must not throw for bad input.
  virtual bool ParseData(LocalizationManager& localizationManager, std::string_view dictionaryString,
                         const std::any& userData) = 0;

  // Byte form: as above over `length` bytes of `dictionaryBytes` from
  // `startIndex` (a reader may define the range's meaning differently, but
  // must never read outside `dictionaryBytes`).
  virtual bool ParseData(LocalizationManager& localizationManager, std::span<const std::uint8_t> dictionaryBytes,
                         int startIndex, int length, const std::any& userData) = 0;

  // Parses a loaded asset: the byte form over all of `contents` when
  // IsBytesAssetName(assetName), else the text form over `contents` decoded
  // as UTF-8 (a leading byte-order mark is dropped).
  bool ParseAsset(LocalizationManager& localizationManager, std::string_view assetName,
                  std::span<const std::uint8_t> contents, const std::any& userData);

  // True when `assetName` ends with ".bytes" (exact, case-sensitive).
  static bool IsBytesAssetName(std::string_view assetName);
};

}  // namespace framework
