// Updatable resources: keeps the packs of the persistent folder current from
// an update server. A new version list is downloaded, verified and kept as
// "pending" until every pack it names is in place; only then is it swapped
// in (one rename), so a kill at any moment leaves the old or the new set
// usable, never a mix. Packs are named by content, so a new pack never
// overwrites one the old list still uses (docs/formats/packs.md).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "framework/event/event_pool.h"
#include "framework/resource/version_list.h"

namespace framework {

class DownloadManager;
class ResourceManager;

enum class CheckVersionListResult { Updated = 0, NeedUpdate = 1 };

struct UpdateVersionListCallbacks {
  std::function<void(const std::string& downloadPath, const std::string& downloadUri)> UpdateVersionListSuccess;
  std::function<void(const std::string& downloadUri, const std::string& errorMessage)> UpdateVersionListFailure;
};
using CheckResourcesCompleteCallback = std::function<void(int movedCount, int removedCount, int updateCount,
                                                          std::int64_t updateTotalLength, std::int64_t updateTotalZipLength)>;
using UpdateResourcesCompleteCallback = std::function<void(const std::string& groupName, bool result)>;

// Main-thread only. Callbacks run from Update or from download events,
// never inside the call that asked for them.
class ResourceUpdater {
 public:
  static constexpr const char* kPendingListName = "version.list.pending";
  static constexpr const char* kDownloadTag = "ResourceUpdate";

  // `readWriteFolder` holds the downloaded packs and lists (created).
  ResourceUpdater(ResourceManager& resources, std::filesystem::path readWriteFolder);
  ~ResourceUpdater();
  ResourceUpdater(const ResourceUpdater&) = delete;
  ResourceUpdater& operator=(const ResourceUpdater&) = delete;

  void SetDownloadManager(DownloadManager* downloads) { m_Downloads = downloads; }
  // Subscribes to the download events of `events` (null: none).
  void SetEventPool(EventPool* events);
  // With a key, only version lists signed by it are accepted.
  void SetPublicKey(std::optional<std::string> rawPublicKey) { m_PublicKey = std::move(rawPublicKey); }
  // Failures of one resource before it fails for good (default 3, at least 1).
  void SetUpdateRetryCount(int count) { m_RetryCount = count < 1 ? 1 : count; }
  int UpdateRetryCount() const { return m_RetryCount; }

  // The build that runs: lists and packs downloaded for another application
  // version are discarded (deleted) here, so an upgraded app starts from the
  // resources it ships with. Then the current set is put to use.
  void SetBuild(const std::string& gameVersion, std::int32_t internalGameVersion);

  // Address of the folder holding this resource version's files.
  const std::string& UpdatePrefixUri() const { return m_UpdatePrefixUri; }
  void SetUpdatePrefixUri(std::string uri) { m_UpdatePrefixUri = std::move(uri); }

  // Updated when the list in use is of resource version `latest`.
  CheckVersionListResult CheckVersionList(std::int32_t latestInternalResourceVersion);
  // Downloads "<prefix>/version.list.z", checks both lengths and CRC32s and
  // the signature, and keeps it as the pending list. A pending list that
  // already matches is taken at once (an update interrupted earlier).
  void UpdateVersionList(std::int32_t versionListLength, std::int32_t versionListHashCode,
                         std::int32_t versionListZipLength, std::int32_t versionListZipHashCode,
                         UpdateVersionListCallbacks callbacks);
  // Counts the packs of the pending (else current) list that are missing;
  // with none missing, a pending list is swapped in first.
  void CheckResources(CheckResourcesCompleteCallback callback);
  // Downloads the missing packs of `groupName` (nothing: of every group;
  // "": those without a group), verifying each before it is kept, with
  // retries. When nothing is missing any more the pending list is swapped in.
  void UpdateResources(std::optional<std::string> groupName, UpdateResourcesCompleteCallback callback);

  // Resources the pending (else current) list names that are not in place.
  std::vector<const VersionListResource*> MissingResources(const std::optional<std::string>& groupName = std::nullopt) const;
  bool UpdatingResources() const { return m_Update.has_value(); }
  // The list in use (downloaded, else shipped with the build), or null.
  const VersionList* CurrentVersionList() const;
  const VersionList* PendingVersionList() const { return m_Pending ? &*m_Pending : nullptr; }
  const std::filesystem::path& ReadWriteFolder() const { return m_Folder; }

  // Runs the callbacks that are due.
  void Update();
  // Drops the downloads under way and every callback.
  void Shutdown();
  // Forgets the download manager and event pool without touching them (they
  // are already gone).
  void Detach() {
    m_Subscriptions.clear();
    m_Events = nullptr;
    m_Downloads = nullptr;
  }

 private:
  struct Job;
  struct Tag;

  std::optional<VersionList> LoadList(const std::filesystem::path& path, bool checkSignature) const;
  bool Applies(const VersionList& list) const;
  bool InPlace(const VersionListResource& resource) const;
  std::filesystem::path PathOf(const VersionListResource& resource) const;
  void PromotePending();
  void UsePacksOf(const VersionList& list);
  void StartDownload(const std::string& name);
  void OnDownloadEvent(int eventId, const GameEventArgs& e);
  void FinishListDownload(const std::filesystem::path& zipPath, const std::string& uri);
  void FinishPackDownload(const std::string& name, const std::filesystem::path& zipPath);
  void FailPack(const std::string& name, const std::string& message, bool discardPartial);
  void MaybeFinishUpdate();
  void FireEvent(GameEventArgs* e);
  void Unsubscribe();

  ResourceManager& m_Resources;
  std::filesystem::path m_Folder;
  DownloadManager* m_Downloads = nullptr;
  EventPool* m_Events = nullptr;
  std::vector<std::pair<int, EventToken>> m_Subscriptions;
  std::optional<std::string> m_PublicKey;
  int m_RetryCount = 3;
  std::string m_GameVersion;
  std::int32_t m_InternalGameVersion = 0;
  std::string m_UpdatePrefixUri;

  std::optional<VersionList> m_Current;  // downloaded list in use
  std::optional<VersionList> m_Pending;

  struct ListJob {
    std::int32_t length, hashCode, zipLength, zipHashCode;
    UpdateVersionListCallbacks callbacks;
    std::string uri;
  };
  std::optional<ListJob> m_ListJob;

  struct ResourceJob {
    int retries = 0;
    bool done = false;
    bool failed = false;
    std::string uri;
    std::filesystem::path zipPath;
  };
  struct UpdateJob {
    std::optional<std::string> group;
    UpdateResourcesCompleteCallback callback;
    std::map<std::string, ResourceJob> resources;
  };
  std::optional<UpdateJob> m_Update;
  std::vector<std::function<void()>> m_Due;  // callbacks for the next Update
  std::shared_ptr<int> m_Life = std::make_shared<int>(0);
};

}  // namespace framework
