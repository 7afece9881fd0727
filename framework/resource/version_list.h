// Version lists: which packs make up one resource version, with their
// groups, lengths and digests, optionally signed with Ed25519
// (docs/formats/packs.md).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace framework {

// A pack as the version list names it.
struct VersionListResource {
  std::string Name;   // [A-Za-z0-9_.-]+
  std::string Group;  // empty: no group
  std::int64_t Length = 0;
  std::int64_t ZipLength = 0;
  std::uint32_t HashCode = 0;     // CRC32 of the pack
  std::uint32_t ZipHashCode = 0;  // CRC32 of its zlib form
  std::string Sha256;             // of the pack, 64 lower-case hex digits

  // The pack's file name, unique per content: "<Name>.<crc32 hex>.pack".
  std::string FileName() const;
};

struct VersionList {
  std::string GameVersion;  // application version the list was made for
  std::int32_t InternalGameVersion = 0;
  std::int32_t InternalResourceVersion = 0;
  std::vector<VersionListResource> Resources;  // ascending by name
  bool Signed = false;

  const VersionListResource* Find(std::string_view name) const;
};

// Parses a list. With a public key (32 raw bytes), a list that is unsigned
// or whose signature does not verify is refused. Throws FrameworkException
// naming `what`, the line and the problem.
VersionList ParseVersionList(std::string_view text, const std::string& what,
                             const std::optional<std::string>& publicKey = std::nullopt);

// The text of a list (resources sorted by name), signed when `privateKeyPem`
// holds an Ed25519 private key in PEM form.
std::string WriteVersionList(VersionList list, const std::string& privateKeyPem = {});

// The raw 32-byte public key from 64 hex digits; throws naming `what`.
std::string ParsePublicKeyHex(std::string_view hex, const std::string& what);
// Ed25519 key pairs in the forms the tools use: (private PEM, public hex).
std::pair<std::string, std::string> GenerateSigningKey();
std::string PublicKeyHexOfPrivatePem(const std::string& privateKeyPem);

// The file name of a version list in a pack folder; its zlib form adds ".z".
inline constexpr const char* kVersionListName = "version.list";

}  // namespace framework
