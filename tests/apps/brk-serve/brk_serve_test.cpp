// brk-serve as a program: static files with ranges and confinement, the
// version reply, the web echo, and the faults it injects.
#include <httplib.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/framework/support/tool_runner.h"
#include "tests/framework/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using brktest::Server;
using brktest::WriteText;

// Starts the brk-serve program on a temporary folder and talks to it with a real HTTP client. The
// fixture puts one 1000-byte pack inside the root, and outside it a secret file that a link within
// the root points to. Start launches a server on a free port, with further options for the faults
// a test wants; the client then asks for that port. Server state such as "first request" counts
// from the launch, so the order of requests within a test matters.
class BrkServeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Exe = brktest::Env("BRK_SERVE_EXE");
    WriteText(Root() / "game/1_0_0_1/Android/base.0a0b0c0d.pack.z", std::string(1000, 'x'));
    WriteText(m_Dir.Path() / "secret.txt", "outside the root");
    WriteText(m_Dir.Path() / "version.json", R"({"InternalResourceVersion":1})");
    fs::create_symlink(m_Dir.Path() / "secret.txt", Root() / "link.txt");
  }
  fs::path Root() const { return m_Dir.Path() / "root"; }
  std::unique_ptr<Server> Start(std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {m_Exe, "--root", Root().string(), "--port", "0", "--version-reply",
                                     (m_Dir.Path() / "version.json").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return std::make_unique<Server>(args);
  }

  framework::test::TempDir m_Dir;
  std::string m_Exe;
};

TEST_F(BrkServeTest, ServesFilesWithRangesAndOnlyInsideItsRoot) {
  auto server = Start();
  httplib::Client client("127.0.0.1", server->Port());
  auto whole = client.Get("/game/1_0_0_1/Android/base.0a0b0c0d.pack.z");
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->status, 200);
  EXPECT_EQ(whole->body, std::string(1000, 'x'));
  // An open range from byte 990 of 1000 leaves the last 10 bytes, answered with status 206.
  auto part = client.Get("/game/1_0_0_1/Android/base.0a0b0c0d.pack.z", {{"Range", "bytes=990-"}});
  ASSERT_TRUE(part);
  EXPECT_EQ(part->status, 206);
  EXPECT_EQ(part->body, std::string(10, 'x'));
  // Four ways to miss: a plain climb out of the root, a link that leads out, the climb with its
  // dots percent-encoded, and a file that does not exist. The same 404 for each tells the caller
  // nothing about what lies outside.
  for (const char* path : {"/../secret.txt", "/link.txt", "/game/%2e%2e/%2e%2e/secret.txt", "/nothing"}) {
    auto refused = client.Get(path);
    ASSERT_TRUE(refused) << path;
    EXPECT_EQ(refused->status, 404) << path;
    EXPECT_EQ(refused->body.find("outside"), std::string::npos) << path;
  }
}

TEST_F(BrkServeTest, AnswersTheVersionCheckAndEchoesWebMessages) {
  auto server = Start();
  httplib::Client client("127.0.0.1", server->Port());
  auto version = client.Get("/version?build=10");
  ASSERT_TRUE(version);
  EXPECT_EQ(version->body, R"({"InternalResourceVersion":1})");
  // The length is given because the first byte is zero. The echo wraps the body in base64: bytes
  // 0, 1, 2 become "AAEC".
  auto echo = client.Put("/web/login", std::string("\0\1\2", 3), "application/octet-stream");
  ASSERT_TRUE(echo);
  EXPECT_EQ(echo->body, R"({"code":0,"data":"AAEC"})");
  auto post = client.Post("/web/buy", R"({"a":1})", "application/json");
  ASSERT_TRUE(post);
  // The seven bytes of {"a":1} leave one over after two groups of three, hence the "==" at the
  // end.
  EXPECT_EQ(post->body, R"({"code":0,"data":"eyJhIjoxfQ=="})");
}

TEST_F(BrkServeTest, InjectsFailuresCorruptionAndCutDownloads) {
  auto server = Start({"--fail-first", "1", "--corrupt", ".pack.z"});
  httplib::Client client("127.0.0.1", server->Port());
  const std::string path = "/game/1_0_0_1/Android/base.0a0b0c0d.pack.z";
  // Uses up the one failure asked for by --fail-first, so the next request for the same path
  // reaches the corrupting step.
  EXPECT_EQ(client.Get(path)->status, 503);
  auto corrupt = client.Get(path);
  ASSERT_TRUE(corrupt);
  // Corruption keeps the length, so a client that compares sizes alone would not notice it.
  EXPECT_EQ(corrupt->body.size(), 1000U);
  EXPECT_NE(corrupt->body, std::string(1000, 'x'));

  auto cutting = Start({"--cut", ".pack.z", "--cut-after", "300"});
  httplib::Client again("127.0.0.1", cutting->Port());
  auto cut = again.Get(path);
  // A body that stops after 300 bytes may reach the caller as a failed request or as a short body,
  // depending on the client, so both are accepted.
  EXPECT_TRUE(!cut || cut->body.size() < 1000U) << "the first download is cut";
  auto next = again.Get(path);
  ASSERT_TRUE(next);
  EXPECT_EQ(next->body, std::string(1000, 'x')) << "only the first";
}

}  // namespace
