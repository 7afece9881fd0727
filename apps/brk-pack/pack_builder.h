// Turns an asset folder into packs and a version list (the brk-pack tool's
// work, kept apart from its command line so tests can drive it).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace brkpack {

struct PackRule {
  std::string Name;
  std::string Group;                  // empty: no group
  std::vector<std::string> Include;   // asset-name prefixes; "" takes everything
};

struct Manifest {
  std::vector<PackRule> Packs;    // an asset goes to the first pack that includes it
  std::vector<std::string> Loose; // asset names copied as plain files (e.g. "Boot.scene")
};

// Reads a manifest (docs/formats/packs.md); throws naming the file and key.
Manifest ReadManifest(const std::filesystem::path& path);

struct BuildOptions {
  std::filesystem::path Input;
  std::filesystem::path Output;
  Manifest Packs;
  std::string PrivateKeyPem;  // empty: unsigned
  std::string GameVersion = "0.1.0";
  std::int32_t InternalGameVersion = 1;
  std::int32_t InternalResourceVersion = 1;
  std::string GameUpdateUrl;  // written into version.json
  std::function<void(const std::string&)> Progress;
};

// Writes the packs, their zlib forms, version.list(.z), version.json and the
// loose files into Output. Throws std::exception naming the problem.
void BuildPacks(const BuildOptions& options);

}  // namespace brkpack
