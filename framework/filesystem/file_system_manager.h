// The file-system manager: opens, creates and closes containers by path.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/filesystem/file_system.h"

namespace framework {

// Main-thread only. Containers are keyed by their absolute, normalised path;
// the manager owns them and closes them at Shutdown (or when destroyed).
// Pointers it hands out stay valid until DestroyFileSystem or Shutdown.
class FileSystemManager {
 public:
  FileSystemManager() = default;
  ~FileSystemManager();
  FileSystemManager(const FileSystemManager&) = delete;
  FileSystemManager& operator=(const FileSystemManager&) = delete;

  // The key a path is known by: absolute, normalised, '/'-separated.
  static std::string NormalizePath(const std::filesystem::path& path);

  bool HasFileSystem(const std::filesystem::path& path) const;
  // The open container at `path`, or null.
  FileSystem* GetFileSystem(const std::filesystem::path& path) const;

  // Creates a container (see FileSystem::Create). Throws FrameworkException
  // when one is already open at the path, FileSystemOpenException otherwise.
  FileSystem* CreateFileSystem(const std::filesystem::path& path, FileSystemAccess access, int maxFileCount,
                               int maxBlockCount);
  // Opens an existing container with its stored capacities. Throws
  // FileSystemOpenException naming the path and the reason; a damaged file
  // is left exactly as it was.
  FileSystem* LoadFileSystem(const std::filesystem::path& path, FileSystemAccess access);
  // For a file that is not a valid container: moves it (and any journal of
  // it) aside to "<path>.corrupt-<UTC time>" and creates a fresh container.
  // A missing file is simply created. A valid or busy container is refused
  // (FileSystemOpenException), so no good record is ever thrown away.
  // `keptAsidePath` receives the new name of the damaged file, or empty.
  FileSystem* RecreateFileSystem(const std::filesystem::path& path, FileSystemAccess access, int maxFileCount,
                                 int maxBlockCount, std::filesystem::path* keptAsidePath = nullptr);
  // Closes the container and, when asked, deletes its file. Throws
  // FrameworkException for a container this manager does not hold.
  void DestroyFileSystem(FileSystem* fileSystem, bool deletePhysicalFile);

  int Count() const { return static_cast<int>(m_FileSystems.size()); }
  // Open containers, by path.
  std::vector<FileSystem*> GetAllFileSystems() const;

  // Closes every container.
  void Shutdown();

 private:
  void RequireNotOpen(const std::string& key, const char* operation) const;
  std::map<std::string, std::unique_ptr<FileSystem>> m_FileSystems;
};

// Renames `path` and its SQLite sidecar files to "<path>.corrupt-<UTC time>"
// (with "-2", "-3"... when taken) and returns the new path of the file.
std::filesystem::path KeepFileAside(const std::filesystem::path& path);

}  // namespace framework
