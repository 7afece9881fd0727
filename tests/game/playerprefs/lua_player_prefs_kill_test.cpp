// A forked copy of the game saves records through the scripts' store in a
// loop and is SIGKILLed mid-write (its SQLite writes slowed down so kills
// land inside commits); reopened through the store, every record must be one
// complete body, never older than one seen before.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/framework/filesystem/slow_write_vfs.h"
#include "tests/game/playerprefs/prefs_fixture.h"

namespace Brackenly::test {
namespace {

constexpr int kRecordCount = 5;
constexpr int kRounds = 6;

// body(r, s): a header, then zero-laden bytes whose length and content follow
// from (r, s), up to several 4096-byte blocks. sequenceOf(r, data) is s for a
// complete body of record r and -1 for anything else.
constexpr const char* kBodies = R"(
  function body(r, s)
    local unit = string.pack("<i4i4", r, s) .. "\0"
    return r .. " " .. s .. "\n" .. string.rep(unit, 1 + (s * 7919 + r * 104729) % 3000)
  end
  function sequenceOf(r, data)
    if data == nil then return -1 end
    local owner, s = data:match("^(%d+) (%d+)\n")
    if tonumber(owner) ~= r then return -1 end
    s = tonumber(s)
    return data == body(r, s) and s or -1
  end
  function saveRound(s)
    for r = 1, RECORDS do prefs:SaveData("record-" .. r, body(r, s)) end
  end
)";

class LuaPlayerPrefsKillTest : public ScriptServicesTest {
 protected:
  // Closes every container, as a process that is about to fork must: the
  // child opens the file itself.
  void CloseContainers() { GameEntry::FileSystem()->Shutdown(); }

  // Child body: saves every record round after round until killed; tells
  // the parent through `ready` once the first round is on disk.
  [[noreturn]] void SaveForever(int ready, int firstSequence) {
    try {
      framework::test::InstallSlowWriteVfs(300);
      Run("prefs:Initialize(RECORDS, RECORDS * 10) saveRound(" + std::to_string(firstSequence) + ")");
      const char byte = 1;
      if (write(ready, &byte, 1) != 1) _exit(4);
      Run("local s = " + std::to_string(firstSequence) + " while true do s = s + 1 saveRound(s) end");
    } catch (const std::exception&) {
      _exit(3);  // the parent sees a normal exit and fails
    }
    _exit(5);
  }
};

TEST_F(LuaPlayerPrefsKillTest, EveryRecordIsOldOrNewAfterAKillDuringSaves) {
  BootServices(R"({ "type": "FileSystemComponent" })");
  Run(kBodies);
  Run("RECORDS = " + std::to_string(kRecordCount) + " prefs:Initialize(RECORDS, RECORDS * 10) saveRound(0)");
  CloseContainers();

  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::vector<std::int64_t> lastSeen(kRecordCount + 1, 0);
  int advances = 0;
  for (int round = 1; round <= kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipeFds[0]);
      SaveForever(pipeFds[1], round * 1000000);
    }
    close(pipeFds[1]);
    char byte = 0;
    const ssize_t got = read(pipeFds[0], &byte, 1);
    close(pipeFds[0]);
    std::this_thread::sleep_for(std::chrono::milliseconds(5 + random() % 60));
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_EQ(got, 1) << "the writer died before its first round";
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "writer ended early, status " << status;

    Run("prefs:Initialize(RECORDS, RECORDS * 10)");  // rolls an unfinished write back
    for (int record = 1; record <= kRecordCount; ++record) {
      Run("seen = sequenceOf(" + std::to_string(record) + ", prefs:LoadData('record-" + std::to_string(record) + "'))");
      const std::int64_t sequence = Global<std::int64_t>("seen").value_or(-1);
      ASSERT_GE(sequence, 0) << "record-" << record << " is torn or missing";
      ASSERT_GE(sequence, lastSeen[record]) << "record-" << record << " went back to an older body";
      if (sequence > lastSeen[record]) ++advances;
      lastSeen[record] = sequence;
    }
    CloseContainers();
  }
  EXPECT_GT(advances, 0) << "the writer really saved between the kills";
}

}  // namespace
}  // namespace Brackenly::test
