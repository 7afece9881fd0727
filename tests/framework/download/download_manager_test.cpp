// The download manager against a real HTTP server on 127.0.0.1, writing
// into a temp folder.
#include "framework/download/download_manager.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "framework/core/exception.h"
#include "framework/download/download_events.h"
#include "framework/event/event_pool.h"
#include "tests/framework/support/test_support.h"
#include "tests/framework/webrequest/test_http_server.h"

namespace framework {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;
using test::TestHttpServer;
using test::WriteFile;

// Makes text in which misplaced bytes are easy to detect. Letters advance by 7 modulo 26, and i /
// 251 shifts the sequence by one more letter every 251 bytes, so it does not simply repeat every
// 26. For example, index 0 gives 'a', 1 gives 'h', and 251 gives (1757 + 1) % 26 = 16, which is
// 'q' where the plain sequence would give 'p'.
std::string Pattern(std::size_t length) {
  std::string out(length, '\0');
  for (std::size_t i = 0; i < length; ++i) out[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
  return out;
}

class DownloadManagerTest : public ::testing::Test {
 protected:
  // Routes are set up before the server starts, and the event pool and both agents are in place
  // before a test adds a download. The handlers capture this, so they use the fixture's own file
  // contents and logs.
  DownloadManagerTest() {
    // cpp-httplib answers "Range: bytes=N-" itself: 206, or 416 past the end.
    m_Server.Routes().Get("/file", [this](const httplib::Request&, httplib::Response& r) {
      r.set_content(m_File, "application/octet-stream");
    });
    // A server without range support: the request's ranges are dropped
    // before cpp-httplib can apply them, so the whole file comes with 200.
    m_Server.Routes().Get("/norange", [this](const httplib::Request& q, httplib::Response& r) {
      // The handler gets a const request, so the cast is needed to empty the list of ranges.
      const_cast<httplib::Request&>(q).ranges.clear();
      r.set_content(m_File, "application/octet-stream");
    });
    m_Server.Routes().Get("/missing", [](const httplib::Request&, httplib::Response& r) {
      r.status = 404;
      r.set_content("not here", "text/plain");
    });
    m_Server.Routes().Get("/empty", [](const httplib::Request&, httplib::Response& r) { r.body.clear(); });
    m_Server.Start();
    m_Manager.SetEventPool(&m_Events);
    m_Manager.AddDownloadAgents(2);
    Record<DownloadStartEventArgs>("start");
    Record<DownloadUpdateEventArgs>("update");
    Record<DownloadSuccessEventArgs>("success");
    // Failures are recorded by hand because the tests need the error message, not a length.
    m_Subscriptions.emplace_back(m_Events, DownloadFailureEventArgs::EventId, [this](const void*, const GameEventArgs& e) {
      const auto& f = static_cast<const DownloadFailureEventArgs&>(e);
      m_Lines.push_back("failure " + std::to_string(f.SerialId));
      m_Failure = f.ErrorMessage;
    });
  }

  // Logs events of type T as "<kind> <serial id>" and collects their lengths under the same kind.
  // The cast to T relies on the subscription being made with T's own EventId.
  template <class T>
  void Record(const std::string& kind) {
    m_Subscriptions.emplace_back(m_Events, T::EventId, [this, kind](const void*, const GameEventArgs& e) {
      const auto& d = static_cast<const T&>(e);
      m_Lines.push_back(kind + " " + std::to_string(d.SerialId));
      m_Lengths[kind].push_back(d.CurrentLength);
    });
  }

  // Runs the manager and then the event pool until done() holds, or gives up after five real
  // seconds. Both get an elapsed time of zero, so the manager's own clock stands still however
  // long the transfer takes; the speed test depends on that. The short sleep leaves time for the
  // transfer to progress.
  bool PumpUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      m_Manager.Update(0.0F, 0.0F);
      m_Events.Update(0.0F, 0.0F);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  // Compares whole lines, so "success 1" does not match "success 10".
  bool Saw(const std::string& line) { return std::find(m_Lines.begin(), m_Lines.end(), line) != m_Lines.end(); }
  bool Finished(int id) {
    return Saw("success " + std::to_string(id)) || Saw("failure " + std::to_string(id));
  }

  // Order matters here, since members are destroyed from the bottom up: subscriptions go before
  // the event pool, the manager goes before the pool it was given, and the file contents outlast
  // the server whose handlers read them.
  std::string m_File = Pattern(300000);
  TestHttpServer m_Server;
  TempDir m_Dir;
  EventPool m_Events;
  DownloadManager m_Manager;
  std::vector<EventSubscription> m_Subscriptions;
  std::vector<std::string> m_Lines;
  std::map<std::string, std::vector<std::int64_t>> m_Lengths;
  std::string m_Failure;
};

TEST_F(DownloadManagerTest, DownloadsIntoATempFileAndRenamesItIntoPlace) {
  // The test does not create the packs folder, so the download has to.
  const fs::path path = m_Dir.Path() / "packs" / "base.dat";
  const int id = m_Manager.AddDownload(path.string(), m_Server.Url("/file"), "base", 0, std::string("u"));
  ASSERT_TRUE(PumpUntil([&] { return Finished(id); }));
  EXPECT_TRUE(Saw("success 1")) << m_Failure;
  EXPECT_TRUE(ReadFile(path) == m_File);
  EXPECT_FALSE(fs::exists(path.string() + ".download"));
  EXPECT_EQ(m_Lines.front(), "start 1");
  EXPECT_EQ(m_Lengths["start"], std::vector<std::int64_t>{0});
  EXPECT_EQ(m_Lengths["success"], std::vector<std::int64_t>{300000});
  ASSERT_FALSE(m_Lengths["update"].empty());
  // Update events carry the running total rather than the size of a chunk, so they never decrease
  // and end at the full 300000.
  EXPECT_TRUE(std::is_sorted(m_Lengths["update"].begin(), m_Lengths["update"].end()));
  EXPECT_EQ(m_Lengths["update"].back(), 300000);
  // With no partial file on disk the request asks for the whole file.
  EXPECT_FALSE(m_Server.Seen().back().headers.count("Range"));
  EXPECT_EQ(m_Manager.WorkingAgentCount(), 0);
}

TEST_F(DownloadManagerTest, ResumesFromAPartialFileWithARangeRequest) {
  const fs::path path = m_Dir.Path() / "base.dat";
  // The partial file holds the true first 1000 bytes, so the request starts at offset 1000 and the
  // remaining 299000 bytes complete it. The start event already reports those 1000.
  WriteFile(path.string() + ".download", m_File.substr(0, 1000));
  const int id = m_Manager.AddDownload(path.string(), m_Server.Url("/file"));
  ASSERT_TRUE(PumpUntil([&] { return Finished(id); }));
  EXPECT_TRUE(Saw("success 1")) << m_Failure;
  EXPECT_EQ(m_Server.Seen().back().Header("Range"), "bytes=1000-");
  EXPECT_EQ(m_Lengths["start"], std::vector<std::int64_t>{1000});
  EXPECT_TRUE(ReadFile(path) == m_File);
}

TEST_F(DownloadManagerTest, RestartsWhenTheServerIgnoresOrRefusesTheRange) {
  struct Case {
    const char* route;
    std::string partial;
  };
  const std::vector<Case> cases = {
      {"/norange", std::string(5000, 'x')},           // 200 with the whole file: written over
      {"/file", std::string(m_File.size() + 10, 'x')},  // 416: partial dropped, fetched again
  };
  // The partial files are filled with 'x', so the comparison fails if any of their leading bytes
  // survive. The second one is 300010 bytes long, ten more than the file, which puts the requested
  // range past the end.
  for (const auto& c : cases) {
    // Skips the leading slash, so "/norange" is saved as norange.dat.
    const fs::path path = m_Dir.Path() / (std::string(c.route + 1) + ".dat");
    WriteFile(path.string() + ".download", c.partial);
    const int id = m_Manager.AddDownload(path.string(), m_Server.Url(c.route));
    ASSERT_TRUE(PumpUntil([&] { return Finished(id); })) << c.route;
    EXPECT_TRUE(Saw("success " + std::to_string(id))) << c.route << ": " << m_Failure;
    EXPECT_TRUE(ReadFile(path) == m_File) << c.route << " " << m_Server.Seen().back().Header("Range");
  }
}

TEST_F(DownloadManagerTest, FailureLeavesNoFinalFileAndKeepsAnOlderOne) {
  const fs::path fresh = m_Dir.Path() / "fresh.dat";
  int id = m_Manager.AddDownload(fresh.string(), m_Server.Url("/missing"));
  ASSERT_TRUE(PumpUntil([&] { return Finished(id); }));
  EXPECT_TRUE(Saw("failure 1"));
  EXPECT_EQ(m_Failure, "Failed to GET '" + m_Server.Url("/missing") + "': HTTP status 404.");
  EXPECT_FALSE(fs::exists(fresh));
  EXPECT_FALSE(fs::exists(fresh.string() + ".download"));  // the error page is not kept

  const fs::path old = m_Dir.Path() / "old.dat";
  WriteFile(old, "previous version");
  // Starting and stopping a second server yields an address on which nothing listens any more, so
  // the connection itself fails instead of returning an HTTP status.
  TestHttpServer gone;
  gone.Start();
  const std::string url = gone.Url("/file");
  gone.Stop();
  id = m_Manager.AddDownload(old.string(), url);
  ASSERT_TRUE(PumpUntil([&] { return Finished(id); }));
  EXPECT_TRUE(Saw("failure 2"));
  // The old file may be replaced only after a complete download, so a failed one leaves its
  // contents alone.
  EXPECT_EQ(ReadFile(old), "previous version");
}

TEST_F(DownloadManagerTest, AnEmptyFileIsCreated) {
  const fs::path path = m_Dir.Path() / "empty.dat";
  // No body bytes arrive, so the file has to be created even though there is nothing to write.
  const int id = m_Manager.AddDownload(path.string(), m_Server.Url("/empty"));
  ASSERT_TRUE(PumpUntil([&] { return Finished(id); }));
  EXPECT_TRUE(Saw("success 1")) << m_Failure;
  EXPECT_TRUE(fs::exists(path));
  EXPECT_EQ(fs::file_size(path), 0U);
}

TEST_F(DownloadManagerTest, RemovedDownloadsReportNothingAndWaitingOnesRunByPriority) {
  std::vector<int> ids;
  // The loop index doubles as the priority. Indexes 1 and 3 are tagged "odd", the rest "even".
  for (int i = 0; i < 5; ++i) {
    ids.push_back(m_Manager.AddDownload((m_Dir.Path() / fmt::format("f{}.dat", i)).string(), m_Server.Url("/file"),
                                        i % 2 ? "odd" : "even", i));
  }
  // Update has not run yet, so no agent has taken a task and all five are waiting.
  EXPECT_EQ(m_Manager.WaitingTaskCount(), 5);
  EXPECT_EQ(m_Manager.GetAllDownloadInfos().front().SerialId, ids[4]);  // highest priority first
  EXPECT_EQ(m_Manager.RemoveDownloads("odd"), 2);
  EXPECT_TRUE(m_Manager.RemoveDownload(ids[0]));
  EXPECT_FALSE(m_Manager.RemoveDownload(ids[0]));
  // Two by tag and one by id are gone, which leaves only indexes 2 and 4 to finish.
  ASSERT_TRUE(PumpUntil([&] { return Finished(ids[2]) && Finished(ids[4]); }));
  // Extra rounds give a late event from a removed download the chance to appear before its absence
  // is checked.
  for (int i = 0; i < 20; ++i) m_Manager.Update(0.0F, 0.0F), m_Events.Update(0.0F, 0.0F);
  for (int removed : {ids[0], ids[1], ids[3]}) {
    EXPECT_FALSE(Saw("start " + std::to_string(removed)));
    EXPECT_FALSE(Finished(removed));
  }
  EXPECT_EQ(m_Lines.front(), "start " + std::to_string(ids[4]));
}

TEST_F(DownloadManagerTest, CurrentSpeedIsBytesPerSecondOverTheLastSecond) {
  const int id = m_Manager.AddDownload((m_Dir.Path() / "s.dat").string(), m_Server.Url("/file"));
  ASSERT_TRUE(PumpUntil([&] { return Finished(id); }));
  EXPECT_EQ(m_Manager.CurrentSpeed(), 0.0F);  // no time has passed on the manager's clock
  // Half a second is not yet a full measuring window, so the speed stays at zero. The second half
  // completes it: 300000 bytes over 1 s. The following second brings no bytes, and the speed falls
  // back to zero.
  m_Manager.Update(0.5F, 0.5F);
  EXPECT_EQ(m_Manager.CurrentSpeed(), 0.0F);
  m_Manager.Update(0.5F, 0.5F);
  EXPECT_FLOAT_EQ(m_Manager.CurrentSpeed(), 300000.0F);
  m_Manager.Update(1.0F, 1.0F);
  EXPECT_EQ(m_Manager.CurrentSpeed(), 0.0F);
}

TEST_F(DownloadManagerTest, RefusesEmptyPathsAndAddresses) {
  EXPECT_THROW(m_Manager.AddDownload("", m_Server.Url("/file")), FrameworkException);
  EXPECT_THROW(m_Manager.AddDownload("x", ""), FrameworkException);
  EXPECT_THROW(m_Manager.AddDownloadAgents(-1), FrameworkException);
  EXPECT_THROW(m_Manager.SetTimeout(-2.0F), FrameworkException);
}

}  // namespace
}  // namespace framework
