/*
 * Exercises file system containers through FileSystemManager: reading and writing records,
 * capacity limits, access modes, reopening, exclusive use, and the handling of damaged files. The
 * fixture gives each test its own temporary folder and manager, and most tests create a container,
 * change it, close it and load it again to see what really reached the disk. A path must be closed
 * with DestroyFileSystem or Shutdown before it can be loaded again. Refused operations are checked
 * twice, once for the error and once for the state they must leave alone.
 */
#include "framework/filesystem/file_system_manager.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "framework/filesystem/sqlite_database.h"
#include "tests/framework/support/test_support.h"

namespace framework {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Builds a repeatable body, so a test can compute the expected bytes again instead of keeping
// them. Each byte is the seed plus 31 per position, cut to 8 bits: Bytes(3, 'a') gives 97, 128,
// 159. As 31 is odd, the values repeat only after 256 bytes.
std::string Bytes(std::size_t size, char seed) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(seed + i * 31);
  return bytes;
}

// Every file in `folder` whose name starts with `prefix`.
std::vector<fs::path> FilesStartingWith(const fs::path& folder, const std::string& prefix) {
  std::vector<fs::path> found;
  // The iterator does not enter subfolders and yields entries in no fixed order, so a caller
  // should not rely on the order of several matches.
  for (const auto& entry : fs::directory_iterator(folder)) {
    // rfind with position 0 can match only at the very start, which makes it a prefix test.
    if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path());
  }
  return found;
}

// Members are destroyed in reverse order, so manager goes before dir and the containers are let go
// while their folder still exists. Keep dir declared first.
class FileSystemTest : public ::testing::Test {
 protected:
  fs::path PathOf(const std::string& name) const { return dir.Path() / name; }
  // The normalized path is the form that FullPath returns and that error messages quote, so
  // comparisons must use it rather than the raw path.
  std::string KeyOf(const std::string& name) const { return FileSystemManager::NormalizePath(PathOf(name)); }
  FileSystem* CreateDefault(const std::string& name = "save.dat", int files = 8, int blocks = 16) {
    return manager.CreateFileSystem(PathOf(name), FileSystemAccess::ReadWrite, files, blocks);
  }
  TempDir dir;
  FileSystemManager manager;
};

TEST_F(FileSystemTest, RecordsRoundTripWholeAndPartial) {
  FileSystem* fs = CreateDefault();
  ASSERT_NE(fs, nullptr);
  EXPECT_EQ(fs->FullPath(), KeyOf("save.dat"));
  EXPECT_EQ(fs->Access(), FileSystemAccess::ReadWrite);
  // The sizes sit on the edges of the 4096-byte block: 0 bytes take no block, 5 take one, 4096
  // still take one, and 8193 take three. The explicit length 5 keeps the string from ending at its
  // first NUL.
  const std::vector<std::pair<std::string, std::string>> records = {
      {"empty", ""},
      {"small", "hello"},
      {"with-nul", std::string("a\0b\0c", 5)},
      {"one-block", Bytes(4096, 'x')},
      {"three-blocks", Bytes(4096 * 2 + 1, 'y')},
  };
  for (const auto& [name, body] : records) fs->WriteFile(name, body);

  EXPECT_EQ(fs->FileCount(), 5);
  EXPECT_EQ(fs->BlockCount(), 0 + 1 + 1 + 1 + 3);
  for (const auto& [name, body] : records) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(fs->HasFile(name));
    // ReadFile returns an optional, and an empty one equals no string, not even "". The "empty"
    // record therefore has to be found, not merely read as nothing.
    EXPECT_TRUE(fs->ReadFile(name) == body);
    std::optional<FileInfo> info = fs->GetFileInfo(name);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->Length, static_cast<int>(body.size()));
  }
  EXPECT_FALSE(fs->ReadFile("missing").has_value());
  EXPECT_FALSE(fs->GetFileInfo("missing").has_value());

  std::vector<FileInfo> all = fs->GetAllFileInfos();
  ASSERT_EQ(all.size(), 5U);
  // The list is ordered by name, not by insertion: empty, one-block, small, three-blocks,
  // with-nul. That puts three-blocks at index 3, although it was written last.
  EXPECT_EQ(all[0].Name, "empty");
  EXPECT_EQ(all[3].Name, "three-blocks");
  EXPECT_EQ(all[3].BlockCount, 3);

  // Partial reads land at the start index and stop at the body's end.
  std::array<std::uint8_t, 10> buffer{};
  // The filler byte makes positions that the read should not touch recognizable.
  buffer.fill(0xEE);
  // Eight bytes are asked for from index 2, but the body has five, so indexes 2 to 6 are written
  // and 5 is returned. Indexes 0 and 7 keep the filler.
  EXPECT_EQ(fs->ReadFile("small", buffer, 2, 8), 5);
  EXPECT_EQ(std::string(buffer.begin() + 2, buffer.begin() + 7), "hello");
  EXPECT_EQ(buffer[0], 0xEE);
  EXPECT_EQ(buffer[7], 0xEE);
  EXPECT_EQ(fs->ReadFile("small", buffer, 0, 3), 3);
  EXPECT_EQ(fs->ReadFile("missing", buffer, 0, 3), 0);
  // The range is checked against the buffer, not the body: 5 + 6 = 11 exceeds the 10 slots and
  // throws, even though the five bytes of "small" would have fitted.
  EXPECT_THROW(fs->ReadFile("small", buffer, 5, 6), FrameworkException);
  EXPECT_THROW(fs->ReadFile("small", buffer, -1, 2), FrameworkException);
}

TEST_F(FileSystemTest, ReplaceDeleteAndRenameKeepCountsRight) {
  FileSystem* fs = CreateDefault();
  fs->WriteFile("a", Bytes(9000, 'a'));  // 3 blocks
  fs->WriteFile("b", "b");
  EXPECT_EQ(fs->BlockCount(), 4);

  // Replacing a record gives back its old blocks: 4 - 3 + 1 = 2, while the file count stays the
  // same.
  fs->WriteFile("a", "short");
  EXPECT_EQ(fs->ReadFile("a"), "short");
  EXPECT_EQ(fs->FileCount(), 2);
  EXPECT_EQ(fs->BlockCount(), 2);

  // A missing source or a taken target is reported by false, not by an exception, and leaves both
  // records as they were.
  EXPECT_FALSE(fs->RenameFile("missing", "c"));
  EXPECT_FALSE(fs->RenameFile("a", "b"));  // never overwrites
  EXPECT_EQ(fs->ReadFile("b"), "b");
  EXPECT_TRUE(fs->RenameFile("a", "c"));
  EXPECT_FALSE(fs->HasFile("a"));
  EXPECT_EQ(fs->ReadFile("c"), "short");

  EXPECT_TRUE(fs->DeleteFile("c"));
  EXPECT_FALSE(fs->DeleteFile("c"));
  EXPECT_EQ(fs->FileCount(), 1);
  EXPECT_EQ(fs->BlockCount(), 1);
  // An empty name is an error, whereas an empty body is a valid record.
  EXPECT_THROW(fs->WriteFile("", "x"), FrameworkException);
}

TEST_F(FileSystemTest, WritesBeyondCapacityAreRefusedAndChangeNothing) {
  struct Case {
    const char* what;
    std::string name;
    std::size_t size;
    std::string limitText;
  };
  // Each container allows 2 files and 4 blocks, and "first" already uses one block. 12289 bytes
  // need 4 more, making 5. 16385 bytes need 5 on their own, so that replace fails even with the
  // old block given back.
  const std::vector<Case> cases = {
      {"one file too many", "third", 1, "more than its limit of 2"},
      {"one block too many", "second", 4096 * 3 + 1, "more than its limit of 4"},
      {"a replace that grows too far", "first", 4096 * 4 + 1, "more than its limit of 4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case uses the name cap.dat, so each needs its own folder.
    TempDir caseDir;
    FileSystemManager caseManager;
    FileSystem* fs = caseManager.CreateFileSystem(caseDir.Path() / "cap.dat", FileSystemAccess::ReadWrite, 2, 4);
    fs->WriteFile("first", "1");
    // Both file slots are filled only for the file limit case; the others keep a free slot, so
    // that the block limit is what stops them.
    if (c.name == "third") fs->WriteFile("second", "2");
    const int files = fs->FileCount();
    const int blocks = fs->BlockCount();
    try {
      fs->WriteFile(c.name, Bytes(c.size, 'q'));
      ADD_FAILURE() << "write was not refused";
    } catch (const FrameworkException& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find("'" + c.name + "'"), std::string::npos) << message;
      EXPECT_NE(message.find(fs->FullPath()), std::string::npos) << message;
      EXPECT_NE(message.find(c.limitText), std::string::npos) << message;
    }
    EXPECT_EQ(fs->FileCount(), files);
    EXPECT_EQ(fs->BlockCount(), blocks);
    EXPECT_EQ(fs->ReadFile("first"), "1");
    // "first" was there before the write, so only a new name can be expected to be absent.
    if (c.name != "first") {
      EXPECT_FALSE(fs->HasFile(c.name));
    }
  }
  EXPECT_THROW(CreateDefault("zero.dat", 0, 4), FrameworkException);
  EXPECT_THROW(CreateDefault("zero.dat", 4, -1), FrameworkException);
}

TEST_F(FileSystemTest, ReopenKeepsRecordsAndStoredCapacities) {
  FileSystem* fs = CreateDefault("keep.dat", 3, 5);
  fs->WriteFile("slot1", "one");
  fs->WriteFile("slot2", Bytes(5000, 'z'));
  // Passing false closes the container but keeps its file, which is loaded again below.
  manager.DestroyFileSystem(fs, false);
  EXPECT_FALSE(manager.HasFileSystem(PathOf("keep.dat")));

  // Creating over an existing container is refused; the records stay.
  EXPECT_THROW(CreateDefault("keep.dat", 100, 100), FileSystemOpenException);

  FileSystem* reopened = manager.LoadFileSystem(PathOf("keep.dat"), FileSystemAccess::ReadWrite);
  // LoadFileSystem takes no capacities, so 3 and 5 can only come from the file itself.
  EXPECT_EQ(reopened->MaxFileCount(), 3);
  EXPECT_EQ(reopened->MaxBlockCount(), 5);
  EXPECT_EQ(reopened->FileCount(), 2);
  // "slot1" takes one block and the 5000 bytes of "slot2" take two.
  EXPECT_EQ(reopened->BlockCount(), 3);
  EXPECT_EQ(reopened->ReadFile("slot1"), "one");
  EXPECT_TRUE(reopened->ReadFile("slot2") == Bytes(5000, 'z'));
  EXPECT_EQ(manager.GetFileSystem(PathOf("keep.dat")), reopened);
  EXPECT_EQ(manager.Count(), 1);
  // One manager opens a path only once, even if the second request asks for less access.
  EXPECT_THROW(manager.LoadFileSystem(PathOf("keep.dat"), FileSystemAccess::Read), FrameworkException);

  manager.Shutdown();
  EXPECT_EQ(manager.Count(), 0);
  FileSystem* again = manager.LoadFileSystem(PathOf("keep.dat"), FileSystemAccess::Read);
  EXPECT_EQ(again->ReadFile("slot1"), "one");
}

TEST_F(FileSystemTest, CreateAcceptsAnEmptyFileAndMakesFolders) {
  // A file of zero length counts as free for creation, unlike an existing container, which is
  // refused.
  WriteFile(PathOf("prefs.dat"), "");
  FileSystem* fs = CreateDefault("prefs.dat");
  // Built aside and moved in whole: nothing but the container is left.
  EXPECT_EQ(FilesStartingWith(dir.Path(), "prefs.dat"), std::vector<fs::path>{PathOf("prefs.dat")});
  EXPECT_GT(fs::file_size(PathOf("prefs.dat")), 0U);
  fs->WriteFile("x", "y");
  FileSystem* nested = CreateDefault("deep/er/prefs.dat");
  EXPECT_TRUE(fs::exists(PathOf("deep/er/prefs.dat")));
  EXPECT_EQ(nested->FileCount(), 0);
}

TEST_F(FileSystemTest, AccessModesAreEnforced) {
  FileSystem* fs = CreateDefault();
  fs->WriteFile("a", "1");
  manager.DestroyFileSystem(fs, false);

  FileSystem* readOnly = manager.LoadFileSystem(PathOf("save.dat"), FileSystemAccess::Read);
  EXPECT_EQ(readOnly->ReadFile("a"), "1");
  EXPECT_THROW(readOnly->WriteFile("a", "2"), FrameworkException);
  EXPECT_THROW(readOnly->DeleteFile("a"), FrameworkException);
  EXPECT_THROW(readOnly->RenameFile("a", "b"), FrameworkException);
  manager.DestroyFileSystem(readOnly, false);

  FileSystem* writeOnly = manager.LoadFileSystem(PathOf("save.dat"), FileSystemAccess::Write);
  writeOnly->WriteFile("a", "2");
  // Write access still allows asking whether a record exists; only reading its body is refused.
  EXPECT_TRUE(writeOnly->HasFile("a"));
  EXPECT_THROW(writeOnly->ReadFile("a"), FrameworkException);
  manager.DestroyFileSystem(writeOnly, false);

  EXPECT_EQ(manager.LoadFileSystem(PathOf("save.dat"), FileSystemAccess::ReadWrite)->ReadFile("a"), "2");
  EXPECT_THROW(manager.LoadFileSystem(PathOf("other.dat"), FileSystemAccess::Unspecified), FrameworkException);
}

TEST_F(FileSystemTest, AContainerIsHeldByOneOpenerAtATime) {
  CreateDefault();
  // This manager has not opened the path itself, so the refusal comes from the hold the first one
  // has on the container. Once that one shuts down, the same load succeeds.
  FileSystemManager second;
  try {
    second.LoadFileSystem(PathOf("save.dat"), FileSystemAccess::ReadWrite);
    ADD_FAILURE() << "second open was not refused";
  } catch (const FileSystemOpenException& e) {
    EXPECT_EQ(e.Error(), FileSystemOpenError::InUse);
    EXPECT_NE(std::string(e.what()).find(KeyOf("save.dat")), std::string::npos);
  }
  manager.Shutdown();
  EXPECT_NE(second.LoadFileSystem(PathOf("save.dat"), FileSystemAccess::ReadWrite), nullptr);
}

TEST_F(FileSystemTest, DamagedFilesFailToLoadAndAreLeftUntouched) {
  // A real container cut short, another program's database, garbage, empty.
  {
    FileSystemManager maker;
    FileSystem* fs = maker.CreateFileSystem(PathOf("whole.dat"), FileSystemAccess::ReadWrite, 4, 64);
    // 100000 bytes fill 25 blocks, so cutting the file in half below removes a large part of its
    // contents.
    fs->WriteFile("big", Bytes(100000, 'b'));
  }
  const std::string whole = ReadFile(PathOf("whole.dat"));
  {
    // This is a valid SQLite database without the container's tables, so a load that checked only
    // the file format would accept it.
    detail::SqliteDatabase db((dir.Path() / "other.sqlite").string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    db.Execute("CREATE TABLE t(x); INSERT INTO t VALUES(1);");
  }
  struct Case {
    const char* name;
    std::string contents;
  };
  const std::vector<Case> cases = {
      {"garbage.dat", "this is not a file system at all, just some text that fills a few bytes"},
      {"truncated.dat", whole.substr(0, whole.size() / 2)},
      {"foreign.dat", ReadFile(dir.Path() / "other.sqlite")},
      {"empty.dat", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(PathOf(c.name), c.contents);
    try {
      manager.LoadFileSystem(PathOf(c.name), FileSystemAccess::ReadWrite);
      ADD_FAILURE() << "damaged file was loaded";
    } catch (const FileSystemOpenException& e) {
      EXPECT_EQ(e.Error(), FileSystemOpenError::Invalid) << e.what();
      EXPECT_NE(std::string(e.what()).find(KeyOf(c.name)), std::string::npos) << e.what();
    }
    // ReadWrite access would permit changes, so this shows that a failed load neither repairs nor
    // reinitializes the file.
    EXPECT_TRUE(ReadFile(PathOf(c.name)) == c.contents) << "the damaged file was changed";
    EXPECT_FALSE(manager.HasFileSystem(PathOf(c.name)));
  }

  try {
    manager.LoadFileSystem(PathOf("absent.dat"), FileSystemAccess::ReadWrite);
    ADD_FAILURE() << "missing file was loaded";
  } catch (const FileSystemOpenException& e) {
    EXPECT_EQ(e.Error(), FileSystemOpenError::Missing);
  }
  // Loading with ReadWrite must not create the missing file as a side effect.
  EXPECT_FALSE(fs::exists(PathOf("absent.dat")));
}

TEST_F(FileSystemTest, RecreateKeepsTheDamagedFileAsideButNeverAGoodOne) {
  // The space after \x02 ends the hex escape; without it the letters d, e and f would be read as
  // further hex digits.
  const std::string garbage = "\x01\x02 definitely not SQLite";
  WriteFile(PathOf("prefs.dat"), garbage);
  fs::path aside;
  FileSystem* fs = manager.RecreateFileSystem(PathOf("prefs.dat"), FileSystemAccess::ReadWrite, 4, 8, &aside);
  ASSERT_FALSE(aside.empty());
  EXPECT_EQ(aside.filename().string().rfind("prefs.dat.corrupt-", 0), 0U) << aside;
  EXPECT_EQ(ReadFile(aside), garbage);
  EXPECT_EQ(fs->FileCount(), 0);
  EXPECT_EQ(fs->MaxFileCount(), 4);
  fs->WriteFile("a", "b");

  // A valid container is refused; its records survive.
  manager.Shutdown();
  try {
    manager.RecreateFileSystem(PathOf("prefs.dat"), FileSystemAccess::ReadWrite, 4, 8, &aside);
    ADD_FAILURE() << "a valid container was recreated";
  } catch (const FileSystemOpenException& e) {
    EXPECT_EQ(e.Error(), FileSystemOpenError::Exists);
  }
  // aside still held the path from the first call, so its being empty shows that the refused call
  // cleared it too.
  EXPECT_TRUE(aside.empty());
  EXPECT_EQ(FilesStartingWith(dir.Path(), "prefs.dat.corrupt-").size(), 1U);
  EXPECT_EQ(manager.LoadFileSystem(PathOf("prefs.dat"), FileSystemAccess::Read)->ReadFile("a"), "b");

  // A missing file is simply created.
  EXPECT_NE(manager.RecreateFileSystem(PathOf("new.dat"), FileSystemAccess::ReadWrite, 1, 1, &aside), nullptr);
  EXPECT_TRUE(aside.empty());
}

// SQLite finds a rollback journal by its database's name, so one left behind could be applied to a
// new file at the same path. The journal therefore moves with the first file, and the second,
// which has none, must not gain one.
TEST_F(FileSystemTest, KeepingAsideMovesTheJournalWithItsFile) {
  WriteFile(PathOf("x.dat"), "db");
  WriteFile(PathOf("x.dat-journal"), "journal");
  const fs::path first = KeepFileAside(PathOf("x.dat"));
  WriteFile(PathOf("x.dat"), "db2");
  const fs::path second = KeepFileAside(PathOf("x.dat"));  // same second: a "-2" name
  EXPECT_NE(first, second);
  EXPECT_EQ(ReadFile(first), "db");
  EXPECT_EQ(ReadFile(first.string() + "-journal"), "journal");
  EXPECT_EQ(ReadFile(second), "db2");
  EXPECT_FALSE(fs::exists(PathOf("x.dat")));
  EXPECT_FALSE(fs::exists(PathOf("x.dat-journal")));
  EXPECT_FALSE(fs::exists(second.string() + "-journal"));
}

TEST_F(FileSystemTest, DestroyCanDeleteTheFile) {
  FileSystem* fs = CreateDefault();
  fs->WriteFile("a", "b");
  FileSystemManager other;
  // A manager refuses a container it did not open, and the refusal leaves it usable: its real
  // owner can still destroy it below.
  EXPECT_THROW(other.DestroyFileSystem(fs, true), FrameworkException);
  EXPECT_THROW(manager.DestroyFileSystem(nullptr, true), FrameworkException);
  manager.DestroyFileSystem(fs, true);
  EXPECT_EQ(manager.Count(), 0);
  // Searching by prefix also catches side files such as save.dat-journal.
  EXPECT_TRUE(FilesStartingWith(dir.Path(), "save.dat").empty());
}

TEST_F(FileSystemTest, NamesAreDataNeverSql) {
  FileSystem* fs = CreateDefault();
  const std::vector<std::string> names = {"'); DROP TABLE Files; --", "a'b\"c", "line\nbreak", "名前", "%_*"};
  // Each body equals its own name, so records mixed up by a badly handled name would show when
  // read back.
  for (const auto& name : names) fs->WriteFile(name, name);
  EXPECT_EQ(fs->FileCount(), static_cast<int>(names.size()));
  manager.Shutdown();
  FileSystem* reopened = manager.LoadFileSystem(PathOf("save.dat"), FileSystemAccess::Read);
  for (const auto& name : names) EXPECT_EQ(reopened->ReadFile(name), name);
  // No record is named "%", but as a LIKE pattern it would match them all; names must be compared
  // exactly.
  EXPECT_FALSE(reopened->HasFile("%"));
}

}  // namespace
}  // namespace framework
