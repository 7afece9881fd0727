// The demo's online mode against the development web server: brk-serve
// started on a free port echoes the demo's greeting, which the demo decodes
// with its message schema; with the server gone the demo says it plays
// offline and the run still ends cleanly. No server named: offline at once.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include "tests/framework/support/tool_runner.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// A brk-serve child on a free port of 127.0.0.1, stopped with the object.
class DevWebServer {
 public:
  DevWebServer(const std::string& exe, const fs::path& root) {
    int out[2];
    if (::pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string rootText = root.string();
    const char* argv[] = {exe.c_str(), "--root", rootText.c_str(), "--port", "0", nullptr};
    if (posix_spawn(&m_Pid, exe.c_str(), &actions, nullptr, const_cast<char**>(argv), environ) != 0) m_Pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    // "brk-serve: serving '<root>' on http://127.0.0.1:<port>/"
    FILE* lines = ::fdopen(out[0], "r");
    char line[1024];
    if (lines && std::fgets(line, sizeof line, lines)) {
      const std::string text = line;
      const std::size_t at = text.find("http://");
      if (at != std::string::npos) m_Url = text.substr(at, text.find_last_not_of("/\n") + 1 - at);
    }
    m_Lines = lines;
  }
  ~DevWebServer() { Stop(); }
  void Stop() {
    if (m_Pid > 0) {
      ::kill(m_Pid, SIGTERM);
      ::waitpid(m_Pid, nullptr, 0);
      m_Pid = -1;
    }
    if (m_Lines) {
      std::fclose(m_Lines);
      m_Lines = nullptr;
    }
  }
  const std::string& Url() const { return m_Url; }

 private:
  pid_t m_Pid = -1;
  FILE* m_Lines = nullptr;
  std::string m_Url;
};

class DemoOnlineMode : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* exe = std::getenv("BRACKENLY_EXE");
    const char* serve = std::getenv("BRK_SERVE_EXE");
    const char* binary = std::getenv("BRK_BINARY_DIR");
    ASSERT_TRUE(exe && serve && binary) << "run through ctest";
    m_Exe = exe;
    m_Serve = serve;
    m_Assets = fs::path(binary) / "demo/assets";
    m_Dir = fs::temp_directory_path() / ("brk_demo_online_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_Dir);
    fs::create_directories(m_Dir / "www");
  }
  void TearDown() override { fs::remove_all(m_Dir); }

  // `environment` is fixed test words (NAME=value, no quotes needed). The
  // frames run as fast as the machine goes; 1500 of them leave the replies,
  // which come on the servers' own time, plenty of it even on a busy machine.
  brktest::ToolRun Play(const std::string& environment) const {
    const std::string command = "env -u BRK_DEMO_SERVER -u BRK_DEMO_WEB " + environment + " '" + m_Exe +
                                "' run --assets '" + m_Assets.string() + "' --persistent '" + (m_Dir / "data").string() +
                                "' --dt 0.0333333 --frames 1500";
    return brktest::RunShell(command);
  }

  std::string m_Exe, m_Serve;
  fs::path m_Assets, m_Dir;
};

TEST_F(DemoOnlineMode, TheWebServiceEchoesTheGreetingAndItsLossIsReported) {
  DevWebServer server(m_Serve, m_Dir / "www");
  ASSERT_THAT(server.Url(), HasSubstr("http://127.0.0.1:"));
  const brktest::ToolRun online = Play("BRK_DEMO_WEB=" + server.Url());
  EXPECT_EQ(online.status, 0) << online.output;
  EXPECT_THAT(online.output, HasSubstr("[Online] sending a greeting to the web service at " + server.Url()));
  EXPECT_THAT(online.output, HasSubstr("[Online] the web service answered: hello over http (turn 1)"));
  EXPECT_THAT(online.output, Not(HasSubstr("[error]")));

  const std::string url = server.Url();
  server.Stop();
  fs::remove_all(m_Dir / "data");  // a fresh start again
  const brktest::ToolRun gone = Play("BRK_DEMO_WEB=" + url);
  EXPECT_EQ(gone.status, 0) << gone.output;
  EXPECT_THAT(gone.output, HasSubstr("[Online] the web service at " + url + " did not answer; web messages stay offline"));
  EXPECT_THAT(gone.output, HasSubstr("[LuaLaunch] screen CreateRole"));  // the game goes on offline
}

TEST_F(DemoOnlineMode, NoServerNamedMeansOfflineAtOnce) {
  const brktest::ToolRun run = Play("");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_THAT(run.output, HasSubstr("[Online] offline: no development server is set"));
  EXPECT_THAT(run.output, Not(HasSubstr("[Online] sending")));
  EXPECT_THAT(run.output, Not(HasSubstr("[Online] connecting")));
}

TEST_F(DemoOnlineMode, AnUnreachableGameServerIsReportedAndTheGamePlaysOn) {
  // A port that was free a moment ago: nothing listens there.
  DevWebServer probe(m_Serve, m_Dir / "www");
  const std::string url = probe.Url();
  probe.Stop();
  const std::string port = url.substr(url.rfind(':') + 1);
  const brktest::ToolRun run = Play("BRK_DEMO_SERVER=127.0.0.1:" + port);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_THAT(run.output, HasSubstr("[Online] connecting to 127.0.0.1:" + port));
  EXPECT_THAT(run.output, HasSubstr("the game plays offline"));
  EXPECT_THAT(run.output, HasSubstr("[LuaLaunch] screen CreateRole"));
}

}  // namespace
