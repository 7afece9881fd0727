// Headless pictures of the bundled demo through the runner: its first
// screen and the screens along its scripted path match the committed
// reference pictures, and a picture that cannot be written fails the run
// with its own exit status.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "apps/brackenly/runner.h"
#include "apps/brackenly/starter.h"
#include "engine/gfx/pixel_image.h"
#include "engine/gfx/screenshot_requests.h"
#include "tests/engine/gfx/reference_image.h"
#include "tests/framework/support/test_support.h"

namespace {

using framework::test::TempDir;

class ScreenshotTest : public ::testing::Test {
 protected:
  runner::RunOptions DemoOptions() {
    const char* binary = std::getenv("BRK_BINARY_DIR");
    runner::RunOptions options;
    options.AssetRoot = std::filesystem::path(binary ? binary : ".") / "demo/assets";
    options.PersistentDataPath = m_Dir.Path() / "demo";
    options.Frames = 60;
    options.FixedDelta = 1.0 / 30;
    options.ScreenshotWidth = 360;
    options.ScreenshotHeight = 640;
    return options;
  }
  TempDir m_Dir;
};

// The demo changes often: refresh with
//   BRK_UPDATE_REFERENCE_IMAGES=1 ctest --test-dir build/release -R brackenly_screenshot_test
TEST_F(ScreenshotTest, TheDemosFirstScreenMatchesItsReference) {
  runner::RunOptions options = DemoOptions();
  options.ScreenshotPath = m_Dir.Path() / "first.png";
  ASSERT_EQ(runner::RunGame(options), runner::kExitOk);
  const engine::PixelImage picture = engine::LoadPng(options.ScreenshotPath);
  EXPECT_EQ(picture.width, 360);
  EXPECT_EQ(picture.height, 640);
  EXPECT_TRUE(engine::test::MatchesReference(picture, "tests/apps/brackenly/reference/demo_first_screen.png"));
}

// Each screen the scripted path passes, pictured a little after it came in
// (frame numbers of the path at 30 frames a second; the log's "screen X
// (frame N)" lines count from the scripts' start, 3 frames later). When the
// demo or its path changes, refresh as above and look at the pictures.
TEST_F(ScreenshotTest, TheDemosScreensAlongItsScriptedPathMatchTheirReferences) {
  struct Shot {
    long long frame;
    const char* name;
  };
  const std::vector<Shot> shots = {
      {300, "life_chinese"}, {410, "family"}, {589, "invest"}, {1085, "achievements"}, {1150, "end"},
  };
  const char* source = std::getenv("BRK_SOURCE_DIR");
  ASSERT_NE(source, nullptr) << "run through ctest";
  runner::RunOptions options = DemoOptions();
  options.Frames = 2400;
  options.InputFile = std::filesystem::path(source) / "demo/scripted-path.input";
  options.AfterFrame = [&](long long frame) {
    for (const Shot& shot : shots) {
      // Asked after this frame, taken at the end of the next one.
      if (frame == shot.frame) {
        engine::RequestScreenshot({(m_Dir.Path() / (std::string(shot.name) + ".png")).string(), 360, 640});
      }
    }
  };
  ::testing::internal::CaptureStdout();
  const int status = runner::RunGame(options);
  const std::string out = ::testing::internal::GetCapturedStdout();
  ASSERT_EQ(status, runner::kExitOk) << out;
  for (const Shot& shot : shots) {
    SCOPED_TRACE(shot.name);
    const std::filesystem::path path = m_Dir.Path() / (std::string(shot.name) + ".png");
    ASSERT_TRUE(std::filesystem::exists(path)) << "no picture at frame " << shot.frame;
    EXPECT_TRUE(engine::test::MatchesReference(engine::LoadPng(path),
                                               std::string("tests/apps/brackenly/reference/demo_") + shot.name + ".png"));
  }
}

TEST_F(ScreenshotTest, AnUnwritablePictureFailsTheRun) {
  runner::RunOptions options = DemoOptions();
  options.Frames = 30;
  // A regular file where the picture's folder would have to be.
  const std::filesystem::path blocker = m_Dir.Path() / "blocker";
  framework::test::WriteFile(blocker, "not a folder");
  options.ScreenshotPath = blocker / "shot.png";
  EXPECT_EQ(runner::RunGame(options), runner::kExitScreenshotFailed);
}

TEST_F(ScreenshotTest, ScriptsAskForPicturesOfTheFrameInsideTheirFolder) {
  const std::filesystem::path script = m_Dir.Path() / "shots.lua";
  const std::filesystem::path outside = m_Dir.Path() / "outside.png";
  framework::test::WriteFile(script, "function InitLuaFramework()\n"
                                     "  Engine.Screenshot.Capture('from-lua.png', 90, 160)\n"
                                     "  local ok, err = pcall(Engine.Screenshot.Capture, '', 0, 0)\n"
                                     "  print('empty path: ' .. tostring(err))\n"
                                     "  ok, err = pcall(Engine.Screenshot.Capture, '" + outside.string() + "')\n"
                                     "  print('outside: ' .. tostring(ok) .. ' ' .. tostring(err))\n"
                                     "  Brackenly.GameEntry.Base:Shutdown(Brackenly.ShutdownType.Quit)\n"
                                     "end\n");
  runner::ScriptRoot root(script.string());
  runner::RunOptions options = DemoOptions();
  options.AssetRoot = root.Path();
  options.Frames = 300;
  ::testing::internal::CaptureStdout();
  const int status = runner::RunGame(options);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, runner::kExitOk);
  EXPECT_NE(out.find("empty path: Invalid screenshot path"), std::string::npos) << out;
  EXPECT_NE(out.find("outside: false Failed to take the screenshot"), std::string::npos) << out;
  EXPECT_FALSE(std::filesystem::exists(outside));
  const engine::PixelImage picture = engine::LoadPng(options.PersistentDataPath / "from-lua.png");
  EXPECT_EQ(picture.width, 90);
  EXPECT_EQ(picture.height, 160);
}

}  // namespace
