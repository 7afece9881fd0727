// `brackenly test` on real temp asset roots: which files run, what each
// test reports, the summary, the JUnit file and the exit status.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "apps/brackenly/runner.h"
#include "apps/brackenly/starter.h"
#include "apps/brackenly/test_files.h"
#include "tests/framework/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using framework::test::ReadFile;
using framework::test::TempDir;
using framework::test::WriteFile;
using ::testing::HasSubstr;
using ::testing::Not;

// Path below the asset root, not an absolute one. The closing slash lets callers append a file
// name directly, and the same prefix comes back in the reported file names and the JUnit suite
// names.
constexpr const char* kTests = "Assets/GameMain/Lua/Tests/";

// The game under test: counts its frames and says it started.
constexpr const char* kLaunch = R"(
FrameCount = 0
function InitLuaFramework()
  Started = true
  Brackenly.GameEntry.LuaMgr.GetLuaLooperHelper:LuaSetInit(function() FrameCount = FrameCount + 1 end)
end
)";

// What one run leaves behind for the checks. The status stays -1 until RunGame has returned its
// own.
struct TestRun {
  int status = -1;
  std::string out;
  std::string junit;
};

// Each test gets two fresh temp folders: one holds the game, the other its persistent data and the
// JUnit file. SetUp lays down the game, AddTest adds Lua test files, and Run plays the game in
// this same process and collects what it printed and wrote.
class TestCommandTest : public ::testing::Test {
 protected:
  // The order matters: the starter project is written first, then its tests folder goes and
  // kLaunch is put in place as the launch module. Were the example test left in, it would count in
  // the summaries, and a line such as "7 tests in 1 file" would no longer match.
  void SetUp() override {
    runner::WriteStarterRoot(m_Assets.Path());
    fs::remove_all(m_Assets.Path() / kTests);  // the starter's own example test
    WriteFile(m_Assets.Path() / runner::kLaunchModuleAsset, kLaunch);
  }
  // The name may hold a subfolder, as in "Sub/B_test.lua.bytes". SetUp has removed the tests
  // folder, so this relies on WriteFile to create the missing parents.
  void AddTest(const std::string& name, const std::string& source) {
    WriteFile(m_Assets.Path() / (std::string(kTests) + name), source);
  }
  // An empty path list picks every test file under the root. The budget is the number of frames a
  // test may take when it names none itself; a Lua test raises its own with a third argument to
  // it().
  TestRun Run(std::vector<std::string> paths = {}, int budget = 50) {
    runner::RunOptions options;
    options.AssetRoot = m_Assets.Path();
    options.PersistentDataPath = m_Persistent.Path() / "data";
    options.FixedDelta = 1.0 / 60;
    runner::TestRunOptions tests;
    // This throws for a path it cannot use, so it has to come before the capture starts; otherwise
    // stdout would stay redirected when the exception leaves Run.
    tests.Assets = runner::FindTestAssets(m_Assets.Path(), paths);
    tests.FrameBudget = budget;
    tests.JUnitFile = m_Persistent.Path() / "junit.xml";
    options.Tests = tests;
    TestRun run;
    ::testing::internal::CaptureStdout();
    // RunGame plays the whole game inside the test process, so its output can be taken only by
    // redirecting this process's own stdout around the call.
    run.status = runner::RunGame(options);
    // Text still waiting in the stdio buffer has to reach the redirected stream before the capture
    // ends and the real stdout comes back.
    fflush(stdout);
    run.out = ::testing::internal::GetCapturedStdout();
    // The same path as JUnitFile above; the report is complete once RunGame has returned.
    run.junit = ReadFile(m_Persistent.Path() / "junit.xml");
    return run;
  }

  // GoogleTest builds a new fixture for each test, so files do not leak between tests. Several
  // runs inside one test do share these folders.
  TempDir m_Assets;
  TempDir m_Persistent;
};

// All seven Lua tests run in one booted game and share its globals, which is why they compare
// FrameCount with a value taken just before and not with a fixed number. The two tests about the
// looper's beat depend on their order: the first removes the callback that counts frames, and the
// second passes only if the runner has put it back in between.
TEST_F(TestCommandTest, PassingTestsWaitFramesAndFindTheGameAsItBooted) {
  AddTest("Boot_test.lua.bytes", R"(
describe("boot", function()
  local opened
  before_each(function() opened = 0 end)
  it("started into InitLuaFramework", function()
    assert.is_true(Started)
    assert(Brackenly.GameEntry.LuaMgr, "the host is there")
  end)
  it("waits whole frames", function()
    local before = FrameCount
    wait_frames(3)
    assert.are.equal(before + 3, FrameCount)
  end)
  it("waits until a condition holds", function()
    local target = FrameCount + 5
    assert.is_true(wait_until(function() return FrameCount >= target end, 20))
  end)
  it("knows the usual assertions", function()
    assert.has_error(function() error("boom") end, "boom")
    assert.are.same({ 1, { 2, x = "y" } }, { 1, { 2, x = "y" } })
    assert.are_not.equal(1, 2)
    assert.is_nil(nil)
    assert.is_number(opened)
  end)
  it("may replace the looper's beat", function()
    Brackenly.GameEntry.LuaMgr.GetLuaLooperHelper:LuaSetInit(nil)
  end)
  it("gets the game's beat back", function()
    local before = FrameCount
    wait_frames(2)
    assert.are.equal(before + 2, FrameCount)
  end)
  it("may take longer than the default budget", function() wait_frames(80) end, 200)
end)
)");
  // The default budget is 50 frames, so the last Lua test, which waits 80, passes only because it
  // asks for 200.
  const TestRun run = Run();
  EXPECT_EQ(run.status, runner::kExitOk) << run.out;
  // A body that does not wait costs 0 frames, while wait_frames(3) in the next test costs exactly
  // 3.
  EXPECT_THAT(run.out, HasSubstr("PASS    boot > started into InitLuaFramework (0 frames)\n"));
  EXPECT_THAT(run.out, HasSubstr("PASS    boot > waits whole frames (3 frames)\n"));
  EXPECT_THAT(run.out, HasSubstr("PASS    boot > gets the game's beat back"));
  EXPECT_THAT(run.out, HasSubstr("Tests: 7 passed, 0 failed, 0 errors, 0 timed out (7 tests in 1 file)."));
  EXPECT_THAT(run.junit, HasSubstr("<testsuites name=\"brackenly test\" tests=\"7\" failures=\"0\" errors=\"0\">"));
}

// Each way a test can go wrong, with its line, its file and line, and the
// exit status of the run.
TEST_F(TestCommandTest, FailuresErrorsAndTimeoutsAreReportedWithFileAndLine) {
  // One row is one broken file, run beside a healthy one. The number after the file name is the
  // Lua line at fault: in the Raise row the bad index is on the fourth line, after one waited
  // frame. The Hang row has a budget of 50 and is reported with 51 frames, as the test is stopped
  // on the frame after its budget. Rows that stop at the line number leave the frame count
  // unchecked.
  struct Case {
    const char* file;
    const char* source;
    const char* line;     // the start of the test's line
    const char* details;  // in the message below it
  } cases[] = {
      {"Fail_test.lua.bytes", "it('compares', function()\n  assert.are.equal(1, 2)\nend)\n",
       "FAIL    compares (Assets/GameMain/Lua/Tests/Fail_test.lua.bytes:2, 0 frames)", "expected 1, got 2"},
      {"Raise_test.lua.bytes", "it('raises', function()\n  wait_frames(1)\n  local t = nil\n  return t.x\nend)\n",
       "ERROR   raises (Assets/GameMain/Lua/Tests/Raise_test.lua.bytes:4, 1 frame)", "attempt to index"},
      {"Wait_test.lua.bytes", "it('fails in a wait', function()\n  wait_until(function() error('inner boom') end)\nend)\n",
       "ERROR   fails in a wait (Assets/GameMain/Lua/Tests/Wait_test.lua.bytes:2", "error inside wait_until: "},
      {"Until_test.lua.bytes", "it('waits in vain', function()\n\n  wait_until(function() return false end, 5)\nend)\n",
       "FAIL    waits in vain (Assets/GameMain/Lua/Tests/Until_test.lua.bytes:3, 5 frames)",
       "the condition was not met within 5 frames"},
      {"Hang_test.lua.bytes", "it('hangs', function()\n  wait_frames(1000)\nend)\n",
       "TIMEOUT hangs (Assets/GameMain/Lua/Tests/Hang_test.lua.bytes:2, 51 frames)",
       "timed out after 50 frames (in wait_frames at Assets/GameMain/Lua/Tests/Hang_test.lua.bytes:2)"},
      {"Broken_test.lua.bytes", "it('never declared', function()\n  x = = 1\nend)\n",
       "ERROR   (the test file) (Assets/GameMain/Lua/Tests/Broken_test.lua.bytes:2", "the file did not load"},
      {"After_test.lua.bytes", "after_each(function() error('teardown broke') end)\nit('passes alone', function() end)\n",
       "ERROR   passes alone (Assets/GameMain/Lua/Tests/After_test.lua.bytes:1", "teardown broke"},
  };
  for (const auto& c : cases) {
    // Clears the previous row's files; its broken test would otherwise run again and add to this
    // row's results.
    fs::remove_all(m_Assets.Path() / kTests);
    AddTest(c.file, c.source);
    // A second, healthy file shows that one bad file, even one that does not load, does not end
    // the run.
    AddTest("Pass_test.lua.bytes", "it('still runs', function() assert.is_true(true) end)\n");
    const TestRun run = Run();
    EXPECT_EQ(run.status, runner::kExitTestsFailed) << c.file;
    EXPECT_THAT(run.out, HasSubstr(c.line)) << run.out;
    EXPECT_THAT(run.out, HasSubstr(c.details)) << run.out;
    EXPECT_THAT(run.out, HasSubstr("PASS    still runs")) << c.file << ": the other file still runs";
    // Exactly one pass: in the After row the body of "passes alone" succeeds, but the error in
    // after_each must keep it out of the count.
    EXPECT_THAT(run.out, HasSubstr("1 passed")) << run.out;
    // Each file has a suite of its own named by its asset path, and this holds even for the Broken
    // row, where no test was ever declared.
    EXPECT_THAT(run.junit, HasSubstr(std::string("<testsuite name=\"Assets/GameMain/Lua/Tests/") + c.file)) << c.file;
  }
}

TEST_F(TestCommandTest, JUnitNamesFailuresAndErrorsWithTheirLines) {
  AddTest("Mixed_test.lua.bytes",
          "describe('mixed', function()\n  it('fails', function() assert.is_true(false, 'the <flag>') end)\n"
          "  it('errs', function() error('bad') end)\nend)\n");
  const TestRun run = Run();
  EXPECT_EQ(run.status, runner::kExitTestsFailed);
  // A failed assertion counts as a failure and a plain error() as an error; one of each gives
  // these two numbers.
  EXPECT_THAT(run.junit, HasSubstr("tests=\"2\" failures=\"1\" errors=\"1\""));
  // The describe and test names are joined with " > ", and the bracket has to be escaped inside an
  // XML attribute.
  EXPECT_THAT(run.junit, HasSubstr("name=\"mixed &gt; fails\" file=\"Assets/GameMain/Lua/Tests/Mixed_test.lua.bytes\" "
                                   "line=\"2\""));
  // The assertion's own message comes first and the standard text follows in parentheses, with the
  // angle brackets of "<flag>" escaped.
  EXPECT_THAT(run.junit, HasSubstr("<failure type=\"failed\" message=\"the &lt;flag&gt; (expected true, got false)\""));
  EXPECT_THAT(run.junit, HasSubstr("<error type=\"error\""));
}

TEST_F(TestCommandTest, PathsPickFilesAndFoldersOfTheAssetRootOnly) {
  AddTest("A_test.lua.bytes", "it('a', function() end)\n");
  AddTest("Sub/B_test.lua.bytes", "it('b', function() end)\n");
  // Lacks the "_test" ending, so the search must pass it over and a run must not treat it as a
  // test.
  AddTest("Sub/helper.lua.bytes", "return {}\n");
  const std::string a = std::string(kTests) + "A_test.lua.bytes";
  const std::string b = std::string(kTests) + "Sub/B_test.lua.bytes";
  using Names = std::vector<std::string>;
  EXPECT_EQ(runner::FindTestAssets(m_Assets.Path(), {}), (Names{a, b}));
  // The folder is given as an absolute path, yet the result is relative to the asset root, the
  // form the runner takes.
  EXPECT_EQ(runner::FindTestAssets(m_Assets.Path(), {(m_Assets.Path() / kTests / "Sub").string()}), Names{b});
  EXPECT_EQ(runner::FindTestAssets(m_Assets.Path(), {a}), Names{a});
  // Naming the root itself picks the same files as naming nothing.
  EXPECT_EQ(runner::FindTestAssets(m_Assets.Path(), {m_Assets.Path().string()}), (Names{a, b}));
  TempDir outside;
  WriteFile(outside.Path() / "X_test.lua.bytes", "it('x', function() end)\n");
  // The file exists and has a fitting name; being outside the asset root is enough to refuse it.
  EXPECT_THROW(runner::FindTestAssets(m_Assets.Path(), {(outside.Path() / "X_test.lua.bytes").string()}),
               std::runtime_error);
  // A path that does not exist throws instead of giving an empty list, so a mistyped folder cannot
  // pass as a run without tests.
  EXPECT_THROW(runner::FindTestAssets(m_Assets.Path(), {"Assets/GameMain/Lua/Nowhere"}), std::runtime_error);

  // The same choice through a whole run: the file outside the chosen folder must not appear in the
  // output.
  const TestRun run = Run({(m_Assets.Path() / kTests / "Sub").string()});
  EXPECT_EQ(run.status, runner::kExitOk) << run.out;
  EXPECT_THAT(run.out, HasSubstr("PASS    b"));
  EXPECT_THAT(run.out, Not(HasSubstr("PASS    a")));
}

// The starter project carries a test of its own, and it passes.
TEST(StarterTest, TheStarterProjectsOwnTestsPass) {
  TempDir assets;
  TempDir persistent;
  runner::WriteStarterRoot(assets.Path());
  runner::RunOptions options;
  options.AssetRoot = assets.Path();
  options.PersistentDataPath = persistent.Path();
  options.FixedDelta = 1.0 / 60;
  // Frame budget and JUnit file are left at their defaults here, unlike in the fixture's Run.
  runner::TestRunOptions tests;
  tests.Assets = runner::FindTestAssets(assets.Path(), {});
  // Stops here if the list differs, because the count of three passed tests below holds for this
  // one file.
  ASSERT_EQ(tests.Assets, std::vector<std::string>{"Assets/GameMain/Lua/Tests/Hello_test.lua.bytes"});
  options.Tests = tests;
  ::testing::internal::CaptureStdout();
  const int status = runner::RunGame(options);
  fflush(stdout);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, runner::kExitOk) << out;
  EXPECT_THAT(out, HasSubstr("Tests: 3 passed, 0 failed"));
}

}  // namespace
