// Event records built from their plain argument structs: Create fills every
// field, and a record the pool hands out again carries nothing of its last use.
#include <gtest/gtest.h>

#include <any>
#include <string>

#include "framework/datatable/data_table_events.h"
#include "framework/download/download_events.h"
#include "framework/localization/localization_events.h"
#include "framework/pool/reference_pool.h"
#include "framework/resource/resource_update_events.h"

namespace framework {
namespace {

// Resetting the pool on both sides of a test keeps records from one test out of the next. Recycle
// relies on this when it expects the pool to return the very record it has just released.
class EventRecordsTest : public ::testing::Test {
 protected:
  void SetUp() override { ReferencePool::ResetForTests(); }
  void TearDown() override { ReferencePool::ResetForTests(); }

  // Creates a filled record, checks it, gives it back and acquires the
  // (same, recycled) record again for the emptiness checks.
  template <class E, class Make, class Filled>
  E* Recycle(Make make, Filled checkFilled) {
    E* first = make();
    // The field checks must run before Release, which hands the record back to the pool;
    // afterwards only the address of first is used, for the comparison.
    checkFilled(*first);
    ReferencePool::Release(first);
    E* again = ReferencePool::Acquire<E>();
    EXPECT_EQ(again, first) << "the pool reuses the released record";
    // The caller owns the returned record and must release it once its emptiness checks are done.
    // Those checks mean something only because the record is a reused one: a newly built record
    // would be empty anyway.
    return again;
  }
};

TEST_F(EventRecordsTest, DataTableRecords) {
  // UserData is a std::any, and any_cast needs the exact stored type. The explicit std::string
  // matters: a bare literal would be stored as const char* and the cast would throw.
  auto* s = Recycle<LoadDataTableSuccessEventArgs>(
      [] { return LoadDataTableSuccessEventArgs::Create("DRRole", 0.25F, std::string("ours")); },
      [](const LoadDataTableSuccessEventArgs& e) {
        EXPECT_EQ(e.DataTableAssetName, "DRRole");
        // 0.25 and 1.5 have exact binary forms, so these durations can be compared without a
        // tolerance.
        EXPECT_EQ(e.Duration, 0.25F);
        EXPECT_EQ(std::any_cast<std::string>(e.UserData), "ours");
      });
  EXPECT_TRUE(s->DataTableAssetName.empty());
  EXPECT_EQ(s->Duration, 0.0F);
  EXPECT_FALSE(s->UserData.has_value());
  ReferencePool::Release(s);

  auto* f = Recycle<LoadDataTableFailureEventArgs>(
      [] { return LoadDataTableFailureEventArgs::Create("DRRole", "row 3: bad cell", 7); },
      [](const LoadDataTableFailureEventArgs& e) {
        EXPECT_EQ(e.DataTableAssetName, "DRRole");
        EXPECT_EQ(e.ErrorMessage, "row 3: bad cell");
        EXPECT_EQ(std::any_cast<int>(e.UserData), 7);
      });
  EXPECT_TRUE(f->DataTableAssetName.empty() && f->ErrorMessage.empty());
  EXPECT_FALSE(f->UserData.has_value());
  ReferencePool::Release(f);
}

TEST_F(EventRecordsTest, DictionaryRecords) {
  auto* s = Recycle<LoadDictionarySuccessEventArgs>(
      [] { return LoadDictionarySuccessEventArgs::Create("Default", 1.5F, 3); },
      [](const LoadDictionarySuccessEventArgs& e) {
        EXPECT_EQ(e.DictionaryAssetName, "Default");
        EXPECT_EQ(e.Duration, 1.5F);
        EXPECT_EQ(std::any_cast<int>(e.UserData), 3);
      });
  EXPECT_TRUE(s->DictionaryAssetName.empty());
  EXPECT_EQ(s->Duration, 0.0F);
  EXPECT_FALSE(s->UserData.has_value());
  ReferencePool::Release(s);

  // The empty braces pass no user data, so this case checks only the name and the message.
  auto* f = Recycle<LoadDictionaryFailureEventArgs>(
      [] { return LoadDictionaryFailureEventArgs::Create("Default", "no such asset", {}); },
      [](const LoadDictionaryFailureEventArgs& e) {
        EXPECT_EQ(e.DictionaryAssetName, "Default");
        EXPECT_EQ(e.ErrorMessage, "no such asset");
      });
  EXPECT_TRUE(f->DictionaryAssetName.empty() && f->ErrorMessage.empty());
  ReferencePool::Release(f);
}

TEST_F(EventRecordsTest, FailureRecordsWithFieldsOfTheirOwn) {
  // The lambda below captures this struct by reference, which holds because Recycle calls it
  // before returning.
  DownloadEventFields download{4, "/tmp/a.zip", "http://127.0.0.1/a.zip", 512, std::string("tag")};
  auto* d = Recycle<DownloadFailureEventArgs>(
      [&] { return DownloadFailureEventArgs::Create(download, "connection reset"); },
      [](const DownloadFailureEventArgs& e) {
        EXPECT_EQ(e.SerialId, 4);
        EXPECT_EQ(e.DownloadPath, "/tmp/a.zip");
        EXPECT_EQ(e.CurrentLength, 512);
        EXPECT_EQ(e.ErrorMessage, "connection reset");
        EXPECT_EQ(std::any_cast<std::string>(e.UserData), "tag");
      });
  EXPECT_EQ(d->SerialId, 0);
  EXPECT_TRUE(d->DownloadPath.empty() && d->DownloadUri.empty() && d->ErrorMessage.empty());
  EXPECT_EQ(d->CurrentLength, 0);
  EXPECT_FALSE(d->UserData.has_value());
  ReferencePool::Release(d);

  // Current length 10 and zip length 99 differ, as do retry counts 2 and 3 below, so swapped
  // fields would fail the checks.
  ResourceUpdateFields resource{"pack", "/tmp/pack.zip", "http://127.0.0.1/pack.zip", 10, 99};
  auto* r = Recycle<ResourceUpdateFailureEventArgs>(
      [&] { return ResourceUpdateFailureEventArgs::Create(resource, 2, 3, "hash mismatch"); },
      [](const ResourceUpdateFailureEventArgs& e) {
        EXPECT_EQ(e.Name, "pack");
        EXPECT_EQ(e.ZipLength, 99);
        EXPECT_EQ(e.RetryCount, 2);
        EXPECT_EQ(e.TotalRetryCount, 3);
        EXPECT_EQ(e.ErrorMessage, "hash mismatch");
      });
  EXPECT_TRUE(r->Name.empty() && r->DownloadPath.empty() && r->ErrorMessage.empty());
  // The filled record added up to 10 + 99 + 2 + 3 = 114; as none of these values is negative, a
  // single one left over would make the sum non-zero.
  EXPECT_EQ(r->CurrentLength + r->ZipLength + r->RetryCount + r->TotalRetryCount, 0);
  ReferencePool::Release(r);
}

}  // namespace
}  // namespace framework
