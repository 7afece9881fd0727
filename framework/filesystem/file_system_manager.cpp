/*
 * Keeps a map from normalised path to owned container, so that a path has at most one open
 * container in a manager and callers hold raw pointers into it. Opening calls normalise the path,
 * refuse a key already present, let FileSystem do the work and store the result; lookups use the
 * same key. Recreating first probes the file, moves a damaged one aside together with its SQLite
 * sidecars, and then takes the ordinary create path. Erasing a map entry destroys the container,
 * so closing has to come before the file is deleted.
 */
#include "framework/filesystem/file_system_manager.h"

#include <fmt/format.h>

#include <ctime>
#include <system_error>

#include "engine/core/log.h"

namespace framework {
namespace {

// SQLite keeps these beside a database; a journal must travel with its file.
constexpr const char* kSidecarSuffixes[] = {"-journal", "-wal", "-shm"};

// Gives 16 characters, such as 20240102T030405Z, with no colon or space, so the stamp can go
// straight into a file name.
std::string UtcStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
  return text;
}

}  // namespace

std::filesystem::path KeepFileAside(const std::filesystem::path& path) {
  namespace fs = std::filesystem;
  const std::string base = path.string() + ".corrupt-" + UtcStamp();
  std::string target = base;
  std::error_code ec;
  // The stamp counts whole seconds, so two calls within one second get the same base; the second
  // then takes "-2". symlink_status does not follow links, so even a dangling link counts as a
  // taken name. The search matters because rename can replace an existing file.
  for (int n = 2; fs::exists(fs::symlink_status(target, ec)); ++n) target = base + "-" + std::to_string(n);
  fs::rename(path, target, ec);
  if (ec) {
    throw FrameworkException(
        fmt::format("Failed to keep file system '{}' aside as '{}': {}.", path.string(), target, ec.message()));
  }
  for (const char* suffix : kSidecarSuffixes) {
    const fs::path sidecar = path.string() + suffix;
    if (!fs::exists(fs::symlink_status(sidecar, ec))) continue;
    // The suffix goes after the complete new name, counter included, so SQLite would still match
    // the journal to the moved database.
    fs::rename(sidecar, target + suffix, ec);
    if (ec) {
      // A stale journal left beside a fresh container would be played into it.
      throw FrameworkException(fmt::format("Failed to keep '{}' aside as '{}{}': {}.", sidecar.string(), target,
                                           suffix, ec.message()));
    }
  }
  return target;
}

FileSystemManager::~FileSystemManager() { Shutdown(); }

// Works on the text of the path: "/data/a/../b.db" becomes "/data/b.db", while symbolic links are
// not resolved. If the absolute path can't be determined, the path is normalised as given.
std::string FileSystemManager::NormalizePath(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  if (ec) absolute = path;
  return absolute.lexically_normal().generic_string();
}

bool FileSystemManager::HasFileSystem(const std::filesystem::path& path) const {
  return m_FileSystems.count(NormalizePath(path)) != 0;
}

FileSystem* FileSystemManager::GetFileSystem(const std::filesystem::path& path) const {
  auto it = m_FileSystems.find(NormalizePath(path));
  return it == m_FileSystems.end() ? nullptr : it->second.get();
}

void FileSystemManager::RequireNotOpen(const std::string& key, const char* operation) const {
  if (m_FileSystems.count(key) != 0) {
    throw FrameworkException(fmt::format("Failed to {} file system '{}': it is already open.", operation, key));
  }
}

FileSystem* FileSystemManager::CreateFileSystem(const std::filesystem::path& path, FileSystemAccess access,
                                                int maxFileCount, int maxBlockCount) {
  const std::string key = NormalizePath(path);
  RequireNotOpen(key, "create");
  auto created = FileSystem::Create(key, access, maxFileCount, maxBlockCount);
  // Taken before the move below, which leaves the unique_ptr null. A throw from Create leaves the
  // map untouched.
  FileSystem* raw = created.get();
  m_FileSystems.emplace(key, std::move(created));
  return raw;
}

FileSystem* FileSystemManager::LoadFileSystem(const std::filesystem::path& path, FileSystemAccess access) {
  const std::string key = NormalizePath(path);
  RequireNotOpen(key, "load");
  auto opened = FileSystem::Open(key, access);
  FileSystem* raw = opened.get();
  m_FileSystems.emplace(key, std::move(opened));
  return raw;
}

FileSystem* FileSystemManager::RecreateFileSystem(const std::filesystem::path& path, FileSystemAccess access,
                                                  int maxFileCount, int maxBlockCount,
                                                  std::filesystem::path* keptAsidePath) {
  const std::string key = NormalizePath(path);
  RequireNotOpen(key, "recreate");
  // Cleared before anything can fail below, so a path left from an earlier call is not mistaken
  // for a new one.
  if (keptAsidePath != nullptr) keptAsidePath->clear();
  try {
    // Used as a probe: the returned container is a temporary, closed at the end of this statement.
    // Success means the file is valid, so the throw below reports Exists; the handler catches that
    // too and passes it on.
    FileSystem::Open(key, FileSystemAccess::Read);
    throw FileSystemOpenException(
        FileSystemOpenError::Exists,
        fmt::format("Failed to recreate file system '{}': it is a valid file system; load it instead.", key));
  } catch (const FileSystemOpenException& error) {
    if (error.Error() == FileSystemOpenError::Invalid) {
      const std::filesystem::path aside = KeepFileAside(key);
      engine::LogWarning("File system '{}' was damaged ({}); kept it as '{}' and created a new one.", key,
                         error.what(), aside.string());
      // Set before the create step, so the caller learns where the damaged file went even if
      // creating the new one throws.
      if (keptAsidePath != nullptr) *keptAsidePath = aside;
    } else if (error.Error() != FileSystemOpenError::Missing) {
      throw;
    }
  }
  return CreateFileSystem(key, access, maxFileCount, maxBlockCount);
}

void FileSystemManager::DestroyFileSystem(FileSystem* fileSystem, bool deletePhysicalFile) {
  if (fileSystem == nullptr) throw FrameworkException("Failed to destroy a file system: it is null.");
  // Relies on FullPath() matching the key the container was stored under. The pointer is compared
  // as well, so a container of another manager at the same path is refused.
  auto it = m_FileSystems.find(fileSystem->FullPath());
  if (it == m_FileSystems.end() || it->second.get() != fileSystem) {
    throw FrameworkException(
        fmt::format("Failed to destroy file system '{}': this manager does not hold it.", fileSystem->FullPath()));
  }
  // Copied because erase destroys the key that the iterator refers to.
  const std::string path = it->first;
  m_FileSystems.erase(it);  // closes the connection and releases the lock
  if (!deletePhysicalFile) return;
  std::error_code ec;
  std::filesystem::remove(path, ec);
  if (ec) {
    throw FrameworkException(fmt::format("Failed to delete file system file '{}': {}.", path, ec.message()));
  }
  for (const char* suffix : kSidecarSuffixes) std::filesystem::remove(path + suffix, ec);
}

std::vector<FileSystem*> FileSystemManager::GetAllFileSystems() const {
  std::vector<FileSystem*> all;
  all.reserve(m_FileSystems.size());
  for (const auto& [path, fs] : m_FileSystems) all.push_back(fs.get());
  return all;
}

void FileSystemManager::Shutdown() { m_FileSystems.clear(); }

}  // namespace framework
