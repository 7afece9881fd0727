// A writer process is SIGKILLed at random moments; afterwards every record
// must read as one complete body it wrote, never older than one seen before.
// The writer's SQLite writes are slowed down, so most kills land between the
// page writes of one commit, where a non-atomic write would be torn.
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

#include "framework/filesystem/file_system_manager.h"
#include "tests/framework/filesystem/slow_write_vfs.h"
#include "tests/framework/support/test_support.h"

namespace framework {
namespace {

constexpr int kRecordCount = 6;
constexpr int kRounds = 12;

std::uint64_t Fnv1a(std::string_view bytes) {
  std::uint64_t hash = 1469598103934665603ULL;
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ULL;
  }
  return hash;
}

std::string RecordName(int record) { return "record-" + std::to_string(record); }

// "<record> <sequence>\n" + pseudo-random payload + 16 hex digits of checksum.
// Sizes vary from a few bytes to several blocks, so a write spans many pages.
std::string MakeBody(int record, std::uint64_t sequence) {
  std::mt19937_64 random(sequence * 131 + static_cast<std::uint64_t>(record));
  std::string body = std::to_string(record) + " " + std::to_string(sequence) + "\n";
  const std::size_t payload = 16 + random() % 40000;
  for (std::size_t i = 0; i < payload; ++i) body.push_back(static_cast<char>(random()));
  char checksum[17];
  std::snprintf(checksum, sizeof checksum, "%016llx", static_cast<unsigned long long>(Fnv1a(body)));
  return body + checksum;
}

// The sequence of a complete body of `record`, or -1 for a torn or foreign one.
std::int64_t SequenceOf(int record, const std::string& body) {
  if (body.size() < 16) return -1;
  const std::string content = body.substr(0, body.size() - 16);
  char checksum[17];
  std::snprintf(checksum, sizeof checksum, "%016llx", static_cast<unsigned long long>(Fnv1a(content)));
  if (body.compare(body.size() - 16, 16, checksum) != 0) return -1;
  unsigned long long seq = 0;
  int owner = -1;
  if (std::sscanf(content.c_str(), "%d %llu", &owner, &seq) != 2 || owner != record) return -1;
  return static_cast<std::int64_t>(seq);
}

// Child body: rewrites every record in a loop until killed. Never returns.
[[noreturn]] void WriteForever(const std::string& path, std::uint64_t firstSequence) {
  try {
    test::InstallSlowWriteVfs(300);
    FileSystemManager manager;
    FileSystem* fs = manager.LoadFileSystem(path, FileSystemAccess::ReadWrite);
    for (std::uint64_t sequence = firstSequence;; ++sequence) {
      for (int record = 0; record < kRecordCount; ++record) fs->WriteFile(RecordName(record), MakeBody(record, sequence));
    }
  } catch (...) {
    _exit(3);  // the parent sees a normal exit and fails
  }
}

TEST(FileSystemKillTest, RecordsSurviveAWriterKilledMidWrite) {
  test::TempDir dir;
  const std::string path = (dir.Path() / "kill.dat").string();
  {
    FileSystemManager manager;
    FileSystem* fs = manager.CreateFileSystem(path, FileSystemAccess::ReadWrite, kRecordCount, kRecordCount * 10);
    for (int record = 0; record < kRecordCount; ++record) fs->WriteFile(RecordName(record), MakeBody(record, 0));
  }
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::vector<std::int64_t> lastSeen(kRecordCount, 0);
  int advances = 0;

  for (int round = 1; round <= kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) WriteForever(path, static_cast<std::uint64_t>(round) * 1000000);
    std::this_thread::sleep_for(std::chrono::milliseconds(10 + random() % 90));
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "writer exited early with status " << WEXITSTATUS(status);

    FileSystemManager manager;
    FileSystem* fs = manager.LoadFileSystem(path, FileSystemAccess::ReadWrite);
    ASSERT_EQ(fs->FileCount(), kRecordCount);
    for (int record = 0; record < kRecordCount; ++record) {
      const std::optional<std::string> body = fs->ReadFile(RecordName(record));
      ASSERT_TRUE(body.has_value()) << RecordName(record);
      const std::int64_t sequence = SequenceOf(record, *body);
      ASSERT_GE(sequence, 0) << RecordName(record) << " is torn";
      ASSERT_GE(sequence, lastSeen[record]) << RecordName(record) << " went back to an older body";
      if (sequence > lastSeen[record]) ++advances;
      lastSeen[record] = sequence;
      EXPECT_EQ(fs->GetFileInfo(RecordName(record))->Length, static_cast<int>(body->size()));
    }
  }
  // The writer really ran between the kills.
  EXPECT_GT(advances, 0);
}

}  // namespace
}  // namespace framework
