/*
 * Routes one loaded dictionary asset to the byte or the text parser of the concrete reader. The
 * suffix of the asset name alone decides, never the contents, and the parser's result is returned
 * unchanged.
 */
#include "framework/localization/localization_reader.h"

#include <limits>

#include "framework/core/exception.h"

namespace framework {

bool LocalizationReader::IsBytesAssetName(std::string_view assetName) { return assetName.ends_with(".bytes"); }

bool LocalizationReader::ParseAsset(LocalizationManager& localizationManager, std::string_view assetName,
                                    std::span<const std::uint8_t> contents, const std::any& userData) {
  if (IsBytesAssetName(assetName)) {
    // Byte arrays are indexed with 32-bit integers by every reader.
    if (contents.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
      throw FrameworkException("Dictionary asset '" + std::string(assetName) + "' is too large.");
    }
    return ParseData(localizationManager, contents, 0, static_cast<int>(contents.size()), userData);
  }
  // Views the asset's memory without copying it, so the text is valid only as long as `contents`
  // is.
  std::string_view text(reinterpret_cast<const char*>(contents.data()), contents.size());
  // Left in, the mark would reach the parser as part of the first entry.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  return ParseData(localizationManager, text, userData);
}

}  // namespace framework
