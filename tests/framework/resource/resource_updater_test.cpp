// The resource updater against a real HTTP server on 127.0.0.1: version
// lists and packs are downloaded, verified and swapped in; damaged, cut and
// unsigned downloads are refused; every state a kill can leave is usable.
#include "framework/resource/resource_updater.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "framework/download/download_manager.h"
#include "framework/event/event_pool.h"
#include "framework/resource/digest.h"
#include "framework/resource/pack_file.h"
#include "framework/resource/resource_manager.h"
#include "framework/resource/resource_update_events.h"
#include "tests/framework/support/test_support.h"
#include "tests/framework/webrequest/test_http_server.h"

namespace framework {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::WriteFile;

// One generated version: the parsed list, its exact text and the zipped text. UpdateList takes the
// announced lengths and checksums from the last two.
struct Made {
  VersionList list;
  std::string text;
  std::string zipped;
};

// Writes packs (name -> group, assets) and their list into `folder` as
// brk-pack lays them out.
Made MakeVersion(const fs::path& folder, int resourceVersion,
                 const std::map<std::string, std::pair<std::string, std::map<std::string, std::string>>>& packs,
                 const std::string& privateKeyPem = {}, const std::string& gameVersion = "1.4.2") {
  // Each pack is stored plain and zipped, with lengths and checksums of both in the list. Pack
  // names contain the checksum of their content, so a pack with the same assets in two versions
  // has the same file name, which is how "ui" stays unchanged between versions 1 and 2.
  Made made;
  made.list.GameVersion = gameVersion;
  made.list.InternalGameVersion = 10;
  made.list.InternalResourceVersion = resourceVersion;
  for (const auto& [name, rule] : packs) {
    const std::string bytes = WritePack(rule.second);
    const std::string zipped = DeflateBytes(bytes);
    VersionListResource r{name,
                          rule.first,
                          static_cast<std::int64_t>(bytes.size()),
                          static_cast<std::int64_t>(zipped.size()),
                          Crc32(bytes),
                          Crc32(zipped),
                          Sha256Hex(bytes)};
    WriteFile(folder / r.FileName(), bytes);
    WriteFile(folder / (r.FileName() + ".z"), zipped);
    made.list.Resources.push_back(r);
  }
  made.text = WriteVersionList(made.list, privateKeyPem);
  made.zipped = DeflateBytes(made.text);
  WriteFile(folder / "version.list", made.text);
  WriteFile(folder / "version.list.z", made.zipped);
  // Replaces the hand-built list by what a reader gets from the text. No key is passed, so a
  // signed list is parsed here without its signature being required.
  made.list = ParseVersionList(made.text, "made");
  return made;
}

// Runs a real updater between three folders: `shipped` with version 1 as delivered with the build,
// `served` behind the local HTTP server, and `persistent` where downloads go. The server can
// damage or cut its first answers for a file, and the update events are collected as text in
// m_Log. A test serves a version, fetches its list with UpdateList, then its packs with UpdateAll;
// the list has to come first, since it says which packs are missing.
class ResourceUpdaterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Shipped = m_Dir.Path() / "shipped";
    m_Served = m_Dir.Path() / "served";
    m_Persistent = m_Dir.Path() / "persistent" / "Resources";
    MakeVersion(m_Shipped, 1,
                {{"base", {"Base", {{"Lua/a.lua", "old a"}}}}, {"ui", {"", {{"UI/form.template", "old form"}}}}});
    // The part after /res/ is the file name below m_Served, and NewUpdater sets the same prefix.
    // The folder is read at each request, so a test can serve another version while the server
    // runs.
    m_Server.Routes().Get(R"(/res/(.+))", [this](const httplib::Request& q, httplib::Response& r) {
      const std::string name = q.matches[1];
      std::string bytes = ReadFile(m_Served / name);
      // Counts from 1, so a value of 1 in m_CorruptTimes or m_CutTimes spoils the first answer and
      // leaves the second whole.
      const int served = ++m_Requests[name];
      // Flips one bit of the middle byte. The length stays right, so the damage has to be found by
      // checking the content.
      if (served <= m_CorruptTimes[name] && !bytes.empty()) bytes[bytes.size() / 2] ^= 0x40;
      if (served <= m_CutTimes[name]) {
        // Half the file, then the connection drops.
        r.set_content_provider(bytes.size(), "application/octet-stream",
                               [bytes](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                 // The full size was announced, so the client can tell that the
                                 // body is short. For 100 bytes, the first call writes 50 and the
                                 // next one, at offset 50, returns false and ends the transfer.
                                 // `bytes` is captured by value because this runs after the
                                 // handler has returned.
                                 if (offset >= bytes.size() / 2) return false;
                                 sink.write(bytes.data() + offset, bytes.size() / 2 - offset);
                                 return true;
                               });
        return;
      }
      // A cut answer has returned above, so this records whole answers only, with an empty string
      // where no range was asked for.
      m_Ranges[name].push_back(q.has_header("Range") ? q.get_header_value("Range") : "");
      // The whole file is set even for a range request; httplib picks the requested part out of
      // it.
      r.set_content(bytes, "application/octet-stream");
    });
    m_Server.Start();
    m_Downloads.SetEventPool(&m_Events);
    m_Downloads.AddDownloadAgents(2);
    for (int id : {ResourceUpdateStartEventArgs::EventId, ResourceUpdateSuccessEventArgs::EventId,
                   ResourceUpdateFailureEventArgs::EventId}) {
      m_Events.Subscribe(id, [this, id](const void*, const GameEventArgs& e) {
        // The events share these fields, so one handler serves all three ids. The cast on a
        // reference throws std::bad_cast if an event does not carry them.
        const auto& f = dynamic_cast<const ResourceUpdateFields&>(e);
        std::string line = (id == ResourceUpdateStartEventArgs::EventId     ? "start "
                            : id == ResourceUpdateSuccessEventArgs::EventId ? "success "
                                                                            : "failure ") +
                           f.Name;
        if (id == ResourceUpdateFailureEventArgs::EventId) {
          const auto& failure = static_cast<const ResourceUpdateFailureEventArgs&>(e);
          // Gives lines such as "failure base 1/3": the first failure out of three allowed.
          line += " " + std::to_string(failure.RetryCount) + "/" + std::to_string(failure.TotalRetryCount);
        }
        m_Log.push_back(line);
      });
    }
  }

  // Builds an updater as the game would at start, for version 1.4.2 with internal version 10,
  // which matches the lists of MakeVersion. What an earlier run left in m_Persistent is taken into
  // account by the time this returns: tests read "new a" right after it, without any Update.
  // Without a public key, unsigned lists are accepted.
  std::unique_ptr<ResourceUpdater> NewUpdater(ResourceManager& resources,
                                              std::optional<std::string> publicKey = std::nullopt) {
    auto updater = std::make_unique<ResourceUpdater>(resources, m_Persistent);
    updater->SetDownloadManager(&m_Downloads);
    updater->SetEventPool(&m_Events);
    updater->SetPublicKey(std::move(publicKey));
    updater->SetBuild("1.4.2", 10);
    updater->SetUpdatePrefixUri(m_Server.Url("/res"));
    return updater;
  }

  // Plays the main loop until `done` holds or 20 seconds have passed. ASSERT_TRUE only leaves this
  // function, so after a timeout the caller goes on; that is why UpdateList and UpdateAll end with
  // value_or.
  void Pump(ResourceUpdater& updater, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      // Downloads go first and the updater last. Events raised in the updater's step are delivered
      // in the next round, hence the extra m_Events.Update in UpdateAll after the loop has
      // stopped.
      m_Downloads.Update(0.01F, 0.01F);
      m_Events.Update(0.01F, 0.01F);
      updater.Update();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(done()) << "timed out";
  }

  // UpdateVersionList with the announced values of `made`; the outcome text.
  std::string UpdateList(ResourceUpdater& updater, const Made& made) {
    std::optional<std::string> outcome;
    // The checksums are passed as signed numbers with the same bits: 0xcbf43926, for example,
    // becomes -873187034. The updater has to compare bits and not treat a negative value as an
    // error.
    updater.UpdateVersionList(static_cast<std::int32_t>(made.text.size()), static_cast<std::int32_t>(Crc32(made.text)),
                              static_cast<std::int32_t>(made.zipped.size()),
                              static_cast<std::int32_t>(Crc32(made.zipped)),
                              {[&](const std::string&, const std::string&) { outcome = "ok"; },
                               [&](const std::string&, const std::string& message) { outcome = message; }});
    Pump(updater, [&] { return outcome.has_value(); });
    return outcome.value_or("none");
  }
  // UpdateResources of every group; the callback's result.
  bool UpdateAll(ResourceUpdater& updater) {
    std::optional<bool> result;
    updater.UpdateResources(std::nullopt, [&](const std::string&, bool ok) { result = ok; });
    Pump(updater, [&] { return result.has_value(); });
    m_Events.Update(0.01F, 0.01F);  // the last events
    return result.value_or(false);
  }

  // Version 2 changes only the pack "base"; "ui" has the same content as in version 1 and so the
  // same file name. Calling it again overwrites the served list, which lets a test serve
  // differently signed ones in turn.
  Made ServeVersion2(const std::string& privateKeyPem = {}) {
    return MakeVersion(m_Served, 2,
                       {{"base", {"Base", {{"Lua/a.lua", "new a"}}}}, {"ui", {"", {{"UI/form.template", "old form"}}}}},
                       privateKeyPem);
  }

  test::TempDir m_Dir;
  fs::path m_Shipped, m_Served, m_Persistent;
  test::TestHttpServer m_Server;
  EventPool m_Events;
  DownloadManager m_Downloads;
  std::map<std::string, std::atomic<int>> m_Requests;
  std::map<std::string, int> m_CorruptTimes, m_CutTimes;
  std::map<std::string, std::vector<std::string>> m_Ranges;
  std::vector<std::string> m_Log;
};

TEST_F(ResourceUpdaterTest, DownloadsVerifiesAndSwapsInTheNewVersion) {
  ResourceManager resources(m_Shipped);
  auto updater = NewUpdater(resources);
  // The current version is 1 from the shipped list, so 1 is up to date and 2 is not.
  EXPECT_EQ(updater->CheckVersionList(1), CheckVersionListResult::Updated);
  EXPECT_EQ(updater->CheckVersionList(2), CheckVersionListResult::NeedUpdate);
  const Made v2 = ServeVersion2();
  EXPECT_EQ(UpdateList(*updater, v2), "ok");
  EXPECT_EQ(resources.ReadAllBytes("Lua/a.lua"), "old a") << "the pending list is not used yet";

  std::optional<int> count;
  std::int64_t zipLength = 0;
  updater->CheckResources([&](int, int, int updateCount, std::int64_t, std::int64_t zip) {
    count = updateCount;
    zipLength = zip;
  });
  Pump(*updater, [&] { return count.has_value(); });
  EXPECT_EQ(*count, 1) << "the unchanged pack ships with the build";
  // The size to download is that of the zipped pack, not of the pack as stored on disk.
  EXPECT_EQ(zipLength, v2.list.Find("base")->ZipLength);

  EXPECT_TRUE(UpdateAll(*updater));
  EXPECT_EQ((std::vector<std::string>{"start base", "success base"}), m_Log);
  EXPECT_EQ(resources.ReadAllBytes("Lua/a.lua"), "new a");
  EXPECT_EQ(resources.ReadAllBytes("UI/form.template"), "old form");
  // The list is stored with exactly the bytes that were served, which keeps a signature in it
  // valid.
  EXPECT_EQ(ReadFile(m_Persistent / "version.list"), v2.text);
  EXPECT_FALSE(fs::exists(m_Persistent / ResourceUpdater::kPendingListName));
  EXPECT_EQ(updater->CheckVersionList(2), CheckVersionListResult::Updated);

  // A restart finds the downloaded set.
  ResourceManager again(m_Shipped);
  auto restarted = NewUpdater(again);
  EXPECT_EQ(again.ReadAllBytes("Lua/a.lua"), "new a");
}

TEST_F(ResourceUpdaterTest, ACorruptedPackIsRejectedRetriedAndNeverUsed) {
  ResourceManager resources(m_Shipped);
  auto updater = NewUpdater(resources);
  const Made v2 = ServeVersion2();
  ASSERT_EQ(UpdateList(*updater, v2), "ok");
  const std::string file = v2.list.Find("base")->FileName() + ".z";
  // The zipped file is what travels, so the fault is keyed to the name with ".z".
  m_CorruptTimes[file] = 1;
  EXPECT_TRUE(UpdateAll(*updater));
  // The damaged download costs one attempt and the pack is started again from the beginning; "ui"
  // does not appear, because it is not downloaded.
  EXPECT_EQ((std::vector<std::string>{"start base", "failure base 1/3", "start base", "success base"}), m_Log);
  EXPECT_EQ(resources.ReadAllBytes("Lua/a.lua"), "new a");
}

TEST_F(ResourceUpdaterTest, AnUpdateThatFailsForGoodKeepsTheOldResources) {
  ResourceManager resources(m_Shipped);
  auto updater = NewUpdater(resources);
  const Made v2 = ServeVersion2();
  ASSERT_EQ(UpdateList(*updater, v2), "ok");
  // More bad answers than there are attempts, so the pack can not succeed.
  m_CorruptTimes[v2.list.Find("base")->FileName() + ".z"] = 100;
  EXPECT_FALSE(UpdateAll(*updater));
  EXPECT_EQ(m_Log.back(), "failure base 3/3");
  EXPECT_EQ(resources.ReadAllBytes("Lua/a.lua"), "old a");
  // Neither the pack nor the new list may be left under its final name, since a restart would take
  // them for a finished update.
  EXPECT_FALSE(fs::exists(m_Persistent / v2.list.Find("base")->FileName()));
  EXPECT_FALSE(fs::exists(m_Persistent / "version.list"));
  ResourceManager again(m_Shipped);
  auto restarted = NewUpdater(again);
  EXPECT_EQ(again.ReadAllBytes("Lua/a.lua"), "old a");
}

TEST_F(ResourceUpdaterTest, AnInterruptedDownloadIsResumedWithARange) {
  ResourceManager resources(m_Shipped);
  auto updater = NewUpdater(resources);
  const Made v2 = ServeVersion2();
  ASSERT_EQ(UpdateList(*updater, v2), "ok");
  const std::string file = v2.list.Find("base")->FileName() + ".z";
  m_CutTimes[file] = 1;
  EXPECT_TRUE(UpdateAll(*updater));
  // The cut answer was not recorded, so the one entry is the second request. Its range shows that
  // the half already received was kept and only the rest was asked for.
  ASSERT_EQ(m_Ranges[file].size(), 1U);
  EXPECT_EQ(m_Ranges[file][0].rfind("bytes=", 0), 0U) << "resumed from the partial file";
  EXPECT_EQ(resources.ReadAllBytes("Lua/a.lua"), "new a");
}

TEST_F(ResourceUpdaterTest, ASigningBuildRefusesUnsignedAndTamperedLists) {
  auto [pem, publicHex] = GenerateSigningKey();
  const std::string key = ParsePublicKeyHex(publicHex, "test");
  ResourceManager resources(m_Shipped);
  auto updater = NewUpdater(resources, key);
  // The announced lengths and checksums come from the list being served, so they match and the
  // signature is the only thing left to refuse it.
  EXPECT_NE(UpdateList(*updater, ServeVersion2()).find("not signed"), std::string::npos);
  auto [otherPem, otherHex] = GenerateSigningKey();
  EXPECT_NE(UpdateList(*updater, ServeVersion2(otherPem)).find("signature does not verify"), std::string::npos);
  // The two refused lists have left nothing pending; the same updater then accepts one signed with
  // the right key.
  EXPECT_EQ(updater->PendingVersionList(), nullptr);
  EXPECT_EQ(UpdateList(*updater, ServeVersion2(pem)), "ok");
  EXPECT_NE(updater->PendingVersionList(), nullptr);
}

TEST_F(ResourceUpdaterTest, AListWhoseBytesDoNotMatchTheAnnouncementIsRefused) {
  ResourceManager resources(m_Shipped);
  auto updater = NewUpdater(resources);
  Made v2 = ServeVersion2();
  Made announced = v2;
  // Only the values of the plain text are changed. Those of the zipped file still match, so the
  // download itself passes and the mismatch shows after unpacking.
  announced.text += "x";  // another length and CRC than served
  EXPECT_NE(UpdateList(*updater, announced).find("does not have the length and CRC32 announced"), std::string::npos);
  EXPECT_EQ(updater->PendingVersionList(), nullptr);
}

// The states a kill can leave, each found usable by a restart.
TEST_F(ResourceUpdaterTest, EveryStateAKillLeavesIsUsable) {
  // The blocks build on each other: all use the same persistent folder, and each starts from what
  // the one before left there. The inner scopes end one updater before the next begins, as a
  // restart would.
  const Made v2 = ServeVersion2();
  const VersionListResource& base = *v2.list.Find("base");
  {
    // Killed while downloading: pending list, no new pack yet.
    WriteFile(m_Persistent / ResourceUpdater::kPendingListName, v2.text);
    WriteFile(m_Persistent / (base.FileName() + ".tmp"), "half a pack");
    ResourceManager resources(m_Shipped);
    auto updater = NewUpdater(resources);
    EXPECT_EQ(resources.ReadAllBytes("Lua/a.lua"), "old a");
    // Only "base" is missing, because the shipped "ui" already matches the pending list. The
    // half-written .tmp file does not count as a pack.
    EXPECT_EQ(updater->MissingResources().size(), 1U);
  }
  {
    // Killed just before the swap: pending list and every pack in place.
    fs::copy_file(m_Served / base.FileName(), m_Persistent / base.FileName());
    ResourceManager resources(m_Shipped);
    auto updater = NewUpdater(resources);
    EXPECT_EQ(resources.ReadAllBytes("Lua/a.lua"), "old a");
    std::optional<int> count;
    updater->CheckResources([&](int, int, int updateCount, std::int64_t, std::int64_t) { count = updateCount; });
    Pump(*updater, [&] { return count.has_value(); });
    // Nothing is left to download, yet the check still has work to do: it completes the swap that
    // was cut off, without UpdateResources being called.
    EXPECT_EQ(*count, 0);
    EXPECT_EQ(resources.ReadAllBytes("Lua/a.lua"), "new a") << "swapped in by the check";
  }
  {
    // Killed after the swap, before old packs were deleted.
    WriteFile(m_Persistent / "stale.00000000.pack", "left over");
    // The list from the swap above is in force, and a pack it does not mention must not get in the
    // way of starting.
    ResourceManager resources(m_Shipped);
    auto updater = NewUpdater(resources);
    EXPECT_EQ(resources.ReadAllBytes("Lua/a.lua"), "new a");
  }
}

TEST_F(ResourceUpdaterTest, AnAppUpgradeDiscardsTheListsOfTheOlderVersion) {
  const Made v2 = ServeVersion2();
  // Sets up a finished update of the older app, list and pack together; without the pack the list
  // would be unusable for a different reason.
  WriteFile(m_Persistent / "version.list", v2.text);
  fs::copy_file(m_Served / v2.list.Find("base")->FileName(), m_Persistent / v2.list.Find("base")->FileName());
  ResourceManager resources(m_Shipped);
  auto updater = std::make_unique<ResourceUpdater>(resources, m_Persistent);
  // Built by hand, because NewUpdater would set 1.4.2 and 10, the very build the stored list
  // belongs to. No Update follows, so the old files have to be gone once SetBuild returns.
  updater->SetBuild("1.5.0", 11);
  EXPECT_EQ(resources.ReadAllBytes("Lua/a.lua"), "old a");
  EXPECT_FALSE(fs::exists(m_Persistent / "version.list"));
  EXPECT_FALSE(fs::exists(m_Persistent / v2.list.Find("base")->FileName()));
  // With the downloaded set discarded, the shipped version 1 is current again.
  EXPECT_EQ(updater->CurrentVersionList()->InternalResourceVersion, 1);
}

}  // namespace
}  // namespace framework
