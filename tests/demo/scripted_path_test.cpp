// The demo as its README plays it: the brackenly program replays the demo's
// scripted path headless, and the game's state at the end is checked where
// it lives: the log, the saved record in the player-prefs store (decoded
// with the demo's own save schema), the settings file, and a second start.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/message.h>
#include <rapidjson/document.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>

#include "framework/filesystem/file_system.h"
#include "tests/framework/support/tool_runner.h"

namespace {

namespace fs = std::filesystem;
namespace pb = google::protobuf;
using ::testing::HasSubstr;
using ::testing::Not;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The saved record "LifeSave", decoded with the committed save schema.
class SavedRecord {
 public:
  SavedRecord(const fs::path& schemaFile, const fs::path& store) {
    pb::FileDescriptorSet set;
    if (!set.ParseFromString(ReadText(schemaFile))) return;
    for (const auto& file : set.file()) m_Pool.BuildFile(file);
    const pb::Descriptor* type = m_Pool.FindMessageTypeByName("demo.save.LifeSave");
    if (!type) return;
    auto container = framework::FileSystem::Open(store.string(), framework::FileSystemAccess::Read);
    if (!container) return;
    std::optional<std::string> bytes = container->ReadFile("LifeSave");
    if (!bytes) return;
    m_Message.reset(m_Factory.GetPrototype(type)->New());
    if (!m_Message->ParseFromString(*bytes)) m_Message.reset();
  }
  bool Ok() const { return m_Message != nullptr; }
  const pb::Message& Record() const { return *m_Message; }
  const pb::Message& Character() const {
    const pb::FieldDescriptor* field = m_Message->GetDescriptor()->FindFieldByName("character");
    return m_Message->GetReflection()->GetMessage(*m_Message, field);
  }
  static int Int(const pb::Message& message, const char* name) {
    return message.GetReflection()->GetInt32(message, message.GetDescriptor()->FindFieldByName(name));
  }
  static std::string Text(const pb::Message& message, const char* name) {
    return message.GetReflection()->GetString(message, message.GetDescriptor()->FindFieldByName(name));
  }
  int Count(const char* name) const {
    return m_Message->GetReflection()->FieldSize(*m_Message, m_Message->GetDescriptor()->FindFieldByName(name));
  }
  bool Finished() const {
    return m_Message->GetReflection()->GetBool(*m_Message, m_Message->GetDescriptor()->FindFieldByName("finished"));
  }
  std::string Language(int index) const {
    return m_Message->GetReflection()->GetRepeatedString(*m_Message, m_Message->GetDescriptor()->FindFieldByName("languages"),
                                                         index);
  }

 private:
  pb::DescriptorPool m_Pool;
  pb::DynamicMessageFactory m_Factory;
  std::unique_ptr<pb::Message> m_Message;
};

class DemoScriptedPath : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* exe = std::getenv("BRACKENLY_EXE");
    const char* source = std::getenv("BRK_SOURCE_DIR");
    const char* binary = std::getenv("BRK_BINARY_DIR");
    ASSERT_TRUE(exe && source && binary) << "run through ctest";
    m_Exe = exe;
    m_Source = source;
    m_Assets = fs::path(binary) / "demo/assets";
    m_Dir = fs::temp_directory_path() / ("brk_demo_path_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_Dir);
    fs::create_directories(m_Dir);
  }
  void TearDown() override { fs::remove_all(m_Dir); }

  // Plays the demo with the persistent folder of this test; `extra` are
  // fixed words and temp paths without quotes.
  brktest::ToolRun Play(const std::string& extra) const {
    const std::string command = "'" + m_Exe + "' run --assets '" + m_Assets.string() + "' --persistent '" +
                                Persistent().string() + "' --dt 0.0333333 --lua-watchdog 10 " + extra;
    return brktest::RunShell(command);
  }
  std::string PathInput() const { return "--input '" + (m_Source / "demo/scripted-path.input").string() + "'"; }
  fs::path Persistent() const { return m_Dir / "data"; }
  SavedRecord Saved() const {
    return SavedRecord(m_Source / "demo/assets/Assets/GameMain/Lua/PlayerPrefs/Protocol/DemoSave.pb.bytes",
                       Persistent() / "PlayerPrefs_PB_2048.dat");
  }
  // The JSON summary the launch module prints when the game shuts down.
  static rapidjson::Document Summary(const std::string& output) {
    rapidjson::Document summary;
    const std::string marker = "[LuaLaunch] DestroyLuaFramework: ";
    const std::size_t at = output.rfind(marker);
    if (at == std::string::npos) return summary;
    const std::size_t end = output.find('\n', at);
    summary.Parse(output.substr(at + marker.size(), end - at - marker.size()).c_str());
    return summary;
  }
  static int Count(const std::string& text, const std::string& pattern) {
    const std::regex re(pattern);
    return static_cast<int>(std::distance(std::sregex_iterator(text.begin(), text.end(), re), std::sregex_iterator()));
  }

  std::string m_Exe;
  fs::path m_Source, m_Assets, m_Dir;
};

// The whole path: the character created by tap, twenty years with their
// events, Chinese switched on in game, every screen on the way, and the end
// state agreeing in the log, the saved record and the settings.
TEST_F(DemoScriptedPath, PlaysTheLifeToItsEndAndSavesIt) {
  const brktest::ToolRun run = Play("--frames 2400 " + PathInput());
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string& out = run.output;
  EXPECT_THAT(out, HasSubstr("the game quit (shutdown type Quit) before the frame limit of 2400"));
  EXPECT_THAT(out, Not(HasSubstr("[error]")));
  EXPECT_THAT(out, Not(HasSubstr("[warning]")));
  EXPECT_THAT(out, Not(HasSubstr("no choice within")));  // every choice came from the path
  EXPECT_THAT(out, HasSubstr("[CreateRole] created: Mei (role 2), age 0, year 2000: Int 70, Charm 40, Health 70, Mood 70"));
  EXPECT_THAT(out, HasSubstr("[Controls] focus on Option1"));  // one choice is made by keyboard
  EXPECT_EQ(Count(out, "\\[Controls\\] frame [0-9]+: key space: Option1"), 1);
  for (const char* screen : {"CreateRole", "Life", "Family", "Invest", "Achievements", "End"}) {
    EXPECT_EQ(Count(out, std::string("\\[LuaLaunch\\] screen ") + screen + " "), std::string(screen) == "Life" ? 3 : 1)
        << screen;
  }
  EXPECT_EQ(Count(out, "\\[Life\\] year [0-9]+: Mei turns [0-9]+"), 20);
  EXPECT_THAT(out, HasSubstr("[LuaLaunch] now playing in ChineseSimplified: 欢迎来到 Brackenly！"));
  EXPECT_THAT(out, HasSubstr("[Life] age 6: scripted event 2 '第一天上学'"));  // story texts in Chinese after the switch
  EXPECT_EQ(Count(out, "\\[Family\\] role model [0-9] shown"), 3);
  EXPECT_EQ(Count(out, "\\[Family\\] relation line [0-9]+ shown"), 2);
  EXPECT_EQ(Count(out, "\\[Family\\] head of model [1-3]: RoleHead/[A-Za-z]+ \\(found\\)"), 3);  // the packed atlas
  EXPECT_THAT(out, HasSubstr("[Family] family view closed: 5 models shown, 0 failed, 3 heads set"));
  EXPECT_THAT(out, HasSubstr("[Invest] tap at (30.00, -4.00): area 2 cleared; covered 1,3"));
  EXPECT_EQ(Count(out, "\\[Achievements\\] tween [12] done"), 2);
  EXPECT_THAT(out, HasSubstr("[SDK] logged in as desktop-user"));
  EXPECT_THAT(out, HasSubstr("[SDK] advert watched to the end"));
  EXPECT_THAT(out, HasSubstr("[Online] offline: no development server is set"));

  const int events = Count(out, "\\[Life\\] age [0-9]+: chose [12] ");
  const rapidjson::Document summary = Summary(out);
  ASSERT_TRUE(summary.IsObject()) << out;
  EXPECT_STREQ(summary["name"].GetString(), "Mei");
  EXPECT_EQ(summary["age"].GetInt(), 20);
  EXPECT_EQ(summary["year"].GetInt(), 2020);
  EXPECT_EQ(summary["events"].GetInt(), events);
  EXPECT_STREQ(summary["language"].GetString(), "ChineseSimplified");
  EXPECT_STREQ(summary["screen"].GetString(), "End");

  const SavedRecord saved = Saved();
  ASSERT_TRUE(saved.Ok()) << "no readable record 'LifeSave' in " << Persistent();
  EXPECT_EQ(SavedRecord::Text(saved.Character(), "name"), "Mei");
  EXPECT_EQ(SavedRecord::Int(saved.Character(), "role_id"), 2);
  EXPECT_EQ(SavedRecord::Int(saved.Character(), "age"), 20);
  EXPECT_EQ(SavedRecord::Int(saved.Character(), "year"), 2020);
  EXPECT_EQ(SavedRecord::Int(saved.Record(), "runs"), 1);
  EXPECT_EQ(saved.Count("events"), events);
  EXPECT_EQ(saved.Count("cleared_areas"), 1);
  EXPECT_GE(saved.Count("achievements"), 5);
  EXPECT_TRUE(saved.Finished());
  ASSERT_EQ(saved.Count("languages"), 2);
  EXPECT_EQ(saved.Language(0), "English");
  EXPECT_EQ(saved.Language(1), "ChineseSimplified");
  // The language is the player's choice for the next start.
  EXPECT_THAT(ReadText(Persistent() / "Settings.json"), HasSubstr(R"("Setting.Language": "ChineseSimplified")"));

  // The next start: the ended life is kept until a new one is made, in
  // Chinese; the path's language tap then brings English back.
  const brktest::ToolRun again = Play("--frames 2400 " + PathInput());
  ASSERT_EQ(again.status, 0) << again.output;
  EXPECT_THAT(again.output, HasSubstr("[LuaLaunch] run #2 on this device"));
  EXPECT_THAT(again.output, HasSubstr("[Texts] language ChineseSimplified; loading the texts of Story1"));
  EXPECT_THAT(again.output, HasSubstr("the saved life of Mei has ended; a new one begins"));
  EXPECT_THAT(again.output, HasSubstr("[LifeForm] frame 3: 3 options offered under '选择你的新人生'"));
  EXPECT_THAT(again.output, HasSubstr("[CreateRole] created: 梅 (role 2)"));
  const SavedRecord second = Saved();
  ASSERT_TRUE(second.Ok());
  EXPECT_EQ(SavedRecord::Int(second.Record(), "runs"), 2);
  ASSERT_EQ(second.Count("languages"), 2);  // the new life's own languages
  EXPECT_EQ(second.Language(0), "ChineseSimplified");
  EXPECT_EQ(second.Language(1), "English");
  EXPECT_THAT(ReadText(Persistent() / "Settings.json"), HasSubstr(R"("Setting.Language": "English")"));
}

// A life cut off mid-way goes on where its last save left it, with the same
// character, age and random sequence.
TEST_F(DemoScriptedPath, AnInterruptedLifeGoesOnAfterARestart) {
  const brktest::ToolRun first = Play("--frames 400 " + PathInput());
  ASSERT_EQ(first.status, 0) << first.output;
  EXPECT_THAT(first.output, HasSubstr("the frame limit of 400 was reached"));
  const SavedRecord cut = Saved();
  ASSERT_TRUE(cut.Ok());
  EXPECT_FALSE(cut.Finished());
  const int age = SavedRecord::Int(cut.Character(), "age");
  const int events = cut.Count("events");
  ASSERT_GT(age, 3);
  ASSERT_LT(age, 20);

  const brktest::ToolRun second = Play("--frames 100");
  ASSERT_EQ(second.status, 0) << second.output;
  EXPECT_THAT(second.output, HasSubstr("[LuaLaunch] run #2 on this device"));
  EXPECT_THAT(second.output, HasSubstr("[Life] continuing the saved life: Mei (role 2), age " + std::to_string(age) +
                                       ", year " + std::to_string(2000 + age)));
  EXPECT_THAT(second.output, HasSubstr("[Life] year " + std::to_string(2001 + age) + ": Mei turns " +
                                       std::to_string(age + 1)));
  const SavedRecord later = Saved();
  ASSERT_TRUE(later.Ok());
  EXPECT_EQ(SavedRecord::Int(later.Record(), "runs"), 2);
  EXPECT_GE(later.Count("events"), events);
  EXPECT_GE(SavedRecord::Int(later.Character(), "age"), age + 1);
}

// Without the path nobody chooses: each choice times out into its first
// option, and the run still plays on without errors to its frame limit.
TEST_F(DemoScriptedPath, WithoutInputTheChoicesTimeOut) {
  const brktest::ToolRun run = Play("--frames 300");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_THAT(run.output, HasSubstr("[CreateRole] no choice within 4.0 s: taking option 1"));
  EXPECT_THAT(run.output, HasSubstr("[CreateRole] created: Robin (role 1)"));
  EXPECT_THAT(run.output, Not(HasSubstr("[error]")));
}

// A machine without the Chinese font: the switch gives up waiting for it
// and loads the Chinese texts anyway; the game goes on.
TEST_F(DemoScriptedPath, AMissingChineseFontStillGivesChineseTexts) {
  const fs::path copy = m_Dir / "assets";
  fs::copy(m_Assets, copy, fs::copy_options::recursive);  // its link still serves the scripts from the source tree
  std::ofstream(copy / "Assets/GameMain/FontRichText/zh-CN/zh-CN_SDF_2048.asset", std::ios::trunc)
      << R"({ "file": "/usr/share/fonts/truetype/none/missing.ttf", "size": 32 })";
  m_Assets = copy;
  const brktest::ToolRun run = Play("--frames 600 " + PathInput());
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_THAT(run.output, HasSubstr("failed to load the font 'Assets/GameMain/FontRichText/zh-CN/zh-CN_SDF_2048.asset'"));
  EXPECT_THAT(run.output, HasSubstr("[Texts] the font of ChineseSimplified did not load within 5 s"));
  EXPECT_THAT(run.output, HasSubstr("[Texts] language ChineseSimplified ready: 2 dictionaries loaded, 0 failed"));
  EXPECT_THAT(run.output, HasSubstr("[LuaLaunch] now playing in ChineseSimplified: 欢迎来到 Brackenly！"));
}

// A damaged saved record is not fatal: the game says so and starts afresh.
TEST_F(DemoScriptedPath, AnUnreadableRecordStartsAfresh) {
  {
    fs::create_directories(Persistent());
    auto container = framework::FileSystem::Create((Persistent() / "PlayerPrefs_PB_2048.dat").string(),
                                                   framework::FileSystemAccess::ReadWrite, 64, 256);
    ASSERT_NE(container, nullptr);
    container->WriteFile("LifeSave", std::string("\xff\xff\xff\xff not protobuf", 17));
  }
  const brktest::ToolRun run = Play("--frames 60");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_THAT(run.output, HasSubstr("[Save] the saved record 'LifeSave' is unreadable; starting afresh"));
  EXPECT_THAT(run.output, HasSubstr("[LuaLaunch] run #1 on this device"));
  EXPECT_THAT(run.output, HasSubstr("[LuaLaunch] screen CreateRole"));
}

}  // namespace
