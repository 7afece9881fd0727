/*
 * Makes SQLite pause before every file write by registering a wrapper around its default VFS. Open
 * lets the real VFS open the file behind a small header, and the I/O functions step over that
 * header and forward the call; only Write adds a delay. Install it before opening a database,
 * since connections opened earlier keep the VFS they started with.
 */
#include "tests/framework/filesystem/slow_write_vfs.h"

#include <sqlite3.h>
#include <unistd.h>

#include <stdexcept>

namespace framework::test {
namespace {

sqlite3_vfs* g_Real = nullptr;
// SQLite keeps pointers to the registered VFS and its method table, so both need static lifetime.
sqlite3_vfs g_Slow;
sqlite3_io_methods g_Methods;
int g_Pause = 0;

// Our file header, followed in the same allocation by the real VFS's file.
struct SlowFile {
  // Must stay first, because SQLite treats the start of the allocation as a sqlite3_file.
  sqlite3_file base;
};
sqlite3_file* Real(sqlite3_file* file) { return reinterpret_cast<sqlite3_file*>(reinterpret_cast<SlowFile*>(file) + 1); }

int Close(sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); }
int Read(sqlite3_file* f, void* data, int amount, sqlite3_int64 offset) {
  return Real(f)->pMethods->xRead(Real(f), data, amount, offset);
}
int Write(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
  usleep(static_cast<useconds_t>(g_Pause));
  return Real(f)->pMethods->xWrite(Real(f), data, amount, offset);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) { return Real(f)->pMethods->xTruncate(Real(f), size); }
int Sync(sqlite3_file* f, int flags) { return Real(f)->pMethods->xSync(Real(f), flags); }
int FileSize(sqlite3_file* f, sqlite3_int64* size) { return Real(f)->pMethods->xFileSize(Real(f), size); }
int Lock(sqlite3_file* f, int level) { return Real(f)->pMethods->xLock(Real(f), level); }
int Unlock(sqlite3_file* f, int level) { return Real(f)->pMethods->xUnlock(Real(f), level); }
int CheckReservedLock(sqlite3_file* f, int* out) { return Real(f)->pMethods->xCheckReservedLock(Real(f), out); }
int FileControl(sqlite3_file* f, int op, void* arg) { return Real(f)->pMethods->xFileControl(Real(f), op, arg); }
int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int DeviceCharacteristics(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
  // SQLite calls xClose whenever pMethods is set, even after a failed open, so it starts as null.
  file->pMethods = nullptr;
  const int code = g_Real->xOpen(g_Real, name, Real(file), flags, outFlags);
  // Only a successful open owns a real file that Close must reach.
  if (code == SQLITE_OK && Real(file)->pMethods != nullptr) file->pMethods = &g_Methods;
  return code;
}

}  // namespace

void InstallSlowWriteVfs(int microsecondsPerWrite) {
  g_Pause = microsecondsPerWrite;
  // A second pass would find the slow VFS as the default and make Open call itself endlessly.
  // Later calls change only the pause.
  if (g_Real != nullptr) return;
  g_Real = sqlite3_vfs_find(nullptr);
  if (g_Real == nullptr) throw std::runtime_error("no default SQLite VFS");
  g_Slow = *g_Real;
  // SQLite allocates this many bytes per file, so it must cover both the header and the real file.
  g_Slow.szOsFile = static_cast<int>(sizeof(SlowFile)) + g_Real->szOsFile;
  g_Slow.zName = "brk-slow-write";
  g_Slow.pNext = nullptr;
  g_Slow.xOpen = &Open;
  g_Methods = sqlite3_io_methods{};
  g_Methods.iVersion = 1;  // no shared memory or mmap: rollback journal only
  g_Methods.xClose = &Close;
  g_Methods.xRead = &Read;
  g_Methods.xWrite = &Write;
  g_Methods.xTruncate = &Truncate;
  g_Methods.xSync = &Sync;
  g_Methods.xFileSize = &FileSize;
  g_Methods.xLock = &Lock;
  g_Methods.xUnlock = &Unlock;
  g_Methods.xCheckReservedLock = &CheckReservedLock;
  g_Methods.xFileControl = &FileControl;
  g_Methods.xSectorSize = &SectorSize;
  g_Methods.xDeviceCharacteristics = &DeviceCharacteristics;
  // The 1 makes this the default VFS, used by connections that name none.
  if (sqlite3_vfs_register(&g_Slow, 1) != SQLITE_OK) throw std::runtime_error("can not register the slow VFS");
}

}  // namespace framework::test
