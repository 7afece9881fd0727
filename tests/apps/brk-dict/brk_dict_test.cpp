// Runs the brk-dict tool on fixtures in a temp folder.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "framework/core/binary_reader.h"
#include "game/localization/csv_localization_helper.h"
#include "game/localization/xml_localization_helper.h"

// POSIX leaves this declaration to the program. It is passed to posix_spawn so the tool runs with
// the test's own environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using framework::Language;
using framework::LocalizationManager;

// The exit code stays -1 if the tool could not be started, and is also -1 if a signal ended it.
struct RunResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Reads raw bytes, as record files are binary. A file that cannot be opened gives an empty string,
// so the comparison that follows fails instead of this helper.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // tool is started on it.
  std::ofstream(path, std::ios::binary) << text;
}

// Each test writes its fixtures into a temp folder of its own, runs the built tool on them through
// Run, and reads the results with the game's own parsers instead of a second copy of the format.
class BrkDictTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "brk-dict-test-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a writable buffer, and afterwards
    // the pattern holds the real folder name.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    m_Dir = pattern;
  }
  void TearDown() override { fs::remove_all(m_Dir); }

  // Runs the tool without a shell; output goes through files in the temp folder.
  RunResult Run(const std::vector<std::string>& args) {
    // By convention the first argument is the program itself. Its path is fixed at build time.
    std::vector<std::string> argv = {BRK_DICT_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    // posix_spawn wants a null-terminated array of char pointers. These point into the strings of
    // argv, which must not change until the call is done.
    std::vector<char*> raw;
    for (auto& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);
    std::string outPath = (m_Dir / ".stdout").string(), errPath = (m_Dir / ".stderr").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptors 1 and 2 are stdout and stderr. Truncating matters because a test may call Run
    // several times on the same two files, and older, longer output would otherwise show through.
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    RunResult result;
    // Returns an error number directly, with 0 for success. The path is used as it stands, without
    // a search through PATH.
    int rc = posix_spawn(&pid, raw[0], &actions, nullptr, raw.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
      ADD_FAILURE() << "cannot start " << raw[0];
      return result;
    }
    int status = 0;
    // The output files are complete only after the tool has ended, so the wait comes before
    // reading them.
    waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = ReadFile(outPath);
    result.err = ReadFile(errPath);
    return result;
  }

  fs::path Write(const std::string& name, const std::string& text) {
    WriteFile(m_Dir / name, text);
    return m_Dir / name;
  }

  // Entries of a record file as the game reads it.
  static std::map<std::string, std::string> LoadRecords(const fs::path& path, std::vector<std::string> keys) {
    // Returns the entries found among the given keys. A listed key missing from the file is left
    // out, so the caller's comparison shows it, and the count check below catches entries the
    // caller did not list.
    std::string bytes = ReadFile(path);
    LocalizationManager manager;
    EXPECT_TRUE(Brackenly::CSVLocalizationHelper().ParseData(
        manager, {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, 0, static_cast<int>(bytes.size()),
        {}));
    std::map<std::string, std::string> out;
    for (const auto& k : keys) {
      if (auto* v = manager.GetRawString(k)) out[k] = *v;
    }
    EXPECT_EQ(manager.Count(), out.size());
    return out;
  }

  fs::path m_Dir;
};

// Covers the awkward cases at once: English is split over two Dictionary elements that must be
// merged, and there is an escaped quote and line break, a negative key, the largest 32-bit key and
// an empty value.
const char* kTwoLanguages = R"(<?xml version="1.0" encoding="UTF-8"?>
<Dictionaries>
  <Dictionary Language="English">
    <String Key="1001" Value="Hello &quot;you&quot;&#10;there" />
    <String Key="-3" Value="minus" />
  </Dictionary>
  <Dictionary Language="ChineseSimplified">
    <String Key="1001" Value="你好" />
  </Dictionary>
  <Dictionary Language="English">
    <String Key="2147483647" Value="" />
  </Dictionary>
</Dictionaries>
)";

TEST_F(BrkDictTest, CompileOneLanguage) {
  fs::path in = Write("Story.xml", kTwoLanguages);
  // The "out" folder does not exist yet; the tool has to create it.
  fs::path out = m_Dir / "out" / "Story.bytes";
  RunResult r = Run({"compile", in.string(), out.string(), "--language", "English"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(LoadRecords(out, {"1001", "-3", "2147483647"}),
            (std::map<std::string, std::string>{{"1001", "Hello \"you\"\nthere"}, {"-3", "minus"}, {"2147483647", ""}}));
  // exact bytes of the record format for a small case
  fs::path small = Write("Small.xml", R"(<Dictionaries><Dictionary Language="English"><String Key="200" Value="ab"/></Dictionary></Dictionaries>)");
  ASSERT_EQ(Run({"compile", small.string(), (m_Dir / "s.bytes").string(), "--language", "English"}).exitCode, 0);
  // The record reads: 5 bytes follow, key 200, text length 2, "ab". Key 200 does not fit in 7
  // bits, so it is stored as 0xC8, holding the low bits 72 with a continuation mark, then 1 for
  // 128: 72 + 128 = 200. The literal is split because "\x02ab" would be read as one long hex
  // escape.
  EXPECT_EQ(ReadFile(m_Dir / "s.bytes"), std::string("\x05\xC8\x01\x02" "ab"));
}

TEST_F(BrkDictTest, CompileEveryLanguageToOutDir) {
  // The mark's three bytes stand before the XML declaration, and the tool must accept them.
  fs::path in = Write("Default.xml", "\xEF\xBB\xBF" + std::string(kTwoLanguages));  // with a byte-order mark
  fs::path dir = m_Dir / "assets";
  // Without --language each language is written to its own subfolder, under the input's name with
  // the ending .bytes.
  RunResult r = Run({"compile", in.string(), "--out-dir", dir.string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Two entries come from the first English element and one from the last.
  EXPECT_EQ(LoadRecords(dir / "English" / "Default.bytes", {"1001", "-3", "2147483647"}).size(), 3u);
  EXPECT_EQ(LoadRecords(dir / "ChineseSimplified" / "Default.bytes", {"1001"}),
            (std::map<std::string, std::string>{{"1001", "你好"}}));
  size_t files = 0;
  // Each regular file adds one and each folder adds nothing, so any leftover would raise the count
  // above two.
  for (const auto& e : fs::recursive_directory_iterator(dir)) files += e.is_regular_file();
  EXPECT_EQ(files, 2u);  // no temporary files left behind
}

TEST_F(BrkDictTest, DumpRoundTrips) {
  fs::path in = Write("Default.xml", kTwoLanguages);
  fs::path dir = m_Dir / "Localization";
  ASSERT_EQ(Run({"compile", in.string(), "--out-dir", dir.string()}).exitCode, 0);
  fs::path bytes = dir / "English" / "Default.bytes";

  // language from the folder name; written to a file
  fs::path xml = m_Dir / "back.xml";
  RunResult r = Run({"dump", bytes.string(), xml.string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  LocalizationManager manager;
  // No language was passed to the dump, so English can only have come from the folder name. The
  // manager is set to it before the XML is parsed.
  manager.SetLanguage(Language::English);
  EXPECT_TRUE(Brackenly::XmlLocalizationHelper().ParseData(manager, ReadFile(xml), {}));
  EXPECT_EQ(manager.Count(), 3u);
  // The quote and the line break have been through both directions, XML to records and back, and
  // must come out unchanged.
  EXPECT_EQ(manager.GetString("1001"), "Hello \"you\"\nthere");

  // explicit language; to standard output
  r = Run({"dump", bytes.string(), "--language", "German"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("<Dictionary Language=\"German\">"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Key=\"-3\" Value=\"minus\""), std::string::npos) << r.out;
}

TEST_F(BrkDictTest, BadXmlInput) {
  struct Case {
    const char* name;
    std::string xml;
    std::string expected;  // after "<file>:"
  } cases[] = {
      {"malformed", "<Dictionaries>\n<Dictionary Language=\"English\">\n<String Key=\"1\" Value=\"a\">\n</Dictionary>",
       "4: malformed XML"},
      {"wrong root", "<Dictionary Language=\"English\"/>", "1: the document element is 'Dictionary'"},
      {"no Language", "<Dictionaries>\n<Dictionary>\n</Dictionary></Dictionaries>",
       "2: Dictionary without a 'Language' attribute"},
      {"unknown language", "<Dictionaries>\n<Dictionary Language=\"english\"/></Dictionaries>",
       "2: unknown language 'english'"},
      {"no Key", "<Dictionaries><Dictionary Language=\"English\">\n\n<String Value=\"a\"/></Dictionary></Dictionaries>",
       "3: String without a 'Key' attribute"},
      {"no Value", "<Dictionaries><Dictionary Language=\"English\">\n<String Key=\"7\"/></Dictionary></Dictionaries>",
       "2: key '7': String without a 'Value' attribute"},
      {"empty key", "<Dictionaries><Dictionary Language=\"English\">\n<String Key=\"\" Value=\"a\"/></Dictionary></Dictionaries>",
       "2: key '': empty key"},
      {"text key", "<Dictionaries><Dictionary Language=\"English\">\n<String Key=\"Title\" Value=\"a\"/></Dictionary></Dictionaries>",
       "2: key 'Title': key is not a 32-bit integer"},
      {"leading zero", "<Dictionaries><Dictionary Language=\"English\">\n<String Key=\"007\" Value=\"a\"/></Dictionary></Dictionaries>",
       "2: key '007': key is not a 32-bit integer"},
      {"too large", "<Dictionaries><Dictionary Language=\"English\">\n<String Key=\"2147483648\" Value=\"a\"/></Dictionary></Dictionaries>",
       "2: key '2147483648': key is not a 32-bit integer"},
      {"duplicate", "<Dictionaries><Dictionary Language=\"English\">\n<String Key=\"5\" Value=\"a\"/></Dictionary>\n"
                    "<Dictionary Language=\"English\">\n<String Key=\"5\" Value=\"b\"/></Dictionary></Dictionaries>",
       "4: key '5': duplicate key in language 'English' (first defined at line 2)"},
      {"no dictionaries", "<Dictionaries/>", " no Dictionary elements"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path in = Write("Bad.xml", c.xml);
    fs::path dir = m_Dir / "bad-out";
    RunResult r = Run({"compile", in.string(), "--out-dir", dir.string()});
    EXPECT_NE(r.exitCode, 0);
    // The message has the form file:line: text, with the input path exactly as it was given.
    EXPECT_NE(r.err.find(in.string() + ":" + c.expected), std::string::npos) << r.err;
    // The input must be checked in full before anything is written: a refused file may not leave
    // even an empty output folder. All rows share this folder, so none of them may create it.
    EXPECT_FALSE(fs::exists(dir));
  }
}

TEST_F(BrkDictTest, BadCommandLines) {
  fs::path in = Write("D.xml", kTwoLanguages);
  std::string out = (m_Dir / "o.bytes").string();
  // The rows pair a wrong command line with a part of its message. For the missing file only the
  // file name is expected, as the wording is left open. The dump row passes an XML file where
  // records belong, yet the complaint must be about the language.
  struct Case {
    std::vector<std::string> args;
    const char* expected;
  } cases[] = {
      {{"compile", in.string(), out}, "needs --language"},
      {{"compile", in.string()}, "either an output file or --out-dir"},
      {{"compile", in.string(), out, "--out-dir", m_Dir.string(), "--language", "English"}, "not both"},
      {{"compile", in.string(), out, "--language", "Klingon"}, "unknown language 'Klingon'"},
      {{"compile", in.string(), out, "--language", "German"}, "no Dictionary for language 'German'"},
      {{"compile", (m_Dir / "missing.xml").string(), out, "--language", "English"}, "missing.xml"},
      {{"dump", in.string(), "--language", "english"}, "unknown language 'english'"},
      {{}, "A subcommand is required"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    RunResult r = Run(c.args);
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.err.find(c.expected), std::string::npos) << r.err;
  }
  // Checked once after the loop, as every row that names an output file names this one.
  EXPECT_FALSE(fs::exists(out));
}

TEST_F(BrkDictTest, DumpRejectsBadRecords) {
  // The bytes are given with an explicit length, since the 7-bit row ends in a zero byte that a
  // plain C string would lose. The truncated row promises 4 bytes and has 3. In the duplicate row
  // the first record takes 4 bytes, so the second starts at offset 4. The 7-bit row carries a
  // continuation mark on all of its first five bytes, and a 32-bit number has no more than five.
  // Byte 0xFF cannot occur in UTF-8, and character 1 is not allowed in XML 1.0.
  struct Case {
    const char* name;
    std::string bytes;
    const char* expected;
  } cases[] = {
      {"truncated", std::string("\x04\x01\x02" "a", 4), "record 0 (offset 0): record length 4 does not fit the 3 bytes left"},
      {"duplicate", std::string("\x03\x01\x01" "a" "\x03\x01\x01" "b", 8), "record 1 (offset 4): duplicate key 1"},
      {"bad 7-bit", std::string("\x80\x80\x80\x80\x80\x00", 6), "record 0 (offset 0): 7 bit encoded int is invalid."},
      {"not UTF-8", std::string("\x03\x01\x01\xFF", 4), "record 0 (offset 0): value of key 1 is not valid UTF-8"},
      {"control character", std::string("\x03\x01\x01\x01", 4), "record 0 (offset 0): value of key 1 holds a control"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The folder name supplies the language, so the only thing left to complain about is the
    // content.
    fs::path in = Write("English/Bad.bytes", c.bytes);
    RunResult r = Run({"dump", in.string()});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.err.find(in.string() + ": " + c.expected), std::string::npos) << r.err;
  }
}

TEST_F(BrkDictTest, DemoDictionariesCompileForBothLanguages) {
  const char* source = std::getenv("BRK_SOURCE_DIR");
  // The test needs this variable to find the demo files, and a path must not be built from a null
  // pointer.
  ASSERT_NE(source, nullptr);
  fs::path in = fs::path(source) / "demo" / "dictionaries" / "Default.xml";
  ASSERT_EQ(Run({"compile", in.string(), "--out-dir", (m_Dir / "demo").string()}).exitCode, 0);
  for (const char* language : {"English", "ChineseSimplified"}) {
    // The compiled files are read back as the game would read them, so this checks the shipped
    // dictionaries and the tool together.
    std::string bytes = ReadFile(m_Dir / "demo" / language / "Default.bytes");
    LocalizationManager manager;
    EXPECT_TRUE(Brackenly::CSVLocalizationHelper().ParseData(
        manager, {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, 0, static_cast<int>(bytes.size()),
        {}));
    EXPECT_TRUE(manager.HasRawString("101")) << language;  // the dialogs' default confirm text
  }
}

TEST(BuiltinDictionary, ParsesForBothLanguages) {
  const char* source = std::getenv("BRK_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  // Read straight as XML without the tool, which would refuse it: keys such as
  // "Dialog.ConfirmButton" are not 32-bit integers.
  std::string text = ReadFile(fs::path(source) / "demo" / "builtin" / "DefaultDictionary.xml");
  for (Language language : {Language::English, Language::ChineseSimplified}) {
    LocalizationManager manager;
    manager.SetLanguage(language);
    EXPECT_TRUE(Brackenly::XmlLocalizationHelper().ParseData(manager, text, {}));
    // Each key must exist in both languages, so a translation added to one and forgotten in the
    // other fails here.
    for (const char* key : {"101", "Dialog.ConfirmButton", "Dialog.NoNetworkTitle", "Dialog.NoNetworkContent",
                            "ForceUpdate.Title", "ForceUpdate.Message", "ForceUpdate.UpdateButton",
                            "ForceUpdate.QuitButton", "UpdateResourceViaCarrierDataNetwork.Message",
                            "UpdateResourceViaCarrierDataNetwork.UpdateButton", "UpdateResource.Tips"}) {
      EXPECT_TRUE(manager.HasRawString(key)) << key;
    }
    std::vector<std::string> args = {"1", "2", "3", "4", "5", "6"};
    // Six arguments must fill every placeholder in the text; an opening brace left over would mean
    // that a translation asks for more or is misspelled.
    EXPECT_EQ(manager.GetString("UpdateResource.Tips", args).find('{'), std::string::npos);
  }
}

}  // namespace
