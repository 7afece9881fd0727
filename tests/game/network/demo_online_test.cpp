// The bundled demo's online mode against the development server: it greets
// the server with a protobuf message and prints the answer.
#include <gmock/gmock.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "apps/brk-echo-server/echo_server.h"
#include "tests/game/luahost/luahost_fixture.h"

namespace Brackenly::test {
namespace {

using ::testing::HasSubstr;
using DemoOnlineTest = LuaHostTest;

TEST_F(DemoOnlineTest, GreetsTheServerAndPrintsItsAnswer) {
  const char* binary = std::getenv("BRK_BINARY_DIR");
  ASSERT_NE(binary, nullptr) << "run through ctest (BRK_BINARY_DIR names the build folder)";
  UseAssetRoot(std::filesystem::path(binary) / "demo/assets");  // holds the compiled schema
  brkecho::EchoServer server(brkecho::ServerScript::Parse(R"({ "heartbeat": { "id": 1 } })", "demo test"));
  server.Start();
  ::setenv("BRK_DEMO_SERVER", ("127.0.0.1:" + std::to_string(server.Port())).c_str(), 1);
  Boot();
  ::testing::internal::CaptureStdout();
  LuaComponent* host = StartHost();
  ::unsetenv("BRK_DEMO_SERVER");
  ASSERT_NE(host, nullptr);
  // Frames until the greeting went out and its echo had time to come back.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (server.Received().empty() && std::chrono::steady_clock::now() < deadline) {
    Step(0.02);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  for (int i = 0; i < 100; ++i) {  // 2 s of game time: the 1-second heartbeat goes out and is answered
    Step(0.02);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  World().DestroyImmediate(host->GetSceneObject());
  fflush(stdout);
  const std::string out = ::testing::internal::GetCapturedStdout();
  ASSERT_FALSE(server.Received().empty());
  EXPECT_EQ(server.Received().front().Id, 100);
  EXPECT_THAT(out, HasSubstr("[Online] connected to 127.0.0.1:"));
  EXPECT_THAT(out, HasSubstr("[Online] the server answered: hello from the demo (turn 1)"));
  EXPECT_THAT(out, HasSubstr("[Online] heartbeat 1 answered"));
}

}  // namespace
}  // namespace Brackenly::test
