// One file-system container: named records (file name -> byte body) kept in
// a single SQLite file, each write replacing its record atomically.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/exception.h"

namespace framework {

namespace detail {
class SqliteDatabase;
class SqliteStatement;
}  // namespace detail

// What a container was opened for.
enum class FileSystemAccess : std::uint8_t {
  Unspecified = 0,
  Read = 1,
  Write = 2,
  ReadWrite = 3,
};

// Readable name ("ReadWrite").
const char* FileSystemAccessName(FileSystemAccess access);

// One record as the container counts it.
struct FileInfo {
  std::string Name;
  int Length = 0;      // body size in bytes
  int BlockCount = 0;  // blocks the body takes: ceil(Length / FileSystem::kBlockSize)
};

// Why a container could not be opened; lets a caller decide to recreate only
// damaged files, never missing or busy ones.
enum class FileSystemOpenError {
  Missing,     // no file at the path
  Invalid,     // a file, but not a valid container (garbage, other database, damaged)
  InUse,       // another connection or process holds it
  Unwritable,  // write access asked, the file or folder is read-only
  Exists,      // creating, and a non-empty file is already at the path
  Io,          // any other failure of the file or of SQLite
};

class FileSystemOpenException : public FrameworkException {
 public:
  FileSystemOpenException(FileSystemOpenError error, const std::string& message)
      : FrameworkException(message), m_Error(error) {}
  FileSystemOpenError Error() const { return m_Error; }

 private:
  FileSystemOpenError m_Error;
};

// Main-thread only. An open container holds its file exclusively (a second
// opener, in this or another process, gets FileSystemOpenError::InUse), so
// the in-memory index of records is always the file's. Every mutating call
// is one SQLite transaction with synchronous=FULL: after a crash or kill at
// any moment the record reads as its old or its new body in full.
class FileSystem {
 public:
  // Body bytes per block; capacities count blocks of this size.
  static constexpr int kBlockSize = 4096;

  // Creates a container at `path` (and its folder). The path must not exist
  // or must be an empty file: a non-empty file is never overwritten
  // (FileSystemOpenError::Exists). Capacities must be positive.
  static std::unique_ptr<FileSystem> Create(const std::string& path, FileSystemAccess access, int maxFileCount,
                                            int maxBlockCount);
  // Opens an existing container; its stored capacities are kept. Throws
  // FileSystemOpenException naming the path and the reason.
  static std::unique_ptr<FileSystem> Open(const std::string& path, FileSystemAccess access);

  ~FileSystem();
  FileSystem(const FileSystem&) = delete;
  FileSystem& operator=(const FileSystem&) = delete;

  // Absolute path of the container file.
  const std::string& FullPath() const { return m_FullPath; }
  FileSystemAccess Access() const { return m_Access; }
  int MaxFileCount() const { return m_MaxFileCount; }
  int MaxBlockCount() const { return m_MaxBlockCount; }
  int FileCount() const { return static_cast<int>(m_Files.size()); }
  int BlockCount() const { return m_BlockCount; }

  bool HasFile(std::string_view name) const;
  // The record's info, or nothing when there is no such record.
  std::optional<FileInfo> GetFileInfo(std::string_view name) const;
  // Every record, sorted by name.
  std::vector<FileInfo> GetAllFileInfos() const;

  // The whole body, or nothing when there is no such record. Throws when the
  // container is not open for reading, or on a read failure.
  std::optional<std::string> ReadFile(std::string_view name);
  // Copies up to `length` bytes of the body into buffer[startIndex...] and
  // returns how many were copied (0 when there is no such record). Throws for
  // a range outside `buffer`.
  int ReadFile(std::string_view name, std::span<std::uint8_t> buffer, int startIndex, int length);

  // Writes `bytes` as the record `name`, replacing an existing one in one
  // transaction. Throws FrameworkException naming the container, the record
  // and the limit when the result would exceed a capacity, when the
  // container is not open for writing, for an empty name, or on a write
  // failure; the old record and the counts stay as they were.
  void WriteFile(std::string_view name, std::string_view bytes);
  // Removes the record; false when there was none.
  bool DeleteFile(std::string_view name);
  // Renames a record; false when `oldName` does not exist or `newName` does.
  bool RenameFile(std::string_view oldName, std::string_view newName);

 private:
  FileSystem(std::string fullPath, FileSystemAccess access);
  static std::unique_ptr<FileSystem> Connect(const std::string& path, FileSystemAccess access, bool create);
  static void InitializeSchema(detail::SqliteDatabase& db, int maxFileCount, int maxBlockCount);
  void LoadAndValidate();
  void Prepare();
  void RequireRead(const char* operation, std::string_view name) const;
  void RequireWrite(const char* operation, std::string_view name) const;
  std::string Describe(std::string_view name) const;

  std::string m_FullPath;
  FileSystemAccess m_Access;
  int m_MaxFileCount = 0;
  int m_MaxBlockCount = 0;
  int m_BlockCount = 0;
  std::map<std::string, int, std::less<>> m_Files;  // name -> body length; mirrors the Files table

  std::unique_ptr<detail::SqliteDatabase> m_Db;
  std::unique_ptr<detail::SqliteStatement> m_SelectBody;
  std::unique_ptr<detail::SqliteStatement> m_SelectPrefix;
  std::unique_ptr<detail::SqliteStatement> m_Upsert;
  std::unique_ptr<detail::SqliteStatement> m_Delete;
  std::unique_ptr<detail::SqliteStatement> m_Rename;
};

// Blocks a body of `length` bytes takes.
int BlocksForLength(std::int64_t length);

}  // namespace framework
