/*
 * Keeps named byte records as rows of one SQLite file and mirrors their names and lengths in
 * memory. Create and Open both end in the same chain: Connect opens and configures the database,
 * LoadAndValidate checks it and fills m_Files and m_BlockCount, and Prepare compiles the
 * statements that the record methods reuse. Lookups are answered from the index alone, and reads
 * ask it before they query. WriteFile, DeleteFile and RenameFile change the database first and the
 * index only after that succeeds, so a failed statement leaves the index as it was.
 */
#include "framework/filesystem/file_system.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <fstream>
#include <string>
#include <filesystem>
#include <system_error>

#include "engine/core/atomic_file.h"
#include "framework/filesystem/file_system_text.h"
#include "framework/filesystem/sqlite_database.h"

namespace framework {
namespace {

using detail::SqliteDatabase;
using detail::SqliteError;
using detail::SqliteStatement;
using detail::StatementScope;

// "BRKF": marks the SQLite file as one of our containers.
constexpr std::int64_t kApplicationId = 0x42524B46;
constexpr const char* kFormatName = "BrackenlyFileSystem";
constexpr std::int64_t kFormatVersion = 1;

// Fixed SQL only; every name and body is a bound parameter.
constexpr const char* kSchema =
    "CREATE TABLE Container(Key TEXT PRIMARY KEY NOT NULL, Value NOT NULL) WITHOUT ROWID;"
    "CREATE TABLE Files(Name TEXT PRIMARY KEY NOT NULL, Body BLOB NOT NULL);";

// Access is tested as a bit mask, so a value with both bits set passes this test and HasRead.
bool HasWrite(FileSystemAccess access) {
  return (static_cast<int>(access) & static_cast<int>(FileSystemAccess::Write)) != 0;
}
bool HasRead(FileSystemAccess access) {
  return (static_cast<int>(access) & static_cast<int>(FileSystemAccess::Read)) != 0;
}

// SQLite may put detail in the higher bits of an extended code; the low byte is the primary code.
// A code of 517 gives 517 & 0xFF = 5, which is SQLITE_BUSY, and so InUse.
FileSystemOpenError ErrorOf(const SqliteError& error) {
  switch (error.Code() & 0xFF) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
      return FileSystemOpenError::Invalid;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return FileSystemOpenError::InUse;
    case SQLITE_READONLY:
    case SQLITE_PERM:
      return FileSystemOpenError::Unwritable;
    default:
      return FileSystemOpenError::Io;
  }
}

[[noreturn]] void ThrowOpen(FileSystemOpenError error, const std::string& path, const std::string& reason) {
  throw FileSystemOpenException(error, fmt::format("Failed to open file system '{}': {}.", path, reason));
}

[[noreturn]] void ThrowInvalid(const std::string& path, const std::string& reason) {
  ThrowOpen(FileSystemOpenError::Invalid, path, "it is not a valid file system (" + reason + ")");
}

std::string ReasonOf(const SqliteError& error) {
  switch (ErrorOf(error)) {
    case FileSystemOpenError::Invalid:
      return std::string("it is not a valid file system (") + error.what() + ")";
    case FileSystemOpenError::InUse:
      return "it is in use by another file system or process";
    case FileSystemOpenError::Unwritable:
      return std::string("it can not be written (") + error.what() + ")";
    default:
      return error.what();
  }
}

// Checks the SQLite header and our application id at its offset 68.
void CheckHeader(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) ThrowOpen(FileSystemOpenError::Io, path, "it can not be read");
  std::array<unsigned char, 100> header{};
  in.read(reinterpret_cast<char*>(header.data()), header.size());
  const std::streamsize got = in.gcount();
  if (got == 0) ThrowInvalid(path, "the file is empty");
  if (got < static_cast<std::streamsize>(header.size())) ThrowInvalid(path, "the file is too short");
  static constexpr char kMagic[] = "SQLite format 3";  // with its NUL: 16 bytes
  if (std::memcmp(header.data(), kMagic, sizeof kMagic) != 0) ThrowInvalid(path, "no SQLite header");
  // The id is stored with its highest byte first. That byte is widened before the shift, since 24
  // places in a 32-bit int could reach the sign bit.
  const std::int64_t id = (std::int64_t{header[68]} << 24) | (header[69] << 16) | (header[70] << 8) | header[71];
  if (id != kApplicationId) ThrowInvalid(path, "it is not marked as a Brackenly file system");
}

}  // namespace

const char* FileSystemAccessName(FileSystemAccess access) {
  switch (access) {
    case FileSystemAccess::Unspecified:
      return "Unspecified";
    case FileSystemAccess::Read:
      return "Read";
    case FileSystemAccess::Write:
      return "Write";
    case FileSystemAccess::ReadWrite:
      return "ReadWrite";
  }
  return "Unknown";
}

// Rounds up: an empty record takes 0 blocks, one of exactly kBlockSize bytes takes 1 and one byte
// more takes 2. The sum is made in 64 bits, so lengths near INT_MAX don't overflow.
int BlocksForLength(std::int64_t length) {
  return static_cast<int>((length + FileSystem::kBlockSize - 1) / FileSystem::kBlockSize);
}

FileSystem::FileSystem(std::string fullPath, FileSystemAccess access)
    : m_FullPath(std::move(fullPath)), m_Access(access) {}

FileSystem::~FileSystem() = default;

// Opens and configures the connection but reads no records, so the result is usable only after
// LoadAndValidate and Prepare.
std::unique_ptr<FileSystem> FileSystem::Connect(const std::string& path, FileSystemAccess access, bool create) {
  if (access != FileSystemAccess::Read && access != FileSystemAccess::Write && access != FileSystemAccess::ReadWrite) {
    throw FrameworkException(
        fmt::format("Invalid access {} for file system '{}'; expected Read, Write or ReadWrite.",
                    static_cast<int>(access), path));
  }
  std::unique_ptr<FileSystem> fs(new FileSystem(path, access));
  // Read access is also opened read-write; the callers turn on query_only for it later. NOMUTEX
  // drops SQLite's own locking on the connection, so two threads must not use one FileSystem at
  // the same time, and NOFOLLOW refuses a path that is a symbolic link.
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW;
  if (create) flags |= SQLITE_OPEN_CREATE;
  fs->m_Db = std::make_unique<SqliteDatabase>(path, flags);
  // SQLite falls back to a read-only connection when the file is write-protected and reports no
  // error for it; without this test the problem would only show up later.
  if (HasWrite(access) && sqlite3_db_readonly(fs->m_Db->Handle(), "main") == 1) {
    ThrowOpen(FileSystemOpenError::Unwritable, path, "it is read-only on disk");
  }
  // A lock held elsewhere fails at once with SQLITE_BUSY, which becomes InUse, instead of waiting.
  sqlite3_busy_timeout(fs->m_Db->Handle(), 0);
  // Exclusive locking: the lock taken below is held until the connection
  // closes, so nobody else changes the file under the in-memory index.
  fs->m_Db->Execute("PRAGMA locking_mode=EXCLUSIVE");
  // This mode puts the rollback journal in a file beside the container, with the suffix that Open
  // looks for.
  fs->m_Db->Execute("PRAGMA journal_mode=DELETE");
  fs->m_Db->Execute("PRAGMA synchronous=FULL");
  fs->m_Db->Execute("PRAGMA cell_size_check=ON");
  return fs;
}

// Makes a new container and returns it open. A path that holds nothing or an empty regular file is
// accepted; a link, a folder or a file with content fails with Exists and is left alone.
std::unique_ptr<FileSystem> FileSystem::Create(const std::string& path, FileSystemAccess access, int maxFileCount,
                                               int maxBlockCount) {
  if (maxFileCount <= 0 || maxBlockCount <= 0) {
    throw FrameworkException(fmt::format(
        "Invalid capacity {} files, {} blocks for file system '{}'; expected positive counts.", maxFileCount,
        maxBlockCount, path));
  }
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(path, ec);
  // Decides the cleanup too: the handlers below remove the path only when nothing was there
  // before.
  const bool existed = fs::exists(status);
  if (existed) {
    if (!fs::is_regular_file(status)) ThrowOpen(FileSystemOpenError::Exists, path, "it is not a regular file");
    if (fs::file_size(path, ec) != 0 || ec) {
      throw FileSystemOpenException(
          FileSystemOpenError::Exists,
          fmt::format("Failed to create file system '{}': a file is already there; load it or recreate it.", path));
    }
  } else {
    const fs::path folder = fs::path(path).parent_path();
    if (!folder.empty()) fs::create_directories(folder, ec);
  }
  try {
    // The new container is built in memory and written in one atomic file
    // replacement (the file and its folder flushed once each): a crash
    // leaves no file or a complete one, never a half-made database.
    {
      SqliteDatabase image(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX);
      InitializeSchema(image, maxFileCount, maxBlockCount);
      sqlite3_int64 size = 0;
      unsigned char* bytes = sqlite3_serialize(image.Handle(), "main", &size, 0);
      if (bytes == nullptr) throw SqliteError(SQLITE_NOMEM, "can not build the new container in memory");
      const std::string contents(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
      sqlite3_free(bytes);
      std::string error;
      if (!engine::ReplaceFileAtomically(path, contents, error)) ThrowOpen(FileSystemOpenError::Io, path, error);
    }
    std::unique_ptr<FileSystem> created = Connect(path, access, false);
    created->LoadAndValidate();
    created->Prepare();
    // The connection itself may write, so this makes SQLite refuse changes through a container
    // without write access.
    if (!HasWrite(access)) created->m_Db->Execute("PRAGMA query_only=ON");
    return created;
  } catch (const SqliteError& error) {
    // Unwinding has closed the connection before this handler runs, so the file is no longer held
    // open by it when it is removed.
    if (!existed) fs::remove(path, ec);  // only a file this call made
    throw FileSystemOpenException(ErrorOf(error),
                                  fmt::format("Failed to create file system '{}': {}.", path, ReasonOf(error)));
  } catch (const FileSystemOpenException&) {
    if (!existed) fs::remove(path, ec);
    throw;
  }
}

std::unique_ptr<FileSystem> FileSystem::Open(const std::string& path, FileSystemAccess access) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(path, ec);
  if (!fs::exists(status)) ThrowOpen(FileSystemOpenError::Missing, path, "it does not exist");
  if (!fs::is_regular_file(status)) ThrowOpen(FileSystemOpenError::Invalid, path, "it is not a regular file");
  // Without a journal to recover from, the header tells whether the file is
  // ours before SQLite touches it or anything beside it. With one, SQLite
  // must see the file: the journal may hold the pages of a write cut short.
  if (!fs::exists(fs::symlink_status(path + "-journal", ec))) CheckHeader(path);
  try {
    std::unique_ptr<FileSystem> opened = Connect(path, access, false);
    opened->LoadAndValidate();
    opened->Prepare();
    if (!HasWrite(access)) opened->m_Db->Execute("PRAGMA query_only=ON");
    return opened;
  } catch (const SqliteError& error) {
    ThrowOpen(ErrorOf(error), path, ReasonOf(error));
  }
}

// Creates the tables, the settings and the application id in one transaction. The keys written
// here are those LoadAndValidate demands, so the two must change together.
void FileSystem::InitializeSchema(SqliteDatabase& db, int maxFileCount, int maxBlockCount) {
  db.Execute("BEGIN EXCLUSIVE");
  try {
    db.Execute(kSchema);
    SqliteStatement insert(db, "INSERT INTO Container(Key, Value) VALUES(?1, ?2)");
    auto put = [&insert](const char* key, auto value) {
      insert.BindText(1, key);
      if constexpr (std::is_same_v<decltype(value), const char*>) {
        insert.BindText(2, value);
      } else {
        insert.BindInteger(2, value);
      }
      insert.Step();
      insert.Reset();
    };
    put("Format", kFormatName);
    put("Version", kFormatVersion);
    put("BlockSize", std::int64_t{kBlockSize});
    put("MaxFileCount", std::int64_t{maxFileCount});
    put("MaxBlockCount", std::int64_t{maxBlockCount});
    // A header field, so it is part of this transaction too.
    db.Execute(fmt::format("PRAGMA application_id={}", kApplicationId).c_str());
    db.Execute("COMMIT");
  } catch (...) {
    // Called directly with its result ignored, so that a failing rollback can't replace the error
    // being rethrown.
    sqlite3_exec(db.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

// Checks the container from the outside in: the mark, SQLite's own page check, the settings, then
// each record and the totals against the limits. All of it runs in one transaction, so the values
// belong together.
void FileSystem::LoadAndValidate() {
  // The first read takes the lock (and rolls back a crashed write's journal);
  // in exclusive locking mode it is kept until close. Writers take the write
  // lock now, so a busy file fails here and not at the first write.
  m_Db->Execute(HasWrite(m_Access) ? "BEGIN EXCLUSIVE" : "BEGIN");
  try {
    // Open skips CheckHeader when a journal exists, so the mark is tested again here, after SQLite
    // has recovered the file.
    if (m_Db->QueryInteger("PRAGMA application_id") != kApplicationId) {
      ThrowInvalid(m_FullPath, "it is not marked as a Brackenly file system");
    }
    // quick_check walks the pages but does not compare indexes with their tables, which makes it
    // faster than integrity_check. It answers with the single row "ok" when it finds nothing.
    const std::optional<std::string> check = m_Db->QueryText("PRAGMA quick_check");
    if (!check || *check != "ok") ThrowInvalid(m_FullPath, "integrity check: " + check.value_or("no result"));

    std::map<std::string, std::string, std::less<>> meta;
    {
      SqliteStatement select(*m_Db, "SELECT Key, Value FROM Container");
      while (select.Step()) meta[select.ColumnText(0)] = select.ColumnText(1);
    }
    auto number = [&](const char* key) -> std::int64_t {
      auto it = meta.find(key);
      if (it == meta.end()) ThrowInvalid(m_FullPath, std::string("no '") + key + "' entry");
      std::size_t used = 0;
      long long value = 0;
      try {
        value = std::stoll(it->second, &used);
      } catch (const std::exception&) {
        used = 0;
      }
      // stoll stops at the first character it can't use, so "12x" gives used = 2 against a size of
      // 3 and is rejected. A failed parse leaves value at 0, which fails too. The upper bound
      // makes the later casts to int exact.
      if (used != it->second.size() || value <= 0 || value > INT_MAX) {
        ThrowInvalid(m_FullPath, std::string("bad '") + key + "' entry '" + it->second + "'");
      }
      return value;
    };
    // A missing entry reads as an empty string here and fails the comparison.
    if (meta["Format"] != kFormatName) ThrowInvalid(m_FullPath, "format '" + meta["Format"] + "'");
    if (number("Version") != kFormatVersion) {
      ThrowInvalid(m_FullPath, "unsupported version " + meta["Version"]);
    }
    if (number("BlockSize") != kBlockSize) ThrowInvalid(m_FullPath, "unsupported block size " + meta["BlockSize"]);
    m_MaxFileCount = static_cast<int>(number("MaxFileCount"));
    m_MaxBlockCount = static_cast<int>(number("MaxBlockCount"));

    m_Files.clear();
    // Summed in 64 bits, since many records could pass INT_MAX before the total is compared with
    // the limit.
    std::int64_t blocks = 0;
    SqliteStatement files(*m_Db, "SELECT Name, length(Body), typeof(Body) FROM Files");
    while (files.Step()) {
      // A BLOB column in SQLite can still hold text, and length() of text counts characters and
      // not bytes, so block counts would be off.
      if (files.ColumnText(2) != "blob") ThrowInvalid(m_FullPath, "record '" + files.ColumnText(0) + "' is not bytes");
      const std::int64_t length = files.ColumnInteger(1);
      if (length > INT_MAX) ThrowInvalid(m_FullPath, "record '" + files.ColumnText(0) + "' is too large");
      m_Files.emplace(files.ColumnText(0), static_cast<int>(length));
      blocks += BlocksForLength(length);
    }
    if (FileCount() > m_MaxFileCount || blocks > m_MaxBlockCount) {
      ThrowInvalid(m_FullPath, fmt::format("it holds {} files in {} blocks, more than its limits of {} and {}",
                                           FileCount(), blocks, m_MaxFileCount, m_MaxBlockCount));
    }
    m_BlockCount = static_cast<int>(blocks);
    m_Db->Execute("COMMIT");
  } catch (...) {
    // m_Files may be half filled at this point; Create and Open drop the whole object when this
    // throws.
    sqlite3_exec(m_Db->Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

// Compiles each statement once for reuse by the record methods. It needs the Files table, so it
// must run after LoadAndValidate has accepted the file.
void FileSystem::Prepare() {
  m_SelectBody = std::make_unique<SqliteStatement>(*m_Db, "SELECT Body FROM Files WHERE Name = ?1");
  // substr counts bytes when it is given a BLOB, so ?2 is a byte count; a shorter record comes
  // back whole.
  m_SelectPrefix = std::make_unique<SqliteStatement>(*m_Db, "SELECT substr(Body, 1, ?2) FROM Files WHERE Name = ?1");
  m_Upsert = std::make_unique<SqliteStatement>(
      *m_Db, "INSERT INTO Files(Name, Body) VALUES(?1, ?2) ON CONFLICT(Name) DO UPDATE SET Body = excluded.Body");
  m_Delete = std::make_unique<SqliteStatement>(*m_Db, "DELETE FROM Files WHERE Name = ?1");
  m_Rename = std::make_unique<SqliteStatement>(*m_Db, "UPDATE Files SET Name = ?2 WHERE Name = ?1");
}

std::string FileSystem::Describe(std::string_view name) const {
  return fmt::format("file '{}' of file system '{}'", PrintableRecordName(name), m_FullPath);
}

void FileSystem::RequireRead(const char* operation, std::string_view name) const {
  if (!HasRead(m_Access)) {
    throw FrameworkException(fmt::format("Failed to {} {}: it is open for {} only.", operation, Describe(name),
                                         FileSystemAccessName(m_Access)));
  }
}

void FileSystem::RequireWrite(const char* operation, std::string_view name) const {
  if (!HasWrite(m_Access)) {
    throw FrameworkException(fmt::format("Failed to {} {}: it is open for {} only.", operation, Describe(name),
                                         FileSystemAccessName(m_Access)));
  }
  if (name.empty()) {
    throw FrameworkException(fmt::format("Failed to {} a file of file system '{}': the name is empty.", operation,
                                         m_FullPath));
  }
}

bool FileSystem::HasFile(std::string_view name) const { return m_Files.find(name) != m_Files.end(); }

std::optional<FileInfo> FileSystem::GetFileInfo(std::string_view name) const {
  auto it = m_Files.find(name);
  if (it == m_Files.end()) return std::nullopt;
  return FileInfo{it->first, it->second, BlocksForLength(it->second)};
}

std::vector<FileInfo> FileSystem::GetAllFileInfos() const {
  std::vector<FileInfo> infos;
  infos.reserve(m_Files.size());
  for (const auto& [name, length] : m_Files) infos.push_back(FileInfo{name, length, BlocksForLength(length)});
  return infos;
}

// nullopt means that no such record exists; an empty record gives an empty string.
std::optional<std::string> FileSystem::ReadFile(std::string_view name) {
  RequireRead("read", name);
  if (!HasFile(name)) return std::nullopt;
  try {
    StatementScope scope(*m_SelectBody);
    m_SelectBody->BindText(1, name);
    if (!m_SelectBody->Step()) return std::nullopt;
    // Copied while the row is still current, because SQLite's column memory is valid only until
    // the statement moves on or is reset.
    return std::string(m_SelectBody->ColumnBlob(0));
  } catch (const SqliteError& error) {
    throw FrameworkException(fmt::format("Failed to read {}: {}.", Describe(name), error.what()));
  }
}

// Copies the start of a record into the buffer at startIndex, which is a position in the buffer
// and not in the record. With a 10-byte buffer, start 4 and length 6, a 3-byte record fills bytes
// 4 to 6 and returns 3; start 4 and length 8 throws, as 12 is more than 10.
int FileSystem::ReadFile(std::string_view name, std::span<std::uint8_t> buffer, int startIndex, int length) {
  RequireRead("read", name);
  if (startIndex < 0 || length < 0 || static_cast<std::size_t>(startIndex) + static_cast<std::size_t>(length) >
                                          buffer.size()) {
    throw FrameworkException(fmt::format("Invalid range start {} length {} for reading {}; expected it within {} bytes.",
                                         startIndex, length, Describe(name), buffer.size()));
  }
  // A result of 0 stands for a missing record, an empty one or a length of 0, so callers who must
  // tell them apart need HasFile.
  if (!HasFile(name) || length == 0) return 0;
  try {
    StatementScope scope(*m_SelectPrefix);
    m_SelectPrefix->BindText(1, name);
    m_SelectPrefix->BindInteger(2, length);
    if (!m_SelectPrefix->Step()) return 0;
    const std::string_view body = m_SelectPrefix->ColumnBlob(0);
    std::copy(body.begin(), body.end(), buffer.begin() + startIndex);
    return static_cast<int>(body.size());
  } catch (const SqliteError& error) {
    throw FrameworkException(fmt::format("Failed to read {}: {}.", Describe(name), error.what()));
  }
}

void FileSystem::WriteFile(std::string_view name, std::string_view bytes) {
  RequireWrite("write", name);
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
    throw FrameworkException(fmt::format("Failed to write {}: {} bytes is more than a record can hold.",
                                         Describe(name), bytes.size()));
  }
  auto existing = m_Files.find(name);
  const int newBlocks = BlocksForLength(static_cast<std::int64_t>(bytes.size()));
  const int files = FileCount() + (existing == m_Files.end() ? 1 : 0);
  if (files > m_MaxFileCount) {
    throw FrameworkException(fmt::format("Failed to write {}: it would hold {} files, more than its limit of {}.",
                                         Describe(name), files, m_MaxFileCount));
  }
  // An overwrite gives back the blocks of the old body: with 10 blocks in use, replacing a 3-block
  // record by a 5-block one needs 10 + 5 - 3 = 12.
  const std::int64_t blocks =
      std::int64_t{m_BlockCount} + newBlocks - (existing == m_Files.end() ? 0 : BlocksForLength(existing->second));
  if (blocks > m_MaxBlockCount) {
    throw FrameworkException(
        fmt::format("Failed to write {} ({} bytes, {} blocks): it would use {} blocks, more than its limit of {}.",
                    Describe(name), bytes.size(), newBlocks, blocks, m_MaxBlockCount));
  }
  try {
    // One autocommit statement: one transaction, journaled and synced.
    StatementScope scope(*m_Upsert);
    m_Upsert->BindText(1, name);
    m_Upsert->BindBlob(2, bytes);
    m_Upsert->Step();
  } catch (const SqliteError& error) {
    throw FrameworkException(fmt::format("Failed to write {}: {}.", Describe(name), error.what()));
  }
  // The index changes only after the statement has succeeded. `existing` is still valid, since
  // nothing has touched m_Files since the lookup.
  if (existing != m_Files.end()) {
    existing->second = static_cast<int>(bytes.size());
  } else {
    m_Files.emplace(std::string(name), static_cast<int>(bytes.size()));
  }
  m_BlockCount = static_cast<int>(blocks);
}

bool FileSystem::DeleteFile(std::string_view name) {
  RequireWrite("delete", name);
  auto existing = m_Files.find(name);
  if (existing == m_Files.end()) return false;
  try {
    StatementScope scope(*m_Delete);
    m_Delete->BindText(1, name);
    m_Delete->Step();
  } catch (const SqliteError& error) {
    throw FrameworkException(fmt::format("Failed to delete {}: {}.", Describe(name), error.what()));
  }
  // The old length must be read before the erase, which invalidates `existing`.
  m_BlockCount -= BlocksForLength(existing->second);
  m_Files.erase(existing);
  return true;
}

// Does not overwrite: false means that the old name is missing or the new one is taken. The body
// keeps its length, so the block count stays as it is.
bool FileSystem::RenameFile(std::string_view oldName, std::string_view newName) {
  RequireWrite("rename", oldName);
  RequireWrite("rename", newName);
  auto existing = m_Files.find(oldName);
  if (existing == m_Files.end()) return false;
  // Must come before the next test, which would find the record itself and return false.
  if (oldName == newName) return true;
  if (HasFile(newName)) return false;
  try {
    StatementScope scope(*m_Rename);
    m_Rename->BindText(1, oldName);
    m_Rename->BindText(2, newName);
    m_Rename->Step();
  } catch (const SqliteError& error) {
    throw FrameworkException(fmt::format("Failed to rename {} to '{}': {}.", Describe(oldName),
                                         PrintableRecordName(newName), error.what()));
  }
  // Saved first, because the erase below ends the life of the entry it is read from.
  const int length = existing->second;
  m_Files.erase(existing);
  m_Files.emplace(std::string(newName), length);
  return true;
}

}  // namespace framework
