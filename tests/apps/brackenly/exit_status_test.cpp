// The brackenly program as a user meets it: every way a run can end, with its
// exit status and the message that says why (table-driven).
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include "tests/framework/support/tool_runner.h"

namespace {

namespace fs = std::filesystem;

// Runs the built program through the shell and judges each run by its exit status and by pieces of
// its output. The fixture gives every test a temp folder of its own, where DemoCopy builds an
// asset root that the test may change or damage before Run starts the program on it. The expected
// statuses are 2 for a refused command line, 1 for a game that fails, 3 for a frame limit hit
// during the start-up, 4 for a test run that does not pass and 0 for a good end.
std::size_t CountOf(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  // The search goes on behind each match, so matches do not overlap: "aa" is found once in "aaa".
  // part must not be empty, or the position would never advance.
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

// SetUp fills the three members before each test body. m_DemoAssets is the build's own asset root
// and is only copied from; what a test writes itself goes below m_Dir.
class BrackenlyProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* exe = std::getenv("BRACKENLY_EXE");
    const char* binary = std::getenv("BRK_BINARY_DIR");
    // A failed ASSERT leaves SetUp at once and GoogleTest then skips the test body, so no string
    // is built from a null pointer and no test runs without a program.
    ASSERT_NE(exe, nullptr) << "run through ctest (BRACKENLY_EXE names the program)";
    ASSERT_NE(binary, nullptr);
    m_Exe = exe;
    m_DemoAssets = fs::path(binary) / "demo/assets";
    // The process id and the test name together keep tests that run in parallel out of each
    // other's folders.
    m_Dir = fs::temp_directory_path() / ("brackenly_exit_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what a run with the same process id may have left behind if it stopped before
    // TearDown.
    fs::remove_all(m_Dir);
    fs::create_directories(m_Dir);
  }
  void TearDown() override { fs::remove_all(m_Dir); }

  // A copy of the demo's asset root under the temp folder, its scripts
  // copied in from the source tree in place of the build's link to them.
  fs::path DemoCopy() {
    const fs::path root = m_Dir / "assets";
    fs::copy(m_DemoAssets, root, fs::copy_options::recursive);
    // Has to go from the copy, or it would still link to the scripts outside it instead of the
    // ones copied in below, which tests overwrite.
    fs::remove(root / "AssetLinks.txt");
    const char* source = std::getenv("BRK_SOURCE_DIR");
    // With the variable unset nothing is copied in, and the root holds what the build folder had,
    // less the links file.
    if (source) {
      fs::copy(fs::path(source) / "demo/assets/Assets/GameMain/Lua", root / "Assets/GameMain/Lua",
               fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
    return root;
  }
  static std::string ScriptedPath() {
    const char* source = std::getenv("BRK_SOURCE_DIR");
    // Without BRK_SOURCE_DIR the path is relative, so the file is found only from the source root
    // as working directory.
    return (fs::path(source ? source : ".") / "demo/scripted-path.input").string();
  }
  fs::path LaunchModule(const fs::path& root) const {
    return root / "Assets/GameMain/Lua/Base/LuaLaunch.lua.bytes";
  }
  static void Write(const fs::path& path, const std::string& text) {
    // Opening replaces an existing file, and the temporary stream closes at the end of the
    // statement, so the text is on disk before the program starts. The parent folder must exist; a
    // failed write is not reported.
    std::ofstream(path, std::ios::binary) << text;
  }
  // Arguments are fixed test words and temp paths without quotes.
  brktest::ToolRun Run(const std::string& args) const {
    // Only the program path is quoted. The shell splits args at spaces, which is how one string
    // carries several options.
    const std::string command = "'" + m_Exe + "' " + args;
    return brktest::RunShell(command);
  }
  // Keeps saved data inside the test's folder. Runs within one test share it unless the test
  // removes it in between.
  std::string Persistent() const { return "--persistent " + (m_Dir / "data").string(); }

  std::string m_Exe;
  fs::path m_DemoAssets;
  fs::path m_Dir;
};

// Command lines that can not run: status 2 and a message naming the problem.
TEST_F(BrackenlyProgram, CommandLineErrors) {
  // Each row holds the arguments, the expected status and pieces the output must contain, in any
  // order. The number rows fail in different ways: 0 is a number below the minimum, "many" is no
  // number, and the 23 digits exceed 64 bits, which end near 1.8 * 10^19. "0x10" has the
  // WIDTHxHEIGHT shape but a width of 0. The last three rows ask for help, which is no error and
  // ends with 0.
  struct Case {
    std::string args;
    int status;
    std::vector<std::string> said;
  } cases[] = {
      {"", 2, {"a subcommand is required", "run"}},
      {"play", 2, {"unknown subcommand 'play'", "run"}},
      {"run --frames 0", 2, {"--frames", "1 or more, not 0"}},
      {"run --frames many", 2, {"--frames", "'many' is not a whole number"}},
      {"run --frames 99999999999999999999999", 2, {"--frames", "too large"}},
      {"run --dt -1", 2, {"--dt", "above 0"}},
      {"run --dt fast", 2, {"--dt", "'fast' is not a number of seconds"}},
      {"run --assets /nonexistent/brackenly-assets", 2, {"--assets", "/nonexistent/brackenly-assets", "does not exist"}},
      {"run --language Frnch", 2, {"--language", "'Frnch' is not a language name", "French", "ChineseSimplified"}},
      {"run --language english", 2, {"'english' is not a language name", "case-sensitive"}},
      {"run --log-level loud", 2, {"--log-level", "'loud' is not one of debug, info, warning, error"}},
      {"run --sdk-config /nonexistent/sdk.json", 2, {"--sdk-config", "does not exist"}},
      {"run --no-such-option", 2, {"--no-such-option"}},
      {"run --window --input /etc/hostname", 2, {"--input", "cannot be used with --window"}},
      {"run --screenshot-size 100", 2, {"--screenshot-size", "'100' is not a picture size", "WIDTHxHEIGHT"}},
      {"run --screenshot-size 0x10", 2, {"'0x10' is not a picture size"}},
            {"test --assets /nonexistent/brackenly-assets", 2, {"--assets", "does not exist"}},
      {"test --frame-budget 0", 2, {"--frame-budget"}},
      {"test /etc/hostname", 2, {"The test path '/etc/hostname' is outside the asset root", "test files are assets"}},
      {"test Assets/GameMain/Lua/Nowhere", 2, {"names no test file (*_test.lua.bytes)"}},
      {"--help", 0, {"run", "test"}},
      {"test --help", 0, {"--junit", "--frame-budget", "PATH"}},
      {"run --help", 0, {"--frames", "--language"}},
  };
  for (const Case& c : cases) {
    const brktest::ToolRun run = Run(c.args);
    // EXPECT lets the remaining rows run after a failure; the message repeats the arguments
    // because the rows have no name.
    EXPECT_EQ(run.status, c.status) << "brackenly " << c.args << "\n" << run.output;
    for (const std::string& part : c.said) {
      EXPECT_NE(run.output.find(part), std::string::npos) << "brackenly " << c.args << ": no '" << part << "' in\n"
                                                          << run.output;
    }
  }
}

// Runs of broken or cut-short games: each ends by itself with its status and
// one verdict line naming the cause.
TEST_F(BrackenlyProgram, StartUpFailuresStopLoudly) {
  // Each row starts from a fresh demo and changes at most one thing: the launch module, a removed
  // folder or the run's options. The last two rows leave the assets whole, so the start-up is cut
  // off by the limit in one and the game plays to its end in the other. That last run has 2400 *
  // 0.0333333, about 80 seconds of game time, to quit by itself.
  struct Case {
    const char* name;
    std::string launchModule;  // empty: the demo's own
    std::vector<std::string> removed;  // relative to the asset root
    std::string args;
    int status;
    std::vector<std::string> said;
  } cases[] = {
      {"launch module syntax error", "local x = = 1\n", {}, "--frames 200", 1,
       {"Run failed", "exit status 1", "the launch module 'Base/LuaLaunch'", "failed to load",
        "Assets/GameMain/Lua/Base/LuaLaunch.lua.bytes:1: unexpected symbol near '='"}},
      {"InitLuaFramework raises", "function InitLuaFramework() error('no save slot') end\n", {}, "--frames 200", 1,
       {"Run failed", "InitLuaFramework of the launch module", "no save slot",
        "Assets/GameMain/Lua/Base/LuaLaunch.lua.bytes:1: no save slot"}},
      {"missing module names its asset", "require('Base/Greting')\n", {}, "--frames 200", 1,
       {"no host module 'Base/Greting' (no asset 'Assets/GameMain/Lua/Base/Greting.lua.bytes')"}},
      // No frame limit: the run must end by itself once nothing can arrive.
      {"partial asset root", "", {"Assets/GameMain/DataTables"}, "", 1,
       {"the start-up can not finish (ProcedurePreload)", "Assets/GameMain/DataTables/Base/UISound.bytes",
        "Assets/GameMain/DataTables/Base/RoleHeadInfo.bytes"}},
      {"no Lua host template", "", {"Assets/GameMain/Templates/Component"}, "", 1,
       {"the start-up can not finish (ProcedurePreload)", "the Lua host failed", "LuaComponent.template"}},
      {"frame limit inside the start-up", "", {}, "--frames 2", 3,
       {"Run failed after 2 frames (exit status 3)", "the frame limit of 2 was reached during the start-up",
        "still waits for"}},
      // Played along its scripted path, at the path's own frame length.
      {"the demo quits by itself", "", {}, "--dt 0.0333333 --frames 2400 --input " + ScriptedPath(), 0,
       {"Run ended after", "the game quit (shutdown type Quit)", "ProcedurePreload: all", "entering ProcedureLua",
        "UI form 'Assets/GameMain/Templates/UI/UIPanel/LifeForm.template' opened"}},
  };
  for (const Case& c : cases) {
    // Adds the row's name to each failure below, since the checks themselves do not print it.
    SCOPED_TRACE(c.name);
    // The previous row's root must go first: fs::copy without an overwrite option throws on files
    // that exist, and removed or replaced assets would carry over. Its saved data goes too, so
    // every row begins as a first run.
    fs::remove_all(m_Dir / "assets");
    fs::remove_all(m_Dir / "data");
    const fs::path root = DemoCopy();
    // Changes come after the copy, which would otherwise put the demo's own files back.
    if (!c.launchModule.empty()) Write(LaunchModule(root), c.launchModule);
    for (const std::string& rel : c.removed) fs::remove_all(root / rel);
    // Rows without a frame length get 0.02 seconds. The scripted run brings its own, and the
    // option is not given twice.
    const std::string dt = c.args.find("--dt") == std::string::npos ? "--dt 0.02 " : "";
    const brktest::ToolRun run = Run("run " + dt + "--assets " + root.string() + " " + Persistent() + " " + c.args);
    EXPECT_EQ(run.status, c.status) << run.output;
    for (const std::string& part : c.said) {
      EXPECT_NE(run.output.find(part), std::string::npos) << "no '" << part << "' in\n" << run.output;
    }
    // The two counts are added so that exactly one verdict of either kind passes: 0 would be a
    // silent end, 2 a repeated or contradicting one.
    EXPECT_EQ(CountOf(run.output, "Run ended") + CountOf(run.output, "Run failed"), 1U) << run.output;
  }
}

// A beat that fails every frame: logged in full once, then counted.
TEST_F(BrackenlyProgram, RepeatedScriptErrorIsCounted) {
  const fs::path root = DemoCopy();
  Write(LaunchModule(root), R"(
function InitLuaFramework()
  Brackenly.GameEntry.LuaMgr.GetLuaLooperHelper:LuaSetInit(function() error("beat broke") end)
end
)");
  // 120 frames leave some for the start-up and still enough failing beats to reach the message for
  // 100 repeats.
  const brktest::ToolRun run = Run("run --dt 0.02 --frames 120 --assets " + root.string() + " " + Persistent());
  // Errors in the beat do not fail the run: the limit is reached after the start-up, so the status
  // is 0 and not 3.
  EXPECT_EQ(run.status, 0) << run.output;
  // One traceback for the whole run shows that the later errors were not logged in full again.
  EXPECT_EQ(CountOf(run.output, "stack traceback"), 1U) << run.output;
  EXPECT_NE(run.output.find("Lua error in frame beat of the looper: Assets/GameMain/Lua/Base/LuaLaunch.lua.bytes:3: "
                            "beat broke"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("Lua error in frame beat of the looper repeated 100 times so far"), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("times in all"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("script errors logged"), std::string::npos) << run.output;
}

// The quick start: one Lua file runs on the built-in starter assets, and
// "new" writes a root that runs as it stands.
TEST_F(BrackenlyProgram, ScriptAndNewProjectRun) {
  // The script quits as soon as it is started, so the limit of 300 frames only stops a run that
  // went wrong.
  Write(m_Dir / "hello.lua", R"(
function InitLuaFramework()
  print("hello, " .. Brackenly.LocalizationExtension.GetStringForint(Brackenly.GameEntry.Localization, 1001))
  Brackenly.GameEntry.Base:Shutdown(Brackenly.ShutdownType.Quit)
end
)");
  const brktest::ToolRun script = Run("run --dt 0.02 --frames 300 --script " + (m_Dir / "hello.lua").string() + " " +
                                Persistent());
  EXPECT_EQ(script.status, 0) << script.output;
  // "hello, " comes from the script and the rest from text 1001 of the starter assets, so this one
  // line shows that both were used.
  EXPECT_NE(script.output.find("hello, Hello from Brackenly!"), std::string::npos) << script.output;
  EXPECT_NE(script.output.find("the game quit"), std::string::npos) << script.output;

  // This file exists but does not parse, so the command line is accepted and the game fails with
  // 1; the missing file further down is refused with 2.
  Write(m_Dir / "broken.lua", "this is not Lua\n");
  const brktest::ToolRun broken = Run("run --dt 0.02 --frames 300 --script " + (m_Dir / "broken.lua").string() + " " +
                                Persistent());
  EXPECT_EQ(broken.status, 1) << broken.output;
  // The error speaks of 'Base/LuaLaunch', a name the user never typed, so the output must also tie
  // it to the file given.
  EXPECT_NE(broken.output.find("Running '" + (m_Dir / "broken.lua").string() + "' as the launch module"),
            std::string::npos)
      << broken.output;
  EXPECT_NE(broken.output.find("the launch module 'Base/LuaLaunch'"), std::string::npos) << broken.output;

  EXPECT_EQ(Run("run --script " + (m_Dir / "missing.lua").string()).status, 2);
  // Both paths exist here, so the refusal can only come from giving --script and --assets
  // together.
  EXPECT_EQ(Run("run --script " + (m_Dir / "hello.lua").string() + " --assets " + m_Dir.string()).status, 2);

  const fs::path project = m_Dir / "mygame";
  const brktest::ToolRun created = Run("new " + project.string());
  // ASSERT, because everything after this needs the created project.
  ASSERT_EQ(created.status, 0) << created.output;
  // Takes one sample from each part of the new root: a script, a form template, a data table and a
  // dictionary.
  EXPECT_TRUE(fs::is_regular_file(project / "Assets/GameMain/Lua/Base/LuaLaunch.lua.bytes"));
  EXPECT_TRUE(fs::is_regular_file(project / "Assets/GameMain/Templates/UI/UIPanel/HelloForm.template"));
  EXPECT_TRUE(fs::is_regular_file(project / "Assets/GameMain/DataTables/Base/RoleHeadInfo.bytes"));
  EXPECT_TRUE(fs::is_regular_file(project / "Assets/GameMain/Localization/English/Dictionaries/Default.bytes"));
  // The game is expected to say goodbye after 60 frames, so with a limit of 600 the status 0 and
  // "the game quit" show that it ended by itself.
  const brktest::ToolRun played = Run("run --dt 0.02 --frames 600 --assets " + project.string() + " " + Persistent());
  EXPECT_EQ(played.status, 0) << played.output;
  for (const char* part : {"[Hello] Hello from Brackenly!", "[Hello] role head 1: RoleHead/Boy",
                           "[Hello] form open (serial id", "HelloForm.template' opened", "the game quit",
                           "[Hello] goodbye after 60 frames"}) {
    EXPECT_NE(played.output.find(part), std::string::npos) << "no '" << part << "' in\n" << played.output;
  }
  // The folder now holds the project, so a second "new" must refuse it instead of writing over the
  // user's files.
  const brktest::ToolRun again = Run("new " + project.string());
  EXPECT_EQ(again.status, 2) << again.output;
  EXPECT_NE(again.output.find("not an empty folder"), std::string::npos) << again.output;
}

// `brackenly test` as CI runs it: a line per test, the summary, the JUnit
// file and an exit status that follows the results.
TEST_F(BrackenlyProgram, TestCommandReportsAndItsStatusFollows) {
  const fs::path root = DemoCopy();
  const fs::path tests = root / "Assets/GameMain/Lua/Tests";
  // The demo's own tests are removed so that the counts below depend only on the files written
  // here.
  fs::remove_all(tests);
  fs::create_directories(tests);
  // All three runs share this root, the saved data and one junit.xml path.
  const std::string common = "test --assets " + root.string() + " " + Persistent() + " --junit " +
                             (m_Dir / "junit.xml").string();
  // Finding no test files counts as a failure with status 4, so an empty folder can not pass for a
  // good result.
  const brktest::ToolRun none = Run(common);
  EXPECT_EQ(none.status, 4) << none.output;
  EXPECT_NE(none.output.find("No test files"), std::string::npos) << none.output;

  // The test never waits for a frame, hence "(0 frames)" in its line.
  Write(tests / "Game_test.lua.bytes", "it('boots', function()\n  assert.is_function(InitLuaFramework)\nend)\n");
  const brktest::ToolRun pass = Run(common);
  EXPECT_EQ(pass.status, 0) << pass.output;
  EXPECT_NE(pass.output.find("PASS    boots (0 frames)"), std::string::npos) << pass.output;
  EXPECT_NE(pass.output.find("Tests: 1 passed, 0 failed, 0 errors, 0 timed out (1 test in 1 file)."),
            std::string::npos) << pass.output;

  Write(tests / "Wrong_test.lua.bytes", "it('counts', function()\n  wait_frames(2)\n  assert.are.same({1}, {2})\nend)\n");
  const brktest::ToolRun fail = Run(common + " --dt 0.05");
  EXPECT_EQ(fail.status, 4) << fail.output;
  EXPECT_NE(fail.output.find("FAIL    counts (Assets/GameMain/Lua/Tests/Wrong_test.lua.bytes:3, 2 frames)"),
            std::string::npos) << fail.output;
  // Read only after the last run, whose report has to be the one in the file: two tests, and 2 *
  // 0.05 = 0.100 seconds for the one that waited.
  std::ifstream junit(m_Dir / "junit.xml");
  const std::string xml((std::istreambuf_iterator<char>(junit)), std::istreambuf_iterator<char>());
  EXPECT_NE(xml.find("tests=\"2\" failures=\"1\" errors=\"0\""), std::string::npos) << xml;
  EXPECT_NE(xml.find("time=\"0.100\""), std::string::npos) << "two frames of --dt 0.05\n" << xml;
}

}  // namespace
