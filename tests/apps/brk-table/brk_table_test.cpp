// Runs the brk-table tool on small fixtures in a temporary folder.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Drives the brk-table program through the shell and checks how it turns tab-separated text into
// binary rows and back. Each test writes small files into a folder of its own, runs Tool with a
// command line, and looks at the exit status, the printed text and the files produced. Good tables
// must survive the round trip unchanged, and bad ones must be refused with a message that says
// where the trouble is. This struct carries the result of one run, with a status of -1 when the
// program could not be run or did not exit by itself.
struct ToolRun {
  int status;
  std::string output;  // standard output and error together
};

class BrkTable : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* exe = std::getenv("BRK_TABLE_EXE");
    ASSERT_NE(exe, nullptr) << "BRK_TABLE_EXE is not set";
    m_Exe = exe;
    // The process id and the test name keep tests that run at the same time out of each other's
    // folders.
    m_Dir = fs::temp_directory_path() / ("brk_table_test_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(m_Dir);
  }
  void TearDown() override { fs::remove_all(m_Dir); }

  std::string Path(const std::string& name) const { return (m_Dir / name).string(); }
  void Write(const std::string& name, const std::string& content) const {
    std::ofstream(Path(name), std::ios::binary) << content;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Arguments are fixed test words and temp paths without quotes.
  ToolRun Tool(const std::string& args) const {
    // The shell joins standard error to standard output, since popen reads just the latter. Only
    // the program's path is quoted, so paths inside `args` must not hold spaces.
    std::string command = "'" + m_Exe + "' " + args + " 2>&1";
    ToolRun run{-1, {}};
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
    int status = ::pclose(pipe);
    // pclose gives a wait status, not an exit code. A program ended by a signal has no exit code
    // and is reported as -1, which also fails the checks for a status other than 0.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
  }

  std::string m_Exe;
  fs::path m_Dir;
};

const char kSounds[] =
    "#\tId\t\tAssetDirectory\tAssetName\tLength\tPriority\tLoop\tVolume\tSpatialBlend\tMaxDistance\n"
    "\t1\tclick\tUI\tClick\t0.25\t0\tFalse\t1\t0\t100\n"
    "\r\n"
    "\t2\t\tAmbient\t\"Rain\"\t12\t1\ttrue\t0.6\t0.5\t30.5\n";

TEST_F(BrkTable, CompileDumpRoundTripIsStable) {
  Write("Sound.txt", kSounds);
  ToolRun compile = Tool("compile DRSound " + Path("Sound.txt") + " " + Path("Sound.bytes"));
  ASSERT_EQ(compile.status, 0) << compile.output;
  ToolRun dump = Tool("dump Sound " + Path("Sound.bytes") + " " + Path("Sound2.txt"));
  ASSERT_EQ(dump.status, 0) << dump.output;
  std::string text = Read("Sound2.txt");
  // The second row in its settled form: the quotes around Rain are gone and "true" has become
  // "True".
  EXPECT_NE(text.find("\t2\t\tAmbient\tRain\t12\t1\tTrue\t0.6\t0.5\t30.5\n"), std::string::npos) << text;
  ASSERT_EQ(Tool("compile DRSound " + Path("Sound2.txt") + " " + Path("Sound2.bytes")).status, 0);
  // The two texts differ in spelling but not in values, so compiling the dump must give the same
  // bytes as the first compile.
  EXPECT_EQ(Read("Sound.bytes"), Read("Sound2.bytes"));
  // without an output file the text goes to standard output
  ToolRun toStdout = Tool("dump DRSound " + Path("Sound.bytes"));
  EXPECT_EQ(toStdout.status, 0);
  EXPECT_EQ(toStdout.output, text);
}

TEST_F(BrkTable, BadCellNamesFileLineCellColumnAndType) {
  Write("Sound.txt", std::string(kSounds) + "\t3\t\tUI\tX\t1\tloud\tFalse\t1\t0\t1\n");
  ToolRun run = Tool("compile DRSound " + Path("Sound.txt") + " " + Path("Sound.bytes"));
  EXPECT_NE(run.status, 0);
  for (std::string part : {Path("Sound.txt"), std::string("line 5"), std::string("cell 6"), std::string("'Priority'"),
                           std::string("type int"), std::string("'loud'")})
    EXPECT_NE(run.output.find(part), std::string::npos) << part << " missing in: " << run.output;
  // A failed compile must leave no output file that a later step could take for a good table.
  EXPECT_FALSE(fs::exists(Path("Sound.bytes")));
}

TEST_F(BrkTable, DuplicateIdsAndBrokenBinaryFail) {
  Write("Music.txt", "\t1\t\tA\n\t1\t\tB\n");
  ToolRun dup = Tool("compile Music " + Path("Music.txt") + " " + Path("Music.bytes"));
  EXPECT_NE(dup.status, 0);
  EXPECT_NE(dup.output.find("line 2: Already exist '1'"), std::string::npos) << dup.output;

  Write("Broken.bytes", std::string("\x05\x01\x09", 3));
  ToolRun broken = Tool("dump DRMusic " + Path("Broken.bytes"));
  EXPECT_NE(broken.status, 0);
  EXPECT_NE(broken.output.find("record 1"), std::string::npos) << broken.output;
}

// A table of one class named as another: refused, naming the row, the cell
// and why, whether binary or text with a header line.
TEST_F(BrkTable, TableOfAnotherClassIsRefused) {
  Write("Sound.txt", kSounds);
  ASSERT_EQ(Tool("compile DRSound " + Path("Sound.txt") + " " + Path("Sound.bytes")).status, 0);
  // One command line and the pieces of text its output must contain, in no set order.
  struct Case {
    std::string args;
    std::vector<std::string> said;
  } cases[] = {
      {"dump DRMusic " + Path("Sound.bytes"),
       {Path("Sound.bytes"), "record 1", "row Id 1", "bytes are left after cell 3 (column 'AssetName', type string)",
        "does not hold DRMusic rows"}},
      {"dump UISound " + Path("Sound.bytes"),
       {"record 1", "row Id 1", "does not hold DRUISound rows"}},
      {"compile DRMusic " + Path("Sound.txt") + " " + Path("Music.bytes"),
       {Path("Sound.txt"), "header line, cell 3", "names 'AssetDirectory'", "DRMusic reads 'AssetName'"}},
  };
  for (const Case& c : cases) {
    ToolRun run = Tool(c.args);
    EXPECT_EQ(run.status, 1) << c.args << "\n" << run.output;
    for (const std::string& part : c.said)
      EXPECT_NE(run.output.find(part), std::string::npos) << c.args << ": no '" << part << "' in " << run.output;
  }
  EXPECT_FALSE(fs::exists(Path("Music.bytes")));
}

TEST_F(BrkTable, UnknownClassMissingFileAndList) {
  // The input file exists, though empty, so the class name is the one thing wrong with the
  // command.
  Write("x.txt", "");
  ToolRun unknown = Tool("compile DRNothing " + Path("x.txt") + " " + Path("x.bytes"));
  EXPECT_NE(unknown.status, 0);
  EXPECT_NE(unknown.output.find("Unknown row class 'DRNothing'"), std::string::npos) << unknown.output;
  ToolRun missing = Tool("dump DRSound " + Path("missing.bytes"));
  EXPECT_NE(missing.status, 0);
  EXPECT_NE(missing.output.find("missing.bytes"), std::string::npos);
  ToolRun list = Tool("list");
  EXPECT_EQ(list.status, 0);
  // Each row class is listed with its full name, a tab and the name without DR. The tests above
  // use both forms on the command line, as in "compile DRSound" and "dump Sound".
  EXPECT_NE(list.output.find("DRGameRolePetInfo\tGameRolePetInfo"), std::string::npos) << list.output;
  EXPECT_NE(list.output.find("DRUIForm\tUIForm"), std::string::npos);
  // Without a command the tool must fail, so a script that calls it wrongly does not go on as if
  // it had worked.
  EXPECT_NE(Tool("").status, 0);
}

}  // namespace
