// The bundled demo's launch module and host template, run from the source tree.
#include <gmock/gmock.h>

#include <cstdlib>

#include "tests/game/luahost/luahost_fixture.h"

namespace Brackenly::test {
namespace {

using ::testing::HasSubstr;
using DemoLaunchTest = LuaHostTest;

// Boots the host on the demo's own assets from the source tree, runs it for thirty frames,
// destroys it, and then looks for the launch module's messages on standard output. The capture
// begins before the host starts and is read after it is destroyed, so the lines of start, beats
// and shutdown land in one string. A separate log capture runs alongside and must stay empty.
TEST_F(DemoLaunchTest, LaunchModuleStartsBeatsAndShutsDown) {
  const char* source = std::getenv("BRK_SOURCE_DIR");
  ASSERT_NE(source, nullptr) << "run through ctest (BRK_SOURCE_DIR names the source tree)";
  UseAssetRoot(std::filesystem::path(source) / "demo/assets");
  Boot();
  framework::test::LogCapture log;
  ::testing::internal::CaptureStdout();
  LuaComponent* host = StartHost();
  ASSERT_NE(host, nullptr);
  EXPECT_TRUE(host->IsStartLuaFramework());
  // Thirty steps of 0.02 s make thirty frames and, as the totals below expect, thirty fixed steps:
  // one for each frame.
  for (int i = 0; i < 30; ++i) Step(0.02);
  World().DestroyImmediate(host->GetSceneObject());
  fflush(stdout);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_THAT(out, HasSubstr("[LuaLaunch] InitLuaFramework: Hello from Lua, Brackenly! (greeting #1)"));
  EXPECT_THAT(out, HasSubstr("[LuaLaunch] looper beats registered"));
  EXPECT_THAT(out, HasSubstr("[LuaLaunch] frame 1: delta 0.020 s, unscaled 0.020 s"));
  EXPECT_THAT(out, HasSubstr("[LuaLaunch] frame 30:"));
  EXPECT_THAT(out, HasSubstr("[LuaLaunch] fixed step 1: 0.020 s"));
  EXPECT_THAT(out, HasSubstr(R"([LuaLaunch] DestroyLuaFramework: {"fixedSteps":30,"frames":30,)"));
  EXPECT_THAT(out, HasSubstr(R"("lateFrames":30,)"));
  // The message is built only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
}

}  // namespace
}  // namespace Brackenly::test
