// The resource manager: assets are the files of a loose asset folder, named
// by their path relative to that folder (editor resource mode), or the
// entries of a set of packs (packaged and updatable resources).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/asset.h"
#include "framework/resource/load_asset_callbacks.h"
#include "framework/resource/pack_file.h"
#include "framework/resource/version_list.h"

namespace framework {

// Main-thread only. Asynchronous loads are read, decoded and delivered inside
// the first Update after the request (never inside LoadAsset), so a run with
// a fixed frame clock sees the same frames every time. Names that would leave
// the root are refused (see asset_name.h); symlinks are followed only while
// they stay inside it.
//
// An asset root may bring a link file, kAssetLinksName: each line
// "<asset folder> = <absolute folder>" serves the asset names below that
// asset folder from the other folder, under the same rules (a name may not
// leave the linked folder). Empty lines and lines starting with '#' are
// skipped. Builds use it to serve scripts from the source tree.
class ResourceManager {
 public:
  // The file of a packed asset root that lists its packs.
  static constexpr const char* kVersionListFileName = "version.list";

  // `assetRoot` must be an existing folder; throws FrameworkException
  // otherwise. A root holding "version.list" is packed: its assets are the
  // packs the list names (throws naming a damaged list or pack).
  explicit ResourceManager(const std::filesystem::path& assetRoot);
  ~ResourceManager();
  ResourceManager(const ResourceManager&) = delete;
  ResourceManager& operator=(const ResourceManager&) = delete;

  static constexpr const char* kAssetLinksName = "AssetLinks.txt";

  // The canonical asset root.
  const std::filesystem::path& AssetRoot() const { return m_Root; }

  // The most bytes an asset of this name's kind (its suffix) may have; a
  // larger file is refused before it is read.
  static std::uintmax_t MaxAssetBytes(std::string_view assetName);

  // Serves assets from these packs from now on (an asset in two packs is
  // refused); an empty list goes back to the loose files of the root.
  // Assets already loaded stay as they are. Throws FrameworkException naming
  // a pack that can not be opened; the packs in use then stay.
  void UsePacks(const std::vector<std::filesystem::path>& packFiles);
  bool IsPacked() const { return !m_Packs.empty(); }
  // The version list of a packed asset root (the resources the build ships).
  const std::optional<VersionList>& ShippedVersionList() const { return m_ShippedList; }
  const std::vector<std::unique_ptr<PackReader>>& Packs() const { return m_Packs; }

  // True when the name is acceptable and names a regular file under the root
  // (an entry of a pack, when packed).
  bool HasAsset(const std::string& assetName) const;

  // Queues a load. Among the loads waiting when Update runs, higher priority
  // is delivered first, then request order. Every load ends in exactly one
  // callback: success with the (shared) asset, or failure with a message
  // naming the asset. Throws FrameworkException when the success callback is
  // missing.
  void LoadAsset(const std::string& assetName, int priority, LoadAssetCallbacks callbacks,
                 UserData userData = UserData());
  void LoadAsset(const std::string& assetName, LoadAssetCallbacks callbacks, UserData userData = UserData()) {
    LoadAsset(assetName, 0, std::move(callbacks), std::move(userData));
  }

  // Loads at once (boot-time references). Throws FrameworkException naming
  // the asset when it is refused, missing or fails to decode.
  std::shared_ptr<engine::Asset> LoadAssetNow(const std::string& assetName);

  // Gives back one reference taken by a successful load. The manager forgets
  // the asset when the last one is given back (holders keep their pointer).
  // Throws FrameworkException for null or an asset this manager did not load.
  void UnloadAsset(const std::shared_ptr<engine::Asset>& asset);

  // Sets the decoder for names ending in `suffix` (the longest matching
  // suffix wins; without a match the bytes become an engine::BytesAsset).
  void RegisterAssetDecoder(const std::string& suffix, AssetDecoder decoder);

  // The confined file path of the asset, or empty when it does not exist or
  // is packed (packed assets are not files).
  // Throws FrameworkException when the name is refused.
  std::string GetBinaryPath(const std::string& binaryAssetName) const;
  // The file size in bytes, or -1 when the asset does not exist. Throws for
  // refused names and for files of 2 GiB or more.
  int GetBinaryLength(const std::string& binaryAssetName) const;
  // Reads the first `length` bytes of the asset (fewer when the file is
  // shorter) into buffer[startIndex...] and returns the number read. Throws
  // for refused or missing assets, read errors and a range outside `buffer`.
  int LoadBinaryFromFileSystem(const std::string& binaryAssetName, std::span<std::uint8_t> buffer, int startIndex,
                               int length) const;
  // The whole file; throws like LoadBinaryFromFileSystem.
  std::string ReadAllBytes(const std::string& binaryAssetName) const;

  // The language variant of variant assets ("zh-cn", "en-us"). Loose asset
  // folders carry no variants, so every name still reads its one file; the
  // choice is kept for asset packs and for whoever asks.
  void SetCurrentVariant(std::string variant) { m_CurrentVariant = std::move(variant); }
  const std::string& CurrentVariant() const { return m_CurrentVariant; }

  // Delivers the loads requested before this call.
  void Update(float elapseSeconds, float realElapseSeconds);
  // Drops waiting loads without calling back and forgets every loaded asset.
  void Shutdown();

  // Loads waiting for an Update.
  int LoadingAssetCount() const;
  // Assets currently held by the manager.
  int LoadedAssetCount() const { return static_cast<int>(m_Loaded.size()); }
  // References the manager counts for `assetName` (0 when not loaded).
  int GetAssetReferenceCount(const std::string& assetName) const;

  // An asset folder served from another folder (canonical).
  struct Link {
    std::string prefix;  // "Assets/GameMain/Lua/", with the trailing slash
    std::filesystem::path folder;
  };
  // The links of the asset root's link file (none without one). Throws
  // FrameworkException naming the file and line of a bad link.
  static std::vector<Link> ReadLinks(const std::filesystem::path& root);

 private:
  enum class Found { File, Missing, Refused };
  struct Resolution {
    Found found;
    std::filesystem::path path;  // canonical, when found is File and not packed
    std::string message;         // names the asset, when not File
    const PackReader* pack = nullptr;  // when packed
    const PackEntry* entry = nullptr;
  };
  struct Request {
    std::string assetName;
    int priority;
    LoadAssetCallbacks callbacks;
    UserData userData;
    std::chrono::steady_clock::time_point requestTime;
  };
  struct LoadedAsset {
    std::shared_ptr<engine::Asset> asset;
    int referenceCount = 0;
  };
  // Outcome of one load before any callback runs.
  struct Outcome {
    std::shared_ptr<engine::Asset> asset;
    LoadResourceStatus status = LoadResourceStatus::Success;
    std::string message;
  };


  Resolution Resolve(const std::string& assetName) const;
  std::string MissingMessage(const std::string& assetName) const;
  Resolution RequireFile(const std::string& assetName) const;
  // The first `length` bytes (fewer when shorter) of a resolved asset.
  std::string ReadResolved(const std::string& assetName, const Resolution& resolution, std::size_t length) const;
  std::uint64_t SizeOf(const std::string& assetName, const Resolution& resolution) const;
  Outcome Load(const std::string& assetName);
  void Deliver(Request& request);
  const AssetDecoder* FindDecoder(const std::string& assetName) const;

  std::filesystem::path m_Root;
  std::vector<Link> m_Links;
  std::optional<VersionList> m_ShippedList;
  std::vector<std::unique_ptr<PackReader>> m_Packs;
  std::unordered_map<std::string, std::pair<const PackReader*, const PackEntry*>> m_PackedAssets;
  std::string m_CurrentVariant;
  std::vector<std::pair<std::string, AssetDecoder>> m_Decoders;
  std::unordered_map<std::string, LoadedAsset> m_Loaded;           // by asset name
  std::unordered_map<const engine::Asset*, std::string> m_NameOf;  // asset -> its key in m_Loaded
  std::vector<Request> m_Pending;                                  // requested since the last Update
  std::vector<Request> m_Batch;  // being delivered; the rest survives an escaping exception
  std::size_t m_BatchIndex = 0;
  bool m_Updating = false;
};

}  // namespace framework
