/*
 * Checks a SettingStore that holds named bool, int, float and string values in memory and writes
 * them to Settings.json only on Save. Each case works in its own temp folder, and many open a
 * second store on that folder to see what really reached the disk. The later tests damage the
 * file, plant links or make writes fail. They check that failures come back as false with a log
 * line naming the path, and that existing data survives.
 */
#include "framework/setting/setting_store.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "framework/core/exception.h"
#include "tests/framework/support/test_support.h"

namespace framework {
namespace {

namespace fs = std::filesystem;
using test::LogCapture;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

TEST(SettingStoreTest, ValuesSurviveASecondStore) {
  TempDir dir;
  {
    SettingStore store(dir.Path() / "persistent");  // folder created by Save
    // A missing file is a normal first start, so Load succeeds with no settings.
    EXPECT_TRUE(store.Load());
    EXPECT_EQ(store.Count(), 0);
    store.SetString("Setting.Language", "English");
    store.SetInt("Setting.QualityLevel", 5);
    // Written as a subtraction because 2147483648 does not fit an int, so the smallest int cannot
    // be spelled as one negated int literal.
    store.SetInt("Negative", -2147483647 - 1);
    store.SetFloat("Setting.MusicVolume", 0.8F);
    store.SetFloat("Whole", 1.0F);
    store.SetBool("Setting.MusicMuted", true);
    // Quotes, a newline and non-ASCII bytes must be escaped or passed through intact, in the key
    // as well as in the value.
    store.SetString("Unicode \"quoted\"", "d\xC3\xA9j\xC3\xA0 vu\n");
    ASSERT_TRUE(store.Save());
  }
  SettingStore store(dir.Path() / "persistent");
  ASSERT_TRUE(store.Load());
  EXPECT_EQ(store.Count(), 7);
  EXPECT_EQ(store.GetString("Setting.Language"), "English");
  EXPECT_EQ(store.GetInt("Setting.QualityLevel", 0), 5);
  EXPECT_EQ(store.GetInt("Negative"), -2147483647 - 1);
  // 0.8F has no exact binary form, so the file must keep enough digits to give back the very same
  // float.
  EXPECT_EQ(store.GetFloat("Setting.MusicVolume", 0.0F), 0.8F);  // exact round trip
  EXPECT_EQ(store.GetFloat("Whole"), 1.0F);
  EXPECT_EQ(store.GetInt("Whole", -1), -1);  // still a float, not an integer
  EXPECT_TRUE(store.GetBool("Setting.MusicMuted"));
  EXPECT_EQ(store.GetString("Unicode \"quoted\""), "d\xC3\xA9j\xC3\xA0 vu\n");
  EXPECT_FALSE(fs::exists(store.FilePath().string() + ".tmp"));
  EXPECT_EQ(store.FilePath(), dir.Path() / "persistent" / "Settings.json");
}

TEST(SettingStoreTest, GettersFallBackToTheDefaultOnMissingOrOtherTypes) {
  TempDir dir;
  SettingStore store(dir.Path());
  store.SetBool("b", true);
  store.SetInt("i", 7);
  store.SetFloat("f", 2.5F);
  store.SetString("s", "text");
  // One row per key with what the four getters should return. Where the stored type does not fit,
  // the expected value is simply the default passed in.
  struct Case {
    const char* key;
    bool asBool;
    int asInt;
    float asFloat;
    const char* asString;
  };
  // Defaults used below: false / -1 / -1.5 / "default".
  const Case cases[] = {
      {"b", true, -1, -1.5F, "default"}, {"i", false, 7, 7.0F, "default"},  // an integer also reads as a float
      {"f", false, -1, 2.5F, "default"}, {"s", false, -1, -1.5F, "text"},  {"missing", false, -1, -1.5F, "default"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(store.GetBool(c.key, false), c.asBool);
    EXPECT_EQ(store.GetInt(c.key, -1), c.asInt);
    EXPECT_EQ(store.GetFloat(c.key, -1.5F), c.asFloat);
    EXPECT_EQ(store.GetString(c.key, "default"), c.asString);
  }
  store.SetString("i", "now text");  // a set replaces the type
  EXPECT_EQ(store.GetInt("i", -1), -1);
  EXPECT_TRUE(store.HasSetting("i"));
  EXPECT_TRUE(store.RemoveSetting("i"));
  EXPECT_FALSE(store.RemoveSetting("i"));
  EXPECT_EQ(store.GetAllSettingNames(), (std::vector<std::string>{"b", "f", "s"}));
  store.RemoveAllSettings();
  EXPECT_EQ(store.Count(), 0);
}

// JSON has no notation for NaN or infinity, so they are refused when set, not when saved. The
// refused key must not be created either.
TEST(SettingStoreTest, InvalidKeysAndValuesAreRefused) {
  TempDir dir;
  SettingStore store(dir.Path());
  EXPECT_THROW(store.SetInt("", 1), FrameworkException);
  EXPECT_THROW(store.SetFloat("x", std::numeric_limits<float>::quiet_NaN()), FrameworkException);
  EXPECT_THROW(store.SetFloat("x", std::numeric_limits<float>::infinity()), FrameworkException);
  EXPECT_FALSE(store.HasSetting("x"));
}

TEST(SettingStoreTest, CorruptFileIsReportedKeptAndPreservedAtTheNextSave) {
  // A well-formed file, cut to half its length below to imitate a truncated one.
  const std::string valid = "{\"Format\": \"BrackenlySettings\", \"Version\": 1, \"Settings\": {\"a\": 1}}";
  struct Case {
    const char* name;
    std::string contents;
    // Text that must appear in the log along with the file's path, so each case fails for its own
    // reason and not just any.
    const char* reason;
  };
  // The numeric cases sit past a limit: 4294967296 is 2^32, above the largest 32-bit int
  // 2147483647, and 17u << 20 is 17825792 bytes of spaces. The nesting case opens 150000 arrays
  // against a limit of 256 levels.
  const Case cases[] = {
      {"garbage", "not json at all", "invalid JSON"},
      {"truncated", valid.substr(0, valid.size() / 2), "invalid JSON"},
      {"empty", "", "invalid JSON"},
      {"array", "[1, 2]", "not an object"},
      {"other format", "{\"Format\": \"Else\", \"Version\": 1, \"Settings\": {}}", "\"Format\""},
      {"future version", "{\"Format\": \"BrackenlySettings\", \"Version\": 2, \"Settings\": {}}", "\"Version\""},
      {"nested value", "{\"Format\": \"BrackenlySettings\", \"Version\": 1, \"Settings\": {\"k\": [1]}}", "'k'"},
      {"too big int", "{\"Format\": \"BrackenlySettings\", \"Version\": 1, \"Settings\": {\"k\": 4294967296}}", "'k'"},
      {"null value", "{\"Format\": \"BrackenlySettings\", \"Version\": 1, \"Settings\": {\"k\": null}}", "'k'"},
      // Deep nesting once crashed the parser's stack at every start.
      {"deeply nested", "{\"Settings\": " + std::string(150000, '[') + std::string(150000, ']') + "}",
       "nested more than 256 levels"},
      {"huge", std::string(17u << 20, ' '), "more than the limit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path file = dir.Path() / "Settings.json";
    WriteFile(file, c.contents);
    SettingStore store(dir.Path());
    // Set before Load to show that a failed Load clears what was in memory and does not leave old
    // values mixed in.
    store.SetInt("stale", 1);
    LogCapture log;
    EXPECT_FALSE(store.Load());
    EXPECT_TRUE(log.Contains({file.string(), c.reason})) << (log.Lines().empty() ? "" : log.Lines().front());
    EXPECT_EQ(store.Count(), 0);
    EXPECT_EQ(ReadFile(file), c.contents);  // untouched until the next save

    store.SetBool("fresh", true);
    // The first save after a failed Load keeps the unreadable contents under ".corrupt" and then
    // writes a normal file in its place.
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(ReadFile(file.string() + ".corrupt"), c.contents);
    SettingStore reread(dir.Path());
    ASSERT_TRUE(reread.Load());
    EXPECT_EQ(reread.GetAllSettingNames(), std::vector<std::string>{"fresh"});
  }
}

// Caps the size of files this process writes, for as long as it lives
// (writes past it fail with EFBIG instead of raising SIGXFSZ).
class FileSizeLimit {
 public:
  // The cap applies to the whole process, so an instance should live only around the write that is
  // meant to fail.
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &m_Old);
    // By default this signal ends the process, so it is ignored before the limit is lowered.
    m_OldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit capped = m_Old;
    // Only the soft limit changes. The hard limit stays as it was, which lets the destructor raise
    // the soft one again without privileges.
    capped.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &capped);
  }
  // Lifts the cap before restoring the handler, so the old handler is never active while the cap
  // is still in place.
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &m_Old);
    std::signal(SIGXFSZ, m_OldHandler);
  }

 private:
  rlimit m_Old{};
  void (*m_OldHandler)(int) = nullptr;
};

// The temp files saves left in a folder.
std::vector<std::string> TempFiles(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    // rfind with position 0 tests for a prefix. The trailing dash leaves out a plain
    // "Settings.json.tmp". Names come in directory order, which is unspecified, so comparing the
    // result with a list is dependable only for one name at most.
    if (name.rfind("Settings.json.tmp-", 0) == 0) names.push_back(name);
  }
  return names;
}

TEST(SettingStoreTest, StaleTempFileFromACrashIsIgnored) {
  TempDir dir;
  SettingStore store(dir.Path());
  store.SetInt("a", 1);
  ASSERT_TRUE(store.Save());
  // A crash in the middle of a save leaves a half-written temp file behind.
  const fs::path temp = store.FilePath().string() + ".tmp-abc123";
  // Cut off inside a string, so a store that picked this file up by mistake would fail to load.
  WriteFile(temp, "{\"Format\": \"Bracken");
  SettingStore afterCrash(dir.Path());
  ASSERT_TRUE(afterCrash.Load());
  EXPECT_EQ(afterCrash.GetInt("a"), 1);  // the old file in full

  afterCrash.SetInt("a", 2);
  ASSERT_TRUE(afterCrash.Save());
  // The planted file is the only one left: the save removed its own temp file and did not touch
  // this one.
  EXPECT_EQ(TempFiles(dir.Path()), std::vector<std::string>{"Settings.json.tmp-abc123"});  // never reused
  SettingStore reread(dir.Path());
  ASSERT_TRUE(reread.Load());
  EXPECT_EQ(reread.GetInt("a"), 2);
}

// A link planted where a save writes a helper file must never be followed:
// the file it points to stays as it was.
TEST(SettingStoreTest, SavesNeverWriteThroughAPlantedLink) {
  const struct {
    const char* name;
    const char* link;
    // True when Settings.json itself must be unreadable, since only then does a save write the
    // ".corrupt" copy that the link stands in for.
    bool corrupt;
  } cases[] = {{"old temp name", "Settings.json.tmp", false}, {"corrupt copy", "Settings.json.corrupt", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    TempDir elsewhere;
    const fs::path victim = elsewhere.Path() / "victim.txt";
    WriteFile(victim, "precious");
    fs::create_symlink(victim, dir.Path() / c.link);
    if (c.corrupt) WriteFile(dir.Path() / "Settings.json", "not json");
    SettingStore store(dir.Path());
    // The result is not checked because it differs by case: true when there is no settings file,
    // false for the damaged one.
    store.Load();
    store.SetInt("a", 1);
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(ReadFile(victim), "precious");
    SettingStore reread(dir.Path());
    ASSERT_TRUE(reread.Load());
    EXPECT_EQ(reread.GetInt("a"), 1);
    EXPECT_TRUE(TempFiles(dir.Path()).empty());
  }
}

TEST(SettingStoreTest, FailedSaveLeavesTheOldFileWhole) {
  TempDir dir;
  SettingStore store(dir.Path());
  store.SetString("k", "old");
  ASSERT_TRUE(store.Save());
  const std::string before = ReadFile(store.FilePath());

  // A file-size limit makes the temp file's write fail half-way.
  store.SetString("k", std::string(4096, 'n'));
  LogCapture log;
  {
    // The inner scope lifts the cap again before the checks that follow.
    FileSizeLimit limit(16);
    EXPECT_FALSE(store.Save());
  }
  // A failed save also cleans up its partly written temp file.
  EXPECT_TRUE(TempFiles(dir.Path()).empty());
  EXPECT_TRUE(log.Contains({"Failed to save settings file", store.FilePath().string(), ".tmp"}));
  EXPECT_EQ(ReadFile(store.FilePath()), before);
  SettingStore reread(dir.Path());
  ASSERT_TRUE(reread.Load());
  EXPECT_EQ(reread.GetString("k"), "old");
}

TEST(SettingStoreTest, UnwritableFolderFailsWithItsPath) {
  TempDir dir;
  // A regular file in the middle of the path stops the folder from being created even for root,
  // for whom permission bits would not be enough.
  WriteFile(dir.Path() / "blocker", "a file where the folder should be");
  SettingStore store(dir.Path() / "blocker" / "persistent");
  store.SetInt("k", 1);
  LogCapture log;
  EXPECT_FALSE(store.Save());
  EXPECT_TRUE(log.Contains({"Failed to save settings file", (dir.Path() / "blocker").string()}));
  EXPECT_TRUE(store.Load());  // nothing there: empty, not an error
}

}  // namespace
}  // namespace framework
