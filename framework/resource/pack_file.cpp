/*
 * Writes and reads asset bundles made of a 24-byte header, a sorted index and the asset bytes back
 * to back, with numbers little-endian on every machine. PackIndexEnd tells from the header how far
 * the index reaches, so PackReader loads only that much before ParsePackIndex checks it. Asset
 * bytes are read later, one entry at a time. WritePack and ParsePackIndex spell out the same
 * layout and have to change together.
 */
#include "framework/resource/pack_file.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include <fmt/format.h>

#include "framework/core/exception.h"
#include "framework/resource/asset_name.h"
#include "framework/resource/digest.h"

namespace framework {
namespace {

// Builds the number from its highest byte down: the bytes 01 02 give 0x02, then 0x0201. There is
// no bounds check, so callers make sure that `at + size` lies within `bytes`. The unsigned cast
// stops a byte from 0x80 up from sign-extending over the others.
std::uint64_t ReadLe(std::string_view bytes, std::size_t at, int size) {
  std::uint64_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

void WriteLe(std::string& out, std::uint64_t value, int size) {
  for (int i = 0; i < size; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

[[noreturn]] void Bad(const std::string& what, const std::string& problem) {
  throw FrameworkException("Pack '" + what + "' is damaged: " + problem + ".");
}

}  // namespace

std::uint64_t PackIndexEnd(std::string_view header, std::uint64_t fileSize, const std::string& what) {
  if (header.size() < kPackHeaderSize || fileSize < kPackHeaderSize) Bad(what, "it is shorter than its header");
  if (std::memcmp(header.data(), kPackMagic, sizeof(kPackMagic)) != 0) Bad(what, "it does not start with BRKPACK");
  // After the 8 magic bytes come the version at 8, the entry count at 12 and the index end at 16.
  // The version is checked before the index end is used, as another version could place it
  // elsewhere.
  const auto version = static_cast<std::uint32_t>(ReadLe(header, 8, 4));
  if (version != kPackFormatVersion) Bad(what, fmt::format("format version {} is not {}", version, kPackFormatVersion));
  const std::uint64_t indexEnd = ReadLe(header, 16, 8);
  if (indexEnd < kPackHeaderSize || indexEnd > fileSize) Bad(what, "its index does not fit in the file");
  return indexEnd;
}

std::vector<PackEntry> ParsePackIndex(std::string_view bytes, std::uint64_t fileSize, const std::string& what) {
  const std::uint64_t indexEnd = PackIndexEnd(bytes, fileSize, what);
  if (bytes.size() < indexEnd) Bad(what, "its index is cut short");
  const std::uint64_t count = ReadLe(bytes, 12, 4);
  constexpr std::size_t kMinEntry = 2 + 1 + 8 + 8 + 4;
  // An entry takes at least 23 bytes, so an impossible count is refused before `reserve` allocates
  // for it. An index end of 70 leaves 46 bytes, room for two entries.
  if (count > (indexEnd - kPackHeaderSize) / kMinEntry) Bad(what, fmt::format("{} entries do not fit its index", count));
  std::vector<PackEntry> entries;
  entries.reserve(static_cast<std::size_t>(count));
  std::size_t at = kPackHeaderSize;
  for (std::uint64_t i = 0; i < count; ++i) {
    // `at` never passes `indexEnd`, so this unsigned subtraction can't wrap.
    if (indexEnd - at < 2) Bad(what, fmt::format("entry {} is cut short", i));
    const std::size_t nameLength = static_cast<std::size_t>(ReadLe(bytes, at, 2));
    at += 2;
    // The 20 bytes after the name are offset, length and CRC: 8 + 8 + 4.
    if (indexEnd - at < nameLength + 20) Bad(what, fmt::format("entry {} is cut short", i));
    PackEntry entry;
    entry.Name.assign(bytes.data() + at, nameLength);
    at += nameLength;
    entry.Offset = ReadLe(bytes, at, 8);
    entry.Length = ReadLe(bytes, at + 8, 8);
    entry.Crc32 = static_cast<std::uint32_t>(ReadLe(bytes, at + 16, 4));
    at += 20;
    if (std::string problem = AssetNameProblem(entry.Name); !problem.empty()) {
      Bad(what, fmt::format("entry {} name '{}' is refused: {}", i, PrintableAssetName(entry.Name), problem));
    }
    // Strict order rules out duplicates and is what the binary search in Find depends on.
    if (!entries.empty() && !(entries.back().Name < entry.Name)) {
      Bad(what, fmt::format("entry '{}' is out of order or repeated", PrintableAssetName(entry.Name)));
    }
    // Comparing the length with the space left avoids the overflow that Offset + Length could
    // have. The offset has to be checked first, or the subtraction could wrap. In a file of 100
    // bytes, offset 90 allows a length of up to 10.
    if (entry.Offset < indexEnd || entry.Offset > fileSize || entry.Length > fileSize - entry.Offset) {
      Bad(what, fmt::format("entry '{}' lies outside the file", PrintableAssetName(entry.Name)));
    }
    entries.push_back(std::move(entry));
  }
  if (at != indexEnd) Bad(what, "its index has bytes after the last entry");
  return entries;
}

std::string WritePack(const std::map<std::string, std::string>& assets) {
  // `index` only measures the size, since offsets can't be written until the end of the index is
  // known. A single 5-byte asset named "a" needs 2 + 1 + 20 = 23 bytes, so its data starts at 47
  // and the pack is 52 bytes long.
  std::string index;
  for (const auto& [name, bytes] : assets) {
    if (std::string problem = AssetNameProblem(name); !problem.empty()) {
      throw FrameworkException("Asset name '" + PrintableAssetName(name) + "' can not be packed: " + problem + ".");
    }
    if (name.size() > 0xFFFF) throw FrameworkException("Asset name '" + name.substr(0, 64) + "...' is too long to pack.");
    index += std::string(2 + name.size() + 20, '\0');
  }
  const std::uint64_t indexEnd = kPackHeaderSize + index.size();
  std::string out(kPackMagic, sizeof(kPackMagic));
  WriteLe(out, kPackFormatVersion, 4);
  WriteLe(out, assets.size(), 4);
  WriteLe(out, indexEnd, 8);
  std::uint64_t offset = indexEnd;
  for (const auto& [name, bytes] : assets) {
    WriteLe(out, name.size(), 2);
    out += name;
    WriteLe(out, offset, 8);
    WriteLe(out, bytes.size(), 8);
    WriteLe(out, Crc32(bytes), 4);
    offset += bytes.size();
  }
  // The data must follow in the map order in which the offsets were given out.
  for (const auto& [name, bytes] : assets) out += bytes;
  return out;
}

PackReader::PackReader(const std::filesystem::path& path) : m_Path(path) {
  std::ifstream in(path, std::ios::binary);
  std::error_code ec;
  const std::uint64_t size = std::filesystem::file_size(path, ec);
  if (!in || ec) throw FrameworkException("Can not open pack '" + path.string() + "'.");
  std::string head(kPackHeaderSize, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  // A short read leaves `head` below the header size, which PackIndexEnd then reports.
  head.resize(static_cast<std::size_t>(in.gcount()));
  const std::uint64_t indexEnd = PackIndexEnd(head, size, path.string());
  std::string index(static_cast<std::size_t>(indexEnd), '\0');
  // The header is read again because ParsePackIndex counts its positions from the start of the
  // file.
  in.seekg(0);
  in.read(index.data(), static_cast<std::streamsize>(indexEnd));
  if (static_cast<std::uint64_t>(in.gcount()) != indexEnd) throw FrameworkException("Can not read pack '" + path.string() + "'.");
  m_Entries = ParsePackIndex(index, size, path.string());
}

// The result points into m_Entries and is good for as long as this reader keeps its index.
const PackEntry* PackReader::Find(std::string_view assetName) const {
  auto it = std::lower_bound(m_Entries.begin(), m_Entries.end(), assetName,
                             [](const PackEntry& e, std::string_view name) { return e.Name < name; });
  return it != m_Entries.end() && it->Name == assetName ? &*it : nullptr;
}

std::string PackReader::Read(const PackEntry& entry) const {
  // A stream opened for each read leaves no shared file position between calls.
  std::ifstream in(m_Path, std::ios::binary);
  std::string bytes(static_cast<std::size_t>(entry.Length), '\0');
  in.seekg(static_cast<std::streamoff>(entry.Offset));
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!in || static_cast<std::uint64_t>(in.gcount()) != entry.Length) {
    throw FrameworkException("Can not read asset '" + PrintableAssetName(entry.Name) + "' from pack '" +
                             m_Path.string() + "'.");
  }
  if (Crc32(bytes) != entry.Crc32) {
    throw FrameworkException("Asset '" + PrintableAssetName(entry.Name) + "' in pack '" + m_Path.string() +
                             "' fails its CRC32 check.");
  }
  return bytes;
}

}  // namespace framework
