/*
 * Reads a pack manifest and builds an update folder from an asset folder. BuildPacks first gathers
 * the assets by name, then copies the loose ones and assigns each of the others to a pack. It
 * writes every pack plain and deflated while recording lengths and checksums, and from these the
 * version list. The version-check reply comes last because it quotes the length and checksum of
 * the finished list. Errors are thrown, and files written before one stay in the output folder.
 */
#include "apps/brk-pack/pack_builder.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>

#include <fmt/format.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "framework/resource/asset_name.h"
#include "framework/resource/resource_manager.h"
#include "framework/resource/digest.h"
#include "framework/resource/pack_file.h"
#include "framework/resource/version_list.h"

namespace brkpack {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("Can not read '" + path.string() + "'.");
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Creates missing parent folders first, so an asset name with slashes can be written below the
// output folder. An existing file is replaced.
void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("Can not write '" + path.string() + "'.");
}

// A missing key and a value of another type give the same error; `where` says which entry it was.
std::string StringAt(const rapidjson::Value& v, const char* key, const std::string& where) {
  if (!v.HasMember(key) || !v[key].IsString()) throw std::runtime_error(where + ": '" + key + "' must be a string.");
  return v[key].GetString();
}

}  // namespace

// Keeps packs in the order of the manifest, which BuildPacks relies on when several could take an
// asset. "packs" is required and "loose" may be left out.
Manifest ReadManifest(const fs::path& path) {
  const std::string text = ReadFile(path);
  rapidjson::Document doc;
  doc.Parse(text.data(), text.size());
  const std::string where = "Manifest '" + path.string() + "'";
  if (doc.HasParseError() || !doc.IsObject()) throw std::runtime_error(where + " is not a JSON object.");
  if (!doc.HasMember("packs") || !doc["packs"].IsArray() || doc["packs"].Empty()) {
    throw std::runtime_error(where + ": 'packs' must be a non-empty array.");
  }
  Manifest manifest;
  for (rapidjson::SizeType i = 0; i < doc["packs"].Size(); ++i) {
    const auto& p = doc["packs"][i];
    const std::string at = fmt::format("{}: packs[{}]", where, i);
    if (!p.IsObject()) throw std::runtime_error(at + " must be an object.");
    // The group may be missing, which means none, but when present it must be a string.
    PackRule rule{StringAt(p, "name", at), p.HasMember("group") ? StringAt(p, "group", at) : "", {}};
    if (!p.HasMember("include") || !p["include"].IsArray()) throw std::runtime_error(at + ": 'include' must be an array.");
    for (const auto& prefix : p["include"].GetArray()) {
      if (!prefix.IsString()) throw std::runtime_error(at + ": 'include' must hold strings.");
      rule.Include.emplace_back(prefix.GetString());
    }
    manifest.Packs.push_back(std::move(rule));
  }
  if (doc.HasMember("loose")) {
    if (!doc["loose"].IsArray()) throw std::runtime_error(where + ": 'loose' must be an array.");
    for (const auto& name : doc["loose"].GetArray()) {
      if (!name.IsString()) throw std::runtime_error(where + ": 'loose' must hold strings.");
      manifest.Loose.emplace_back(name.GetString());
    }
  }
  return manifest;
}

void BuildPacks(const BuildOptions& options) {
  auto progress = [&](const std::string& line) {
    if (options.Progress) options.Progress(line);
  };
  // Resolving links in the root first matters because each file's resolved path is later compared
  // with it. A missing folder throws here.
  const fs::path root = fs::canonical(options.Input);
  // Every regular file inside the root, by asset name (sorted: deterministic).
  std::map<std::string, fs::path> files;
  // The assets the root serves: its own files, and those of the folders its
  // link file links in (under their asset folder, replacing the root's own).
  const auto links = framework::ResourceManager::ReadLinks(root);
  // Adds the regular files below `folder` to `files`, named by `prefix` plus their relative path:
  // with prefix "dlc/" the file "ui/a.png" becomes "dlc/ui/a.png". The prefix is joined as it
  // stands, with no separator added. A name already present gets the new path.
  auto collect = [&files](const fs::path& folder, const std::string& prefix) {
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
      std::error_code ec;
      const fs::path real = fs::weakly_canonical(it->path(), ec);
      // Compares the resolved path, so a symbolic link pointing out of the folder stops the build.
      // This comes before the file-type test and so covers links to folders as well.
      if (ec || !framework::IsWithin(folder, real)) {
        throw std::runtime_error("'" + it->path().string() + "' leads outside the asset folder.");
      }
      // Folders are passed over here; the iterator still descends into them, but not through
      // symbolic links to folders.
      if (!fs::is_regular_file(real)) continue;
      // The name comes from the path as walked, not from `real`, so a link inside the folder keeps
      // its own name and supplies its target's content.
      const std::string name = prefix + fs::relative(it->path(), folder).generic_string();
      if (std::string problem = framework::AssetNameProblem(name); !problem.empty()) {
        throw std::runtime_error("Asset name '" + framework::PrintableAssetName(name) + "' is refused: " + problem +
                                 ".");
      }
      files[name] = real;
    }
  };
  collect(root, "");
  // The link file steers the build and is not an asset itself, so it must not reach a pack.
  files.erase(framework::ResourceManager::kAssetLinksName);
  for (const auto& link : links) {
    // Names sharing a prefix stand together in the sorted map, so the loop starts at the first and
    // stops at the first that differs. With "ui/", among "snd/a", "ui/a", "ui/b" and "uiz" it
    // erases the middle two. Erasing before collecting makes the linked folder replace the root's
    // files rather than mix with them.
    for (auto it = files.lower_bound(link.prefix); it != files.end() && it->first.starts_with(link.prefix);) {
      it = files.erase(it);
    }
    collect(link.folder, link.prefix);
  }
  std::map<std::string, std::map<std::string, std::string>> packs;  // pack -> assets
  // Gives every pack an entry up front; a pack that no asset falls into is still written and
  // listed below.
  for (const auto& rule : options.Packs.Packs) packs[rule.Name];
  std::size_t done = 0;
  for (const auto& [name, path] : files) {
    // Tested before the pack rules, so a loose asset never ends up in a pack, even if a prefix
    // matches it, and has no entry in the version list.
    if (std::find(options.Packs.Loose.begin(), options.Packs.Loose.end(), name) != options.Packs.Loose.end()) {
      WriteFile(options.Output / name, ReadFile(path));
      continue;
    }
    // The first rule with a matching prefix wins. An empty prefix matches every name, so a
    // catch-all pack belongs last: with "ui/" before "", "ui/a.png" goes to the first pack and
    // "map/b" to the second.
    const PackRule* target = nullptr;
    for (const auto& rule : options.Packs.Packs) {
      for (const auto& prefix : rule.Include) {
        if (name.compare(0, prefix.size(), prefix) == 0) target = &rule;
      }
      if (target) break;
    }
    // Stopping here keeps an asset from being dropped silently.
    if (!target) throw std::runtime_error("Asset '" + name + "' is included by no pack of the manifest.");
    // Contents of all packed assets stay in memory until the packs are written.
    packs[target->Name][name] = ReadFile(path);
    if (++done % 200 == 0) progress(fmt::format("read {} of {} assets", done, files.size()));
  }
  framework::VersionList list;
  list.GameVersion = options.GameVersion;
  list.InternalGameVersion = options.InternalGameVersion;
  list.InternalResourceVersion = options.InternalResourceVersion;
  std::size_t index = 0;
  for (const auto& rule : options.Packs.Packs) {
    const auto& assets = packs[rule.Name];
    const std::string bytes = framework::WritePack(assets);
    // The whole pack is deflated as one stream. The list records length and CRC-32 for both forms,
    // but the SHA-256 for the plain bytes only.
    const std::string zipped = framework::DeflateBytes(bytes);
    framework::VersionListResource resource{rule.Name,
                                            rule.Group,
                                            static_cast<std::int64_t>(bytes.size()),
                                            static_cast<std::int64_t>(zipped.size()),
                                            framework::Crc32(bytes),
                                            framework::Crc32(zipped),
                                            framework::Sha256Hex(bytes)};
    WriteFile(options.Output / resource.FileName(), bytes);
    WriteFile(options.Output / (resource.FileName() + ".z"), zipped);
    progress(fmt::format("[{}/{}] pack '{}' ({}): {} assets, {} bytes, {} zipped", ++index, options.Packs.Packs.size(),
                         rule.Name, rule.Group.empty() ? "no group" : rule.Group, assets.size(), bytes.size(),
                         zipped.size()));
    // Moved last, since FileName() and the lines above still need the resource.
    list.Resources.push_back(std::move(resource));
  }
  // Needs the complete resource list, because the text covers every pack's lengths and checksums;
  // the signature, if a key was given, is made from the same call.
  const std::string text = framework::WriteVersionList(list, options.PrivateKeyPem);
  const std::string zipped = framework::DeflateBytes(text);
  WriteFile(options.Output / framework::kVersionListName, text);
  WriteFile(options.Output / (std::string(framework::kVersionListName) + ".z"), zipped);

  // The version-check reply for this resource version, as a static file.
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
  w.StartObject();
  w.Key("ForceGameUpdate"); w.Bool(false);
  w.Key("LatestGameVersion"); w.String(options.GameVersion.c_str());
  w.Key("InternalGameVersion"); w.Int(options.InternalGameVersion);
  w.Key("InternalResourceVersion"); w.Int(options.InternalResourceVersion);
  w.Key("GameUpdateUrl"); w.String(options.GameUpdateUrl.c_str());
  w.Key("VersionListLength"); w.Int(static_cast<int>(text.size()));
  // The unsigned CRC-32 is written as a signed number, so 0xFFFFFFFF appears as -1. A reader must
  // compare it as the same 32 bits.
  w.Key("VersionListHashCode"); w.Int(static_cast<std::int32_t>(framework::Crc32(text)));
  w.Key("VersionListZipLength"); w.Int(static_cast<int>(zipped.size()));
  w.Key("VersionListZipHashCode"); w.Int(static_cast<std::int32_t>(framework::Crc32(zipped)));
  w.Key("StandaloneAppUrl"); w.String("");
  w.Key("IosAppUrl"); w.String("");
  w.Key("AndroidAppUrl"); w.String("");
  w.EndObject();
  WriteFile(options.Output / "version.json", std::string(buffer.GetString(), buffer.GetSize()) + "\n");
  progress(fmt::format("version list: {} packs, resource version {}, {}", list.Resources.size(),
                       list.InternalResourceVersion, options.PrivateKeyPem.empty() ? "unsigned" : "signed"));
}

}  // namespace brkpack
