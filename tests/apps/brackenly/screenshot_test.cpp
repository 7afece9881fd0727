// Headless pictures of the bundled demo through the runner: its first
// screen matches the committed reference picture, and a picture that cannot
// be written fails the run with its own exit status.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "apps/brackenly/runner.h"
#include "engine/gfx/pixel_image.h"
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

TEST_F(ScreenshotTest, AnUnwritablePictureFailsTheRun) {
  runner::RunOptions options = DemoOptions();
  options.Frames = 30;
  // A regular file where the picture's folder would have to be.
  const std::filesystem::path blocker = m_Dir.Path() / "blocker";
  framework::test::WriteFile(blocker, "not a folder");
  options.ScreenshotPath = blocker / "shot.png";
  EXPECT_EQ(runner::RunGame(options), runner::kExitScreenshotFailed);
}

}  // namespace
