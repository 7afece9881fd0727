// Pack files: read-only bundles of assets with an index (docs/formats/packs.md).
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace framework {

inline constexpr char kPackMagic[8] = {'B', 'R', 'K', 'P', 'A', 'C', 'K', '\0'};
inline constexpr std::uint32_t kPackFormatVersion = 1;
inline constexpr std::size_t kPackHeaderSize = 24;

struct PackEntry {
  std::string Name;  // an asset name
  std::uint64_t Offset = 0;
  std::uint64_t Length = 0;
  std::uint32_t Crc32 = 0;
};

// The length of the header plus index, read from the first kPackHeaderSize
// bytes. Throws FrameworkException naming `what` for a bad header.
std::uint64_t PackIndexEnd(std::string_view header, std::uint64_t fileSize, const std::string& what);
// Parses the header and index (`headAndIndex` = the first PackIndexEnd
// bytes) of a pack of `fileSize` bytes. Every name must be a confined asset
// name, names strictly ascending, every entry inside the file. Throws
// FrameworkException naming `what` and the problem.
std::vector<PackEntry> ParsePackIndex(std::string_view headAndIndex, std::uint64_t fileSize, const std::string& what);

// The bytes of a pack holding `assets` (name -> bytes; names must be
// confined asset names). Deterministic: entries in name order, no times.
std::string WritePack(const std::map<std::string, std::string>& assets);

// One open pack file. Reads are checked against the entry's CRC32.
class PackReader {
 public:
  // Opens and indexes the pack; throws FrameworkException naming the file.
  explicit PackReader(const std::filesystem::path& path);

  const std::filesystem::path& Path() const { return m_Path; }
  const PackEntry* Find(std::string_view assetName) const;
  const std::vector<PackEntry>& Entries() const { return m_Entries; }
  // The whole asset; throws on read errors and a CRC mismatch.
  std::string Read(const PackEntry& entry) const;

 private:
  std::filesystem::path m_Path;
  std::vector<PackEntry> m_Entries;  // ascending by name
};

}  // namespace framework
