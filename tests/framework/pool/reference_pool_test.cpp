/*
 * Checks the static ReferencePool by comparing its per-type counters after each step. Objects go
 * from Acquire to a caller and back through Release, which calls Clear before they are reused. The
 * pool is shared by all tests in the process, so the fixture resets it before and after each one.
 * Comparing all six counters at once also shows changes a step should not have made.
 */
#include "framework/pool/reference_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "framework/core/exception.h"

namespace framework {
namespace {

struct Record : IReference {
  int value = 0;
  // Static, so it counts across all Records, and atomic because the concurrency test runs Clear on
  // several threads. SetUp sets it back to 0.
  static inline std::atomic<int> clears{0};
  void Clear() override {
    value = 0;
    ++clears;
  }
};

struct Other : IReference {
  void Clear() override {}
};

struct ThrowingClear : IReference {
  void Clear() override { throw std::runtime_error("clear failed"); }
};

class ReferencePoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ReferencePool::ResetForTests();
    Record::clears = 0;
  }
  void TearDown() override { ReferencePool::ResetForTests(); }
};

// The first two values are current levels and the other four are running totals. Totals do not
// fall when objects leave the pool.
void ExpectCounts(const ReferencePoolInfo& info, int unused, int using_, int acquired, int released, int added,
                  int removed) {
  EXPECT_EQ(info.UnusedReferenceCount, unused);
  EXPECT_EQ(info.UsingReferenceCount, using_);
  EXPECT_EQ(info.AcquireReferenceCount, acquired);
  EXPECT_EQ(info.ReleaseReferenceCount, released);
  EXPECT_EQ(info.AddReferenceCount, added);
  EXPECT_EQ(info.RemoveReferenceCount, removed);
}

TEST_F(ReferencePoolTest, ReleasedObjectIsClearedAndReused) {
  Record* first = ReferencePool::Acquire<Record>();
  first->value = 42;
  // Acquiring from an empty pool creates the object, but the added total stays 0 because it counts
  // only explicit Add calls.
  ExpectCounts(ReferencePool::GetInfo<Record>(), 0, 1, 1, 0, 0, 0);

  ReferencePool::Release(first);
  EXPECT_EQ(Record::clears, 1);
  ExpectCounts(ReferencePool::GetInfo<Record>(), 1, 0, 1, 1, 0, 0);

  Record* second = ReferencePool::Acquire<Record>();
  EXPECT_EQ(second, first);  // same object, no new allocation
  EXPECT_EQ(second->value, 0);
  Record* third = ReferencePool::Acquire<Record>();
  EXPECT_NE(third, second);
  // Three acquires and one release leave two in use. The third acquire found nothing unused and
  // had to create an object.
  ExpectCounts(ReferencePool::GetInfo<Record>(), 0, 2, 3, 1, 0, 0);
  ReferencePool::Release(second);
  ReferencePool::Release(third);
}

TEST_F(ReferencePoolTest, TypesAreCountedApart) {
  Record* record = ReferencePool::Acquire<Record>();
  Other* other = ReferencePool::Acquire<Other>();
  ReferencePool::Release(other);
  ExpectCounts(ReferencePool::GetInfo<Record>(), 0, 1, 1, 0, 0, 0);
  ExpectCounts(ReferencePool::GetInfo<Other>(), 1, 0, 1, 1, 0, 0);
  EXPECT_EQ(ReferencePool::Count(), 2);
  auto infos = ReferencePool::GetAllInfos();
  ASSERT_EQ(infos.size(), 2U);
  // Other comes first although Record was acquired first, so the list does not follow the order of
  // first use.
  EXPECT_EQ(infos[0].TypeName, "framework::(anonymous namespace)::Other");
  ReferencePool::Release(record);
}

TEST_F(ReferencePoolTest, BadReleasesThrowClearMessages) {
  Record* record = ReferencePool::Acquire<Record>();
  ReferencePool::Release(record);
  try {
    ReferencePool::Release(record);
    FAIL() << "double release accepted";
  } catch (const FrameworkException& e) {
    EXPECT_STREQ(
        e.what(),
        "Reference 'framework::(anonymous namespace)::Record' has already been released to the reference pool.");
  }
  // The refused second release left the pool consistent.
  ExpectCounts(ReferencePool::GetInfo<Record>(), 1, 0, 1, 1, 0, 0);

  Record onStack;
  try {
    // The pool must refuse this before taking ownership, since a stack object can be neither kept
    // for reuse nor deleted.
    ReferencePool::Release(&onStack);
    FAIL() << "foreign object accepted";
  } catch (const FrameworkException& e) {
    EXPECT_STREQ(e.what(),
                 "Reference 'framework::(anonymous namespace)::Record' was not acquired from the reference pool.");
  }
  EXPECT_THROW(ReferencePool::Release(nullptr), FrameworkException);
  ExpectCounts(ReferencePool::GetInfo<Record>(), 1, 0, 1, 1, 0, 0);
}

TEST_F(ReferencePoolTest, AddRemoveAndClearAll) {
  ReferencePool::Add<Record>(5);
  ExpectCounts(ReferencePool::GetInfo<Record>(), 5, 0, 0, 0, 5, 0);
  ReferencePool::Remove<Record>(2);
  ExpectCounts(ReferencePool::GetInfo<Record>(), 3, 0, 0, 0, 5, 2);
  // Three are left, so asking for 10 removes 3 and the removed total becomes 2 + 3 = 5.
  ReferencePool::Remove<Record>(10);  // only what is there
  ExpectCounts(ReferencePool::GetInfo<Record>(), 0, 0, 0, 0, 5, 5);

  ReferencePool::Add<Record>(2);
  ReferencePool::Add<Other>(1);
  Record* inUse = ReferencePool::Acquire<Record>();
  ReferencePool::ClearAll();
  // Added is 5 + 2 = 7. One of the two new Records is in use, so ClearAll removes only the other:
  // 5 + 1 = 6.
  ExpectCounts(ReferencePool::GetInfo<Record>(), 0, 1, 1, 0, 7, 6);
  ExpectCounts(ReferencePool::GetInfo<Other>(), 0, 0, 0, 0, 1, 1);
  ReferencePool::Release(inUse);  // objects in use survive ClearAll
  ExpectCounts(ReferencePool::GetInfo<Record>(), 1, 0, 1, 1, 7, 6);
  EXPECT_THROW(ReferencePool::Add<Record>(-1), FrameworkException);
}

TEST_F(ReferencePoolTest, ReleaseAfterResetIsRefusedWithoutLeaking) {
  Record* record = ReferencePool::Acquire<Record>();
  ReferencePool::ResetForTests();
  // The release throws but still disposes of the object, so `record` dangles from here on.
  EXPECT_THROW(ReferencePool::Release(record), FrameworkException);  // deleted: LeakSanitizer would tell
  // The refused release must not be counted against the freshly reset pool, so every counter stays
  // 0.
  ExpectCounts(ReferencePool::GetInfo<Record>(), 0, 0, 0, 0, 0, 0);
}

TEST_F(ReferencePoolTest, ThrowingClearDropsTheObject) {
  ThrowingClear* broken = ReferencePool::Acquire<ThrowingClear>();
  EXPECT_THROW(ReferencePool::Release(broken), std::runtime_error);
  // After the failed Clear the object is neither in use nor unused, and the release is not
  // counted. `broken` must not be touched again.
  ExpectCounts(ReferencePool::GetInfo<ThrowingClear>(), 0, 0, 1, 0, 0, 0);
}

TEST_F(ReferencePoolTest, ConcurrentAcquireAndReleaseKeepCountsExact) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 2000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // kRounds needs no capture because it is a constexpr constant whose value alone is used.
    threads.emplace_back([] {
      for (int i = 0; i < kRounds; ++i) {
        Record* record = ReferencePool::Acquire<Record>();
        record->value = i;
        ReferencePool::Release(record);
      }
    });
  }
  // All threads must have finished before the counters are read, or the totals would still be
  // moving.
  for (auto& thread : threads) thread.join();
  ReferencePoolInfo info = ReferencePool::GetInfo<Record>();
  EXPECT_EQ(info.AcquireReferenceCount, kThreads * kRounds);
  EXPECT_EQ(info.ReleaseReferenceCount, kThreads * kRounds);
  EXPECT_EQ(info.UsingReferenceCount, 0);
  // Each thread holds at most one Record at a time, so no more than four ever need to exist. The
  // totals are 4 * 2000 = 8000.
  EXPECT_LE(info.UnusedReferenceCount, kThreads);
  EXPECT_EQ(Record::clears, kThreads * kRounds);
}

}  // namespace
}  // namespace framework
