/*
 * Brings downloaded resource packs into use from a read-write folder beside the build's own.
 * SetBuild restores what earlier runs left there; UpdateVersionList then stores a checked list as
 * pending, CheckResources totals the packs it lacks, and UpdateResources fetches them. Downloads
 * run in the download manager and come back as events through OnDownloadEvent, which leads to
 * verification, a retry or the end of the job. The pending list replaces the current one only when
 * its packs are in place. Answers known at once are queued in m_Due for Update, while those of
 * downloads are called straight from the event.
 */
#include "framework/resource/resource_updater.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <utility>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "framework/core/exception.h"
#include "framework/download/download_events.h"
#include "framework/download/download_manager.h"
#include "framework/resource/digest.h"
#include "framework/resource/resource_manager.h"
#include "framework/pool/reference_pool.h"
#include "framework/resource/resource_update_events.h"

namespace framework {
namespace {

namespace fs = std::filesystem;

constexpr const char* kStagingFolder = "staging";

// Binary mode matters, since lengths and CRCs are compared over the exact bytes. An empty file
// gives an empty string; a file that can not be opened throws.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw FrameworkException("Can not read '" + path.string() + "'.");
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Flushes the folder entry itself, so that a rename in it survives a power loss. This is best
// effort: a folder that can not be opened or flushed is ignored.
void SyncFolder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

// Writes `path` so that a kill leaves either its old content or the new:
// a temporary file, flushed to disk, renamed over it, then the folder flushed.
void WriteAtomically(const fs::path& path, std::string_view bytes) {
  fs::path temporary = path;
  // The temporary file lies in the same folder, so the rename stays on one file system and
  // replaces the target in one step.
  temporary += ".tmp";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw FrameworkException("Can not write '" + temporary.string() + "': " + std::strerror(errno) + ".");
  std::size_t done = 0;
  // write may take fewer bytes than asked: if 6 of 10 are taken, the next call starts at offset 6
  // with the other 4. An interrupted call is repeated, and a result of 0 counts as a failure so
  // the loop can not spin.
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Copied before close, which may change errno.
      const std::string reason = std::strerror(errno);
      ::close(fd);
      throw FrameworkException("Can not write '" + temporary.string() + "': " + reason + ".");
    }
    done += static_cast<std::size_t>(n);
  }
  // The data must be on disk before the rename; otherwise a power loss could leave the final name
  // on a partly written file.
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    throw FrameworkException("Can not flush '" + temporary.string() + "': " + std::strerror(errno) + ".");
  }
  fs::rename(temporary, path);
  SyncFolder(path.parent_path());
}

// The error_code overload does not throw, so callers need not know whether the file exists.
void RemoveQuietly(const fs::path& path) {
  std::error_code ec;
  fs::remove(path, ec);
}

// Adds a slash only when the prefix lacks one: "a" and "a/" both give "a/list" for the name
// "list". An empty prefix gives the bare name.
std::string JoinUri(const std::string& prefix, const std::string& name) {
  if (prefix.empty()) return name;
  return prefix.back() == '/' ? prefix + name : prefix + "/" + name;
}

}  // namespace

// Travels with a download as its user data and comes back in its events. Owner tells this
// updater's downloads from others reported through the same event pool.
struct ResourceUpdater::Tag {
  const ResourceUpdater* Owner = nullptr;
  std::string Name;  // the resource; empty for the version list
  bool List = false;
};

ResourceUpdater::ResourceUpdater(ResourceManager& resources, fs::path readWriteFolder)
    : m_Resources(resources), m_Folder(std::move(readWriteFolder)) {
  // Compressed downloads land in staging; packs and lists reach the parent folder only after they
  // are verified.
  fs::create_directories(m_Folder / kStagingFolder);
}

// The event subscriptions capture this, so they must be gone before the object is.
ResourceUpdater::~ResourceUpdater() { Shutdown(); }

void ResourceUpdater::SetEventPool(EventPool* events) {
  // Runs while m_Events is still the old pool, because the stored tokens belong to that one.
  Unsubscribe();
  m_Events = events;
  if (!events) return;
  for (int id : {DownloadStartEventArgs::EventId, DownloadUpdateEventArgs::EventId, DownloadSuccessEventArgs::EventId,
                 DownloadFailureEventArgs::EventId}) {
    // The id is captured too, because OnDownloadEvent picks the concrete event type from it.
    m_Subscriptions.emplace_back(
        id, events->Subscribe(id, [this, id](const void*, const GameEventArgs& e) { OnDownloadEvent(id, e); }));
  }
}

void ResourceUpdater::Unsubscribe() {
  if (m_Events) {
    for (auto [id, token] : m_Subscriptions) m_Events->Unsubscribe(id, token);
  }
  m_Subscriptions.clear();
}

// Takes over e: it is either handed to the event pool or released here, so callers must not use it
// afterwards.
void ResourceUpdater::FireEvent(GameEventArgs* e) {
  // Delivered at once, so a handler sees a resource's events before the
  // completion callback that may end its listening.
  if (m_Events) {
    m_Events->FireNow(this, e);
  } else {
    ReferencePool::Release(e);
  }
}

// A missing list and an unusable one both give nullopt, but a file that fails to read or parse is
// also deleted, so the next start does not meet it again.
std::optional<VersionList> ResourceUpdater::LoadList(const fs::path& path, bool checkSignature) const {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  try {
    return ParseVersionList(ReadAll(path), path.string(), checkSignature ? m_PublicKey : std::nullopt);
  } catch (const FrameworkException& error) {
    engine::LogWarning("Discarding the downloaded version list: {}", error.what());
    RemoveQuietly(path);
    return std::nullopt;
  }
}

// An empty m_GameVersion accepts every list; otherwise the two strings must be equal.
bool ResourceUpdater::Applies(const VersionList& list) const {
  return m_GameVersion.empty() || list.GameVersion == m_GameVersion;
}

// Restores the state of earlier runs from disk, so it belongs before the checks and updates that
// read m_Current and m_Pending. The lists are parsed with the public key held at this moment.
void ResourceUpdater::SetBuild(const std::string& gameVersion, std::int32_t internalGameVersion) {
  m_GameVersion = gameVersion;
  m_InternalGameVersion = internalGameVersion;
  m_Current = LoadList(m_Folder / ResourceManager::kVersionListFileName, true);
  m_Pending = LoadList(m_Folder / kPendingListName, true);
  // One list for another game version is enough to clear the whole folder: in a 1.1 build, a
  // current list for 1.0 also takes a pending list for 1.1 with it.
  const VersionList* stale = m_Current && !Applies(*m_Current) ? &*m_Current
                             : m_Pending && !Applies(*m_Pending) ? &*m_Pending
                                                                 : nullptr;
  if (stale) {
    engine::LogInfo("Discarding the resources downloaded for game version {}: this is game version {} (build {}).",
                    stale->GameVersion, gameVersion, internalGameVersion);
    m_Current.reset();
    m_Pending.reset();
    std::error_code ec;
    // fs::remove does not delete a folder that has content, so staging is skipped here and removed
    // with remove_all below.
    for (const auto& entry : fs::directory_iterator(m_Folder, ec)) {
      if (entry.path().filename() != kStagingFolder) fs::remove(entry.path(), ec);
    }
    fs::remove_all(m_Folder / kStagingFolder, ec);
    fs::create_directories(m_Folder / kStagingFolder, ec);
    SyncFolder(m_Folder);
  }
  if (m_Current) {
    try {
      UsePacksOf(*m_Current);
    } catch (const FrameworkException& error) {
      engine::LogWarning("The downloaded resources can not be used ({}); using the resources of the build.",
                         error.what());
      // Without m_Current, CurrentVersionList falls back to the list shipped with the build. The
      // file goes too, so the next start does not try the same set again.
      m_Current.reset();
      RemoveQuietly(m_Folder / ResourceManager::kVersionListFileName);
    }
  }
}

// The downloaded list wins over the shipped one; null means there is neither.
const VersionList* ResourceUpdater::CurrentVersionList() const {
  if (m_Current) return &*m_Current;
  const auto& shipped = m_Resources.ShippedVersionList();
  return shipped ? &*shipped : nullptr;
}

// Compares existence and length without reading the pack. Packs shipped with the build count as
// well, so those a new list still names are not fetched.
bool ResourceUpdater::InPlace(const VersionListResource& resource) const {
  std::error_code ec;
  for (const fs::path& folder : {m_Folder, m_Resources.AssetRoot()}) {
    const fs::path path = folder / resource.FileName();
    if (fs::is_regular_file(path, ec) && fs::file_size(path, ec) == static_cast<std::uintmax_t>(resource.Length)) {
      return true;
    }
  }
  return false;
}

// Looks in the folders in the same order as InPlace, but returns the build's path without checking
// it, so InPlace has to hold first.
fs::path ResourceUpdater::PathOf(const VersionListResource& resource) const {
  std::error_code ec;
  const fs::path downloaded = m_Folder / resource.FileName();
  if (fs::is_regular_file(downloaded, ec) && fs::file_size(downloaded, ec) == static_cast<std::uintmax_t>(resource.Length)) {
    return downloaded;
  }
  return m_Resources.AssetRoot() / resource.FileName();
}

// Gathers all the paths before calling UsePacks, so a missing pack throws while the packs in use
// stay as they are.
void ResourceUpdater::UsePacksOf(const VersionList& list) {
  std::vector<fs::path> packs;
  for (const auto& resource : list.Resources) {
    if (!InPlace(resource)) {
      throw FrameworkException("Pack '" + resource.FileName() + "' of resource version " +
                               std::to_string(list.InternalResourceVersion) + " is missing.");
    }
    packs.push_back(PathOf(resource));
  }
  m_Resources.UsePacks(packs);
}

// Compares the set in use, not the pending list: with version 5 in use and 7 pending, a latest
// version of 7 still gives NeedUpdate, and UpdateVersionList can then take up the pending list.
CheckVersionListResult ResourceUpdater::CheckVersionList(std::int32_t latestInternalResourceVersion) {
  const VersionList* current = CurrentVersionList();
  if (!current || current->InternalResourceVersion != latestInternalResourceVersion) {
    return CheckVersionListResult::NeedUpdate;
  }
  if (m_Pending) {
    // A list an earlier run began to fetch, for a version the server no
    // longer offers: the set in use is the one wanted.
    engine::LogInfo("Dropping the unfinished update to resource version {}: version {} is current.",
                    m_Pending->InternalResourceVersion, latestInternalResourceVersion);
    m_Pending.reset();
    RemoveQuietly(m_Folder / kPendingListName);
  }
  return CheckVersionListResult::Updated;
}

void ResourceUpdater::UpdateVersionList(std::int32_t versionListLength, std::int32_t versionListHashCode,
                                        std::int32_t versionListZipLength, std::int32_t versionListZipHashCode,
                                        UpdateVersionListCallbacks callbacks) {
  const std::string uri = JoinUri(m_UpdatePrefixUri, std::string(kVersionListName) + ".z");
  const fs::path pendingPath = m_Folder / kPendingListName;
  // A pending list with the announced length and CRC32 makes a download needless. The hash arrives
  // signed and is compared as unsigned, so -1 matches a CRC32 of 0xffffffff.
  if (m_Pending) {
    const std::string text = ReadAll(pendingPath);
    if (text.size() == static_cast<std::size_t>(versionListLength) &&
        Crc32(text) == static_cast<std::uint32_t>(versionListHashCode)) {
      // Queued for the next Update, so the callback does not run inside this call.
      m_Due.push_back([callbacks, pendingPath, uri] {
        if (callbacks.UpdateVersionListSuccess) callbacks.UpdateVersionListSuccess(pendingPath.string(), uri);
      });
      return;
    }
  }
  if (!m_Downloads) {
    m_Due.push_back([callbacks, uri] {
      if (callbacks.UpdateVersionListFailure) callbacks.UpdateVersionListFailure(uri, "There is no download manager.");
    });
    return;
  }
  // Set before AddDownload, because OnDownloadEvent ignores list events while there is no job.
  m_ListJob = ListJob{versionListLength, versionListHashCode, versionListZipLength, versionListZipHashCode,
                      std::move(callbacks), uri};
  const fs::path zipPath = m_Folder / kStagingFolder / (std::string(kVersionListName) + ".z");
  RemoveQuietly(zipPath);
  m_Downloads->AddDownload(zipPath.string(), uri, kDownloadTag, 0, Tag{this, {}, true});
}

void ResourceUpdater::FinishListDownload(const fs::path& zipPath, const std::string& uri) {
  // Taken out of the member first, so the callbacks below may start another version list update.
  ListJob job = std::move(*m_ListJob);
  m_ListJob.reset();
  std::string problem;
  try {
    const std::string zipped = ReadAll(zipPath);
    // Each stage is checked before its result feeds the next: compressed length and CRC32,
    // inflated length and CRC32, parsing with the public key, then the game version. A failure at
    // any stage leaves the previous pending list in force.
    if (zipped.size() != static_cast<std::size_t>(job.zipLength) ||
        Crc32(zipped) != static_cast<std::uint32_t>(job.zipHashCode)) {
      throw FrameworkException(fmt::format("the download of '{}' is {} bytes with CRC32 {:08x}, expected {} bytes "
                                           "with CRC32 {:08x}",
                                           uri, zipped.size(), Crc32(zipped), job.zipLength,
                                           static_cast<std::uint32_t>(job.zipHashCode)));
    }
    const std::string text = InflateBytes(zipped, static_cast<std::size_t>(job.length), uri);
    if (text.size() != static_cast<std::size_t>(job.length) || Crc32(text) != static_cast<std::uint32_t>(job.hashCode)) {
      throw FrameworkException("the version list of '" + uri + "' does not have the length and CRC32 announced");
    }
    VersionList list = ParseVersionList(text, uri, m_PublicKey);
    if (!Applies(list)) {
      throw FrameworkException("the version list of '" + uri + "' is for game version " + list.GameVersion +
                               ", this is " + m_GameVersion);
    }
    // The file is written before m_Pending changes, so a failed write leaves memory and disk on
    // the same list.
    WriteAtomically(m_Folder / kPendingListName, text);
    m_Pending = std::move(list);
  } catch (const std::exception& error) {
    problem = error.what();
  }
  RemoveQuietly(zipPath);
  if (!problem.empty()) {
    engine::LogWarning("The version list update failed: {}", problem);
    if (job.callbacks.UpdateVersionListFailure) job.callbacks.UpdateVersionListFailure(uri, problem);
    return;
  }
  if (job.callbacks.UpdateVersionListSuccess) {
    job.callbacks.UpdateVersionListSuccess((m_Folder / kPendingListName).string(), uri);
  }
}

// Examines the pending list if there is one, else the current one; without a group it covers all
// resources. The pointers lead into that list and must not be used once it is replaced.
std::vector<const VersionListResource*> ResourceUpdater::MissingResources(
    const std::optional<std::string>& groupName) const {
  std::vector<const VersionListResource*> missing;
  const VersionList* target = m_Pending ? &*m_Pending : CurrentVersionList();
  if (!target) return missing;
  for (const auto& resource : target->Resources) {
    if (groupName && resource.Group != *groupName) continue;
    if (!InPlace(resource)) missing.push_back(&resource);
  }
  return missing;
}

// Needs m_Pending set and all its packs in place; callers test MissingResources first.
void ResourceUpdater::PromotePending() {
  // This rename is the switch: a restart after it loads the new list as current, while a restart
  // before it still finds the old list and the pending one.
  fs::rename(m_Folder / kPendingListName, m_Folder / ResourceManager::kVersionListFileName);
  SyncFolder(m_Folder);
  m_Current = std::move(m_Pending);
  // A moved-from optional still holds a value, so without the reset the emptied list would go on
  // counting as pending.
  m_Pending.reset();
  UsePacksOf(*m_Current);
  // Packs no list names any more; the old list is gone, so nothing uses them.
  std::set<std::string> kept;
  for (const auto& resource : m_Current->Resources) kept.insert(resource.FileName());
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(m_Folder, ec)) {
    // The suffix test keeps the version list and the staging folder out of the deletion.
    if (entry.path().extension() == ".pack" && !kept.count(entry.path().filename().string())) {
      fs::remove(entry.path(), ec);
    }
  }
  // Partial downloads of attempts that are no longer wanted.
  fs::remove_all(m_Folder / kStagingFolder, ec);
  fs::create_directories(m_Folder / kStagingFolder, ec);
  engine::LogInfo("Resource version {} is in use.", m_Current->InternalResourceVersion);
}

void ResourceUpdater::CheckResources(CheckResourcesCompleteCallback callback) {
  std::int64_t length = 0, zipLength = 0;
  const auto missing = MissingResources();
  for (const auto* resource : missing) {
    length += resource->Length;
    zipLength += resource->ZipLength;
  }
  int removed = 0;
  // Nothing is missing when an earlier run stopped between the last pack and the switch, or when
  // the new list names only packs already here. No download will come to trigger the switch, so it
  // is made now.
  if (missing.empty() && m_Pending) {
    try {
      PromotePending();
    } catch (const std::exception& error) {
      engine::LogError("Failed to put the new resources to use: {}", error.what());
    }
  }
  // Chosen again, as the promotion above may have turned the pending list into the current one.
  const VersionList* target = m_Pending ? &*m_Pending : CurrentVersionList();
  // Downloaded packs the new set no longer names (deleted once it is in use).
  std::set<std::string> named;
  if (target) {
    for (const auto& resource : target->Resources) named.insert(resource.FileName());
  }
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(m_Folder, ec)) {
    if (entry.path().extension() == ".pack" && !named.count(entry.path().filename().string())) ++removed;
  }
  const int count = static_cast<int>(missing.size());
  m_Due.push_back([callback = std::move(callback), removed, count, length, zipLength] {
    if (callback) callback(0, removed, count, length, zipLength);
  });
}

void ResourceUpdater::UpdateResources(std::optional<std::string> groupName, UpdateResourcesCompleteCallback callback) {
  if (m_Update) throw FrameworkException("Resources are already being updated.");
  const std::string groupText = groupName.value_or("");
  const auto missing = MissingResources(groupName);
  if (missing.empty() || !m_Downloads) {
    if (!m_Downloads && !missing.empty()) engine::LogError("Can not update resources: there is no download manager.");
    // Covers the requested group, while the switch below needs the whole list: if group A is
    // complete but group B lacks a pack, the callback reports success and the list stays pending.
    const bool ok = missing.empty();
    if (ok && m_Pending && MissingResources().empty()) {
      try {
        PromotePending();
      } catch (const std::exception& error) {
        engine::LogError("Failed to put the new resources to use: {}", error.what());
      }
    }
    m_Due.push_back([callback = std::move(callback), groupText, ok] {
      if (callback) callback(groupText, ok);
    });
    return;
  }
  m_Update = UpdateJob{groupName, std::move(callback), {}};
  // All jobs are entered before the first download starts, so MaybeFinishUpdate sees those still
  // to come and can not end the update early.
  for (const auto* resource : missing) m_Update->resources[resource->Name];
  for (const auto* resource : missing) StartDownload(resource->Name);
}

// Serves the first attempt and each retry; the job entry, and with it the retry count, is kept
// between them. Needs a running update.
void ResourceUpdater::StartDownload(const std::string& name) {
  const VersionListResource* resource = (m_Pending ? &*m_Pending : CurrentVersionList())->Find(name);
  ResourceJob& job = m_Update->resources[name];
  job.uri = JoinUri(m_UpdatePrefixUri, resource->FileName() + ".z");
  job.zipPath = m_Folder / kStagingFolder / (resource->FileName() + ".z");
  RemoveQuietly(job.zipPath);  // a whole file of an earlier run is fetched again; a partial one is resumed
  FireEvent(ResourceUpdateStartEventArgs::Create({name, job.zipPath.string(), job.uri, 0, resource->ZipLength}));
  m_Downloads->AddDownload(job.zipPath.string(), job.uri, kDownloadTag, 0, Tag{this, name, false});
}

void ResourceUpdater::OnDownloadEvent(int eventId, const GameEventArgs& e) {
  const DownloadEventFields* fields = nullptr;
  if (eventId == DownloadStartEventArgs::EventId) fields = &static_cast<const DownloadStartEventArgs&>(e);
  if (eventId == DownloadUpdateEventArgs::EventId) fields = &static_cast<const DownloadUpdateEventArgs&>(e);
  if (eventId == DownloadSuccessEventArgs::EventId) fields = &static_cast<const DownloadSuccessEventArgs&>(e);
  if (eventId == DownloadFailureEventArgs::EventId) fields = &static_cast<const DownloadFailureEventArgs&>(e);
  // The pointer form of any_cast gives null for user data of another type, so downloads started by
  // other code drop out here.
  const Tag* tag = fields ? std::any_cast<Tag>(&fields->UserData) : nullptr;
  if (!tag || tag->Owner != this) return;
  const fs::path path = fields->DownloadPath;
  if (tag->List) {
    if (!m_ListJob) return;
    if (eventId == DownloadSuccessEventArgs::EventId) {
      FinishListDownload(path, fields->DownloadUri);
    } else if (eventId == DownloadFailureEventArgs::EventId) {
      ListJob job = std::move(*m_ListJob);
      m_ListJob.reset();
      const std::string message = static_cast<const DownloadFailureEventArgs&>(e).ErrorMessage;
      engine::LogWarning("The version list download from '{}' failed: {}", fields->DownloadUri, message);
      if (job.callbacks.UpdateVersionListFailure) job.callbacks.UpdateVersionListFailure(fields->DownloadUri, message);
    } else if (eventId == DownloadUpdateEventArgs::EventId && fields->CurrentLength > m_ListJob->zipLength) {
      m_Downloads->RemoveDownload(fields->SerialId);
      RemoveQuietly(path.string() + ".download");
      ListJob job = std::move(*m_ListJob);
      m_ListJob.reset();
      if (job.callbacks.UpdateVersionListFailure) {
        job.callbacks.UpdateVersionListFailure(fields->DownloadUri, "the version list download is longer than announced");
      }
    }
    return;
  }
  // Skips events for a resource the running update does not contain, or that arrive when no update
  // runs.
  if (!m_Update || !m_Update->resources.count(tag->Name)) return;
  const VersionListResource* resource = (m_Pending ? &*m_Pending : CurrentVersionList())->Find(tag->Name);
  if (!resource) return;
  if (eventId == DownloadUpdateEventArgs::EventId) {
    if (fields->CurrentLength > resource->ZipLength) {
      // More bytes than the list announces: never let a server fill the disk.
      m_Downloads->RemoveDownload(fields->SerialId);
      FailPack(tag->Name, fmt::format("the download of '{}' is longer than its {} bytes", fields->DownloadUri,
                                      resource->ZipLength),
               true);
      return;
    }
    FireEvent(ResourceUpdateChangedEventArgs::Create(
        {tag->Name, path.string(), fields->DownloadUri, fields->CurrentLength, resource->ZipLength}));
  } else if (eventId == DownloadSuccessEventArgs::EventId) {
    FinishPackDownload(tag->Name, path);
  } else if (eventId == DownloadFailureEventArgs::EventId) {
    // A failed transfer keeps its partial file, so the retry can resume it.
    FailPack(tag->Name, static_cast<const DownloadFailureEventArgs&>(e).ErrorMessage, false);
  }
}

void ResourceUpdater::FinishPackDownload(const std::string& name, const fs::path& zipPath) {
  const VersionListResource& resource = *(m_Pending ? &*m_Pending : CurrentVersionList())->Find(name);
  ResourceJob& job = m_Update->resources[name];
  try {
    const std::string zipped = ReadAll(zipPath);
    if (zipped.size() != static_cast<std::size_t>(resource.ZipLength) || Crc32(zipped) != resource.ZipHashCode) {
      throw FrameworkException(fmt::format("the download of '{}' is {} bytes with CRC32 {:08x}, expected {} bytes with "
                                           "CRC32 {:08x}",
                                           job.uri, zipped.size(), Crc32(zipped), resource.ZipLength,
                                           resource.ZipHashCode));
    }
    const std::string bytes = InflateBytes(zipped, static_cast<std::size_t>(resource.Length), job.uri);
    // The SHA-256 is taken over the inflated pack, as those are the bytes that get stored and
    // opened.
    if (bytes.size() != static_cast<std::size_t>(resource.Length) || Crc32(bytes) != resource.HashCode ||
        Sha256Hex(bytes) != resource.Sha256) {
      throw FrameworkException("the pack of '" + job.uri + "' does not match the length and digests of the version list");
    }
    // Comes after all the checks, because InPlace later accepts a pack by name and length alone.
    WriteAtomically(m_Folder / resource.FileName(), bytes);
  } catch (const std::exception& error) {
    FailPack(name, error.what(), true);
    return;
  }
  RemoveQuietly(zipPath);
  job.done = true;
  // Fired before MaybeFinishUpdate, which may clear m_Update and with it job. The path is that of
  // the finished pack, not of the staged download.
  FireEvent(ResourceUpdateSuccessEventArgs::Create(
      {name, (m_Folder / resource.FileName()).string(), job.uri, resource.ZipLength, resource.ZipLength}));
  MaybeFinishUpdate();
}

void ResourceUpdater::FailPack(const std::string& name, const std::string& message, bool discardPartial) {
  const VersionListResource& resource = *(m_Pending ? &*m_Pending : CurrentVersionList())->Find(name);
  ResourceJob& job = m_Update->resources[name];
  if (discardPartial) {
    // A file that fails verification is never used and never resumed.
    RemoveQuietly(job.zipPath);
    RemoveQuietly(job.zipPath.string() + ".download");
  }
  ++job.retries;
  engine::LogWarning("Resource '{}' failed ({} of {}): {}", name, job.retries, m_RetryCount, message);
  FireEvent(ResourceUpdateFailureEventArgs::Create({name, job.zipPath.string(), job.uri, 0, resource.ZipLength},
                                                   job.retries, m_RetryCount, message));
  // The count includes the failure just seen: with m_RetryCount 3, failures 1 and 2 start again
  // and the third is final. With 0 or 1 the first failure is already final.
  if (job.retries < m_RetryCount) {
    StartDownload(name);
    return;
  }
  // The other downloads of the update go on; this pack only decides the final result.
  job.failed = true;
  MaybeFinishUpdate();
}

void ResourceUpdater::MaybeFinishUpdate() {
  bool success = true;
  for (const auto& [name, job] : m_Update->resources) {
    // A job that is neither done nor failed keeps the update running; its own end calls this
    // method again.
    if (!job.done && !job.failed) return;
    success = success && job.done;
  }
  // Moved out and cleared before the callback, which may then call UpdateResources again without
  // meeting the exception for a running update.
  UpdateJob update = std::move(*m_Update);
  m_Update.reset();
  // A group update can succeed while other groups still lack packs; the list then stays pending.
  // If the switch itself fails, the callback gets false.
  if (success && m_Pending && MissingResources().empty()) {
    try {
      PromotePending();
    } catch (const std::exception& error) {
      engine::LogError("Failed to put the new resources to use: {}", error.what());
      success = false;
    }
  }
  if (update.callback) update.callback(update.group.value_or(""), success);
}

void ResourceUpdater::Update() {
  std::vector<std::function<void()>> due;
  // Swapped into a local list, so callbacks queued while these run wait for the next Update, and
  // the loop does not depend on a member that may change or vanish.
  due.swap(m_Due);
  std::weak_ptr<int> life = m_Life;
  for (auto& callback : due) {
    // A callback may destroy this updater; m_Life ends with it, and the remaining callbacks are
    // dropped.
    if (life.expired()) return;
    callback();
  }
}

// Drops the running jobs and queued answers without calling back. Files in the folder are left for
// a later run.
void ResourceUpdater::Shutdown() {
  // Comes first, so that removing the downloads can not lead back into OnDownloadEvent.
  Unsubscribe();
  m_Events = nullptr;
  if (m_Downloads) m_Downloads->RemoveDownloads(kDownloadTag);
  m_Downloads = nullptr;
  m_ListJob.reset();
  m_Update.reset();
  m_Due.clear();
}

}  // namespace framework
