// Recorded input files replayed into the bundled demo through the runner:
// the demo's scripted path (taps on the life form's buttons, then the
// investment map's tap, pans to its edge, a pinch and the idle timer),
// checked on what the demo reports; and files with bad lines refused.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "apps/brackenly/runner.h"
#include "tests/framework/support/test_support.h"

namespace {

using framework::test::LogCapture;
using framework::test::TempDir;
using framework::test::WriteFile;
using ::testing::ContainsRegex;
using ::testing::HasSubstr;

class InputRunnerTest : public ::testing::Test {
 protected:
  runner::RunOptions DemoOptions() {
    const char* binary = std::getenv("BRK_BINARY_DIR");
    runner::RunOptions options;
    options.AssetRoot = std::filesystem::path(binary ? binary : ".") / "demo/assets";
    options.PersistentDataPath = m_Persistent.Path() / "demo";
    options.Frames = 2000;
    options.FixedDelta = 0.0333333;
    return options;
  }
  TempDir m_Persistent;
};

TEST_F(InputRunnerTest, RecordedTouchesDriveTheInvestmentMap) {
  const char* source = std::getenv("BRK_SOURCE_DIR");
  ASSERT_NE(source, nullptr) << "run through ctest";
  runner::RunOptions options = DemoOptions();
  options.InputFile = std::filesystem::path(source) / "demo/scripted-path.input";
  LogCapture log;
  ::testing::internal::CaptureStdout();
  const int status = runner::RunGame(options);
  fflush(stdout);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
  // Taps on the life form's buttons: the second character, then options.
  EXPECT_THAT(out, ContainsRegex("\\[Controls\\] frame [0-9]+: tap at \\(540, 720\\): Option2"));
  EXPECT_THAT(out, HasSubstr("[CreateRole] created: Mei (role 2)"));
  EXPECT_THAT(out, ContainsRegex("\\[Controls\\] frame [0-9]+: tap at \\(960, 1840\\): Language"));
  EXPECT_THAT(out, HasSubstr("investment scene loaded: areas 1,2,3 covered"));
  // The tap at (540, 576) is 4 units below the view's centre (30, 0): area 2's anchor.
  EXPECT_THAT(out, HasSubstr("tap at (30.00, -4.00): area 2 cleared; covered 1,3"));
  // Two pans of 10 x 100 px move the look-at 33.3 to the right; the view
  // (11.25 wide at size 10) stops at the map's right edge, 60 - 5.625.
  EXPECT_THAT(out, ContainsRegex("after a drag: view at \\(54\\.3[78], 0\\.00\\), size 10\\.00"));
  // The pinch (200 -> 600 px) zooms in by 2; the smaller view may go further.
  EXPECT_THAT(out, HasSubstr("after 2.0 idle seconds: view at (55.50, 0.00), size 8.00"));
  EXPECT_THAT(out, Not(HasSubstr("nan")));
  EXPECT_THAT(out, HasSubstr("quitting after frame"));
}

TEST_F(InputRunnerTest, WithoutInputTheMapWaitsForTheIdleTimer) {
  LogCapture log;
  ::testing::internal::CaptureStdout();
  runner::RunOptions options = DemoOptions();
  options.Frames = 2400;  // nobody chooses: every choice waits for its time-out
  const int status = runner::RunGame(options);
  fflush(stdout);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 0);
  EXPECT_THAT(out, HasSubstr("after 2.0 idle seconds: view at (30.00, 0.00), size 10.00"));
}

TEST_F(InputRunnerTest, AFileWithBadLinesIsRefusedBeforeTheGameStarts) {
  TempDir dir;
  WriteFile(dir.Path() / "bad.input", "# ok\n1 touch down 0 10 10\n2 touch move 1 5 5\n3 touch down 0 nan 1\n");
  runner::RunOptions options = DemoOptions();
  options.InputFile = dir.Path() / "bad.input";
  LogCapture log;
  ::testing::internal::CaptureStdout();
  const int status = runner::RunGame(options);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 1);
  EXPECT_THAT(out, Not(HasSubstr("InitLuaFramework")));
  std::string all;
  for (const auto& line : log.Lines()) all += line + "\n";
  EXPECT_THAT(all, HasSubstr("bad.input line 3: finger 1 is not down"));
  EXPECT_THAT(all, HasSubstr("bad.input line 4: 'nan' '1' is not a position"));
  EXPECT_THAT(all, HasSubstr("has errors; the run does not start"));
}

}  // namespace
