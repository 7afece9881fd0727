/*
 * Judges asset names as text, makes them printable, and tests whether one path lies under another.
 * AssetNameProblem never looks at the disk and so can't see symlinks; IsWithin covers that once a
 * name has been resolved to a real path.
 */
#include "framework/resource/asset_name.h"

#include <algorithm>

namespace framework {

std::string AssetNameProblem(std::string_view assetName) {
  if (assetName.empty()) return "it is empty";
  if (assetName.find('\0') != std::string_view::npos) return "it contains a NUL byte";
  if (assetName.find('\\') != std::string_view::npos) return "it contains a backslash";
  if (assetName.front() == '/') return "it is an absolute path";
  std::size_t start = 0;
  while (true) {
    // "a//b" gives "a" and then an empty segment, and "a/" ends in an empty one, so both are
    // refused.
    const std::size_t end = assetName.find('/', start);
    const std::string_view segment =
        assetName.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (segment.empty()) return "it has an empty path segment";
    if (segment == "..") return "it has a '..' segment";
    if (segment == ".") return "it has a '.' segment";
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return {};
}

std::string PrintableAssetName(std::string_view assetName) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string printable;
  printable.reserve(assetName.size());
  for (const char c : assetName) {
    // Unsigned, so UTF-8 bytes from 0x80 up pass through unchanged. A newline becomes \x0a.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) {
      printable += "\\x";
      printable += kHex[byte >> 4];
      printable += kHex[byte & 0xf];
    } else {
      printable += c;
    }
  }
  return printable;
}

bool IsWithin(const std::filesystem::path& root, const std::filesystem::path& path) {
  auto rootIt = root.begin();
  auto pathIt = path.begin();
  // Whole elements are compared, so "/data/assets2" is not within "/data/assets".
  for (; rootIt != root.end(); ++rootIt, ++pathIt) {
    // A trailing separator shows up as an empty last element of the root.
    if (rootIt->empty() && std::next(rootIt) == root.end()) return true;
    if (pathIt == path.end() || *rootIt != *pathIt) return false;
  }
  return true;
}

}  // namespace framework
