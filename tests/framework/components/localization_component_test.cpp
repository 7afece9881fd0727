// Asynchronous dictionary reads of the localization component through the
// resource component, ending in events on the event component.
#include "framework/components/localization_component.h"

#include <gtest/gtest.h>

#include <any>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "framework/components/event_component.h"
#include "framework/components/resource_component.h"
#include "framework/core/app_environment.h"
#include "framework/core/exception.h"
#include "framework/localization/localization_events.h"
#include "framework/registry/component_registry.h"
#include "tests/framework/support/test_support.h"

namespace framework {
namespace {

// "key=value" lines; a line without '=' or a taken key stops the parse.
// Remembers which form the manager chose.
class LineReader final : public LocalizationReader {
 public:
  // The list belongs to the fixture and is held by reference, so a test can still read the
  // recorded forms after the reader has been handed over to the component.
  explicit LineReader(std::vector<std::string>& forms) : m_Forms(forms) {}
  bool ParseData(LocalizationManager& manager, std::string_view text, const std::any&) override {
    m_Forms.push_back("text");
    return ParseLines(manager, text);
  }
  bool ParseData(LocalizationManager& manager, std::span<const std::uint8_t> bytes, int start, int length,
                 const std::any&) override {
    m_Forms.push_back("bytes");
    // Only the window of `length` bytes beginning at `start` is text. The view points into the
    // caller's buffer without copying, so it must not be kept after the call.
    return ParseLines(manager, std::string_view(reinterpret_cast<const char*>(bytes.data()) + start, length));
  }

 private:
  // Entries go into the manager as they are read and nothing is rolled back, so a failing line
  // leaves the entries before it in place. Empty text succeeds without adding anything.
  static bool ParseLines(LocalizationManager& manager, std::string_view text) {
    while (!text.empty()) {
      // Without a further newline find() gives npos, which the clamp turns into the text size, so
      // an unterminated last line is still taken whole.
      const std::size_t end = std::min(text.find('\n'), text.size());
      const std::string_view line = text.substr(0, end);
      // Drops the line and its newline. For "a=1\nb=2" the first pass removes 4 characters; on the
      // second, end + 1 is 4 but only 3 are left, and remove_prefix beyond the size would be
      // undefined behaviour.
      text.remove_prefix(std::min(end + 1, text.size()));
      const std::size_t eq = line.find('=');
      // The npos test has to come first: npos + 1 wraps to 0, so a line without '=' would
      // otherwise be added with the whole line as both key and value. A second '=' belongs to the
      // value.
      if (eq == std::string_view::npos || !manager.AddRawString(line.substr(0, eq), line.substr(eq + 1))) return false;
    }
    return true;
  }
  std::vector<std::string>& m_Forms;
};

// One success or failure event, copied out of its arguments so that it can be checked after the
// handler has returned. ErrorMessage stays empty on success.
struct Outcome {
  bool Success;
  std::string AssetName;
  std::string ErrorMessage;
  std::any UserData;
};

class LocalizationComponentTest : public ::testing::Test {
 protected:
  // The asset root and the registry are set up before any component is added, so the components
  // start from this test's directory and not from what an earlier test left.
  void SetUp() override {
    AppEnvironment::Current().AssetRoot = m_Root.Path();
    ComponentRegistry::ResetForTests();
    engine::SceneObject* root = m_World.CreateObject("Root");
    m_Events = root->AddComponent<EventComponent>();
    root->AddComponent<ResourceComponent>();
    m_Localization = root->AddComponent<LocalizationComponent>();
    m_Localization->SetLocalizationReader(std::make_unique<LineReader>(m_Forms));
    // Both handlers append to the same list, so the order of m_Outcomes is the order in which the
    // events fired.
    m_Subscriptions.emplace_back(*m_Events, LoadDictionarySuccessEventArgs::EventId,
                                 [this](const void*, const GameEventArgs& e) {
                                   const auto& s = static_cast<const LoadDictionarySuccessEventArgs&>(e);
                                   EXPECT_GE(s.Duration, 0.0F);
                                   m_Outcomes.push_back({true, s.DictionaryAssetName, {}, s.UserData});
                                 });
    m_Subscriptions.emplace_back(*m_Events, LoadDictionaryFailureEventArgs::EventId,
                                 [this](const void*, const GameEventArgs& e) {
                                   const auto& f = static_cast<const LoadDictionaryFailureEventArgs&>(e);
                                   m_Outcomes.push_back({false, f.DictionaryAssetName, f.ErrorMessage, f.UserData});
                                 });
  }
  void TearDown() override {
    // The subscriptions go first, while the world that owns the event component still exists; the
    // world itself is destroyed later, with the fixture.
    m_Subscriptions.clear();
    ComponentRegistry::ResetForTests();
  }
  // Writes below the asset root, so the relative path is also the asset name to pass to ReadData.
  void Write(const std::string& assetName, const std::string& text) { test::WriteFile(m_Root.Path() / assetName, text); }
  // Loads are delivered in one frame, their events in the next.
  void Frames(int n = 2) {
    for (int i = 0; i < n; ++i) m_World.Step(0.02);
  }

  // Declared first and therefore destroyed last, so the directory outlives the world whose
  // components read from it.
  test::TempDir m_Root;
  engine::World m_World;
  // The component pointers do not own anything. After DestroyImmediate on a component its pointer
  // must not be used again.
  EventComponent* m_Events = nullptr;
  LocalizationComponent* m_Localization = nullptr;
  std::vector<std::string> m_Forms;
  std::vector<EventSubscription> m_Subscriptions;
  std::vector<Outcome> m_Outcomes;
};

// Hot reload: a dictionary read earlier is read again; its texts replace the
// stored ones only when the whole file parses, with the usual event.
TEST_F(LocalizationComponentTest, ReloadDataReplacesTextsOnlyWhenTheWholeFileParses) {
  Write("Dictionaries/Default.txt", "title=Hello\nbutton=Go");
  EXPECT_FALSE(m_Localization->ReloadData("Dictionaries/Default.txt")) << "never read";
  // The user data is given only here. ReloadData takes none, yet the event of the reload below
  // must carry the same 5, so it has to be remembered with the dictionary.
  m_Localization->ReadData("Dictionaries/Default.txt", 0, std::any(5));
  Frames();
  ASSERT_EQ(m_Outcomes.size(), 1u);
  EXPECT_TRUE(m_Localization->HasReadDictionary("Dictionaries/Default.txt"));

  // "title" is already stored and would stop an ordinary read as a taken key; the reload has to
  // replace it. "button" is left out to show that a reload does not delete.
  Write("Dictionaries/Default.txt", "title=Welcome\nextra=New");
  EXPECT_TRUE(m_Localization->ReloadData("Dictionaries/Default.txt"));
  Frames();
  ASSERT_EQ(m_Outcomes.size(), 2u);
  EXPECT_TRUE(m_Outcomes[1].Success);
  EXPECT_EQ(std::any_cast<int>(m_Outcomes[1].UserData), 5);
  EXPECT_EQ(m_Localization->GetString("title"), "Welcome");
  EXPECT_EQ(m_Localization->GetString("extra"), "New");
  EXPECT_EQ(m_Localization->GetString("button"), "Go") << "texts the file no longer has stay";

  test::LogCapture log;
  Write("Dictionaries/Default.txt", "title=Broken\nno equals sign");
  // True only says that the reload was started; the parse fails later, during the frames.
  // "title=Broken" stands before the bad line and still must not show up, unlike in a first read,
  // which keeps such entries.
  EXPECT_TRUE(m_Localization->ReloadData("Dictionaries/Default.txt"));
  Frames();
  EXPECT_EQ(m_Outcomes.size(), 2u) << "a failed reload fires no event";
  EXPECT_EQ(m_Localization->GetString("title"), "Welcome");
  EXPECT_EQ(m_Localization->ReadingDataCount(), 0);
  ASSERT_FALSE(log.Lines().empty());
  EXPECT_NE(log.Lines().back().find("Hot reload of dictionary 'Dictionaries/Default.txt' failed"), std::string::npos);

  // Removing the texts also forgets which dictionaries were read, so the name counts as never read
  // again.
  m_Localization->RemoveAllRawStrings();
  EXPECT_FALSE(m_Localization->HasReadDictionary("Dictionaries/Default.txt")) << "emptied: nothing to reload";
}

TEST_F(LocalizationComponentTest, ReadDataPicksTheFormByNameAndEndsInOneEventWithUserData) {
  struct Case {
    const char* asset;
    const char* contents;  // null: no file
    const char* form;      // null: the reader is not reached
    bool success;
    std::string message;   // exact, or a fragment for load failures
  };
  // The order of the rows matters, since all of them fill the same manager: Dict/Dup.bytes fails
  // because key "1" is there from Dict/Text.xml. The suffix is matched with its case, so ".BYTES"
  // is read as text.
  const Case cases[] = {
      {"Dict/Text.xml", "1=one\n2=two", "text", true, ""},
      {"Dict/Record.bytes", "3=three", "bytes", true, ""},
      {"Dict/Upper.BYTES", "4=four", "text", true, ""},
      {"Dict/Bad.txt", "5=five\nbroken\n6=six",
       "text", false, "Load data failure in data provider helper, data asset name 'Dict/Bad.txt'."},
      {"Dict/Dup.bytes", "7=seven\n1=again", "bytes", false,
       "Load data failure in data provider helper, data asset name 'Dict/Dup.bytes'."},
      {"Dict/Missing.bytes", nullptr, nullptr, false, "dictionary asset name 'Dict/Missing.bytes', status 'NotExist'"},
      {"../Outside.xml", nullptr, nullptr, false, "'../Outside.xml', status 'AssetError'"},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asset);
    if (c.contents) Write(c.asset, c.contents);
    // Only the recordings are cleared between cases; the stored texts stay for the duplicate case
    // and for the key checks after the loop.
    m_Outcomes.clear();
    m_Forms.clear();
    // The index is stored as an int inside std::any, which is the type the any_cast below needs.
    // It differs for each case and so ties the event to its request.
    m_Localization->ReadData(c.asset, 0, ++index);
    EXPECT_EQ(m_Localization->ReadingDataCount(), 1);
    Frames();
    EXPECT_EQ(m_Localization->ReadingDataCount(), 0);
    ASSERT_EQ(m_Outcomes.size(), 1u);
    const Outcome& o = m_Outcomes[0];
    EXPECT_EQ(o.Success, c.success) << o.ErrorMessage;
    EXPECT_EQ(o.AssetName, c.asset);
    EXPECT_EQ(std::any_cast<int>(o.UserData), index);
    EXPECT_EQ(m_Forms, c.form ? std::vector<std::string>{c.form} : std::vector<std::string>{});
    // Once the reader was reached the message is known in full, and it is empty on success. Load
    // failures are only searched for a fragment.
    if (c.form || c.success)
      EXPECT_EQ(o.ErrorMessage, c.message);
    else
      EXPECT_NE(o.ErrorMessage.find(c.message), std::string::npos) << o.ErrorMessage;
  }
  // Entries before a failing one stay.
  for (const char* key : {"1", "2", "3", "4", "5", "7"}) EXPECT_TRUE(m_Localization->HasRawString(key)) << key;
  // "6=six" comes after the line without '=', where the parse of Dict/Bad.txt stopped.
  EXPECT_FALSE(m_Localization->HasRawString("6"));
  EXPECT_EQ(m_Localization->GetString("7"), "seven");
  // The component gives each asset back after parsing, also when the parse failed.
  EXPECT_EQ(ComponentRegistry::Get<ResourceComponent>()->LoadedAssetCount(), 0);
}

TEST_F(LocalizationComponentTest, NothingIsParsedInsideReadDataAndHigherPriorityComesFirst) {
  Write("Low.xml", "k=low");
  Write("High.xml", "k=high");
  m_Localization->ReadData("Low.xml", 0);
  // Requested second but delivered first because of the larger priority. It stores "k", so Low.xml
  // then meets a taken key and ends in the failure event.
  m_Localization->ReadData("High.xml", 100);
  EXPECT_EQ(m_Localization->Count(), 0u);
  Frames();
  ASSERT_EQ(m_Outcomes.size(), 2u);
  EXPECT_TRUE(m_Outcomes[0].Success);
  EXPECT_FALSE(m_Outcomes[1].Success) << "the second key 'k' is refused";
  EXPECT_EQ(m_Localization->GetString("k"), "high");
}

TEST_F(LocalizationComponentTest, RequestsThatCanNotStartThrowNamingTheAsset) {
  EXPECT_THROW(m_Localization->ReadData(""), FrameworkException);
  m_Localization->SetLocalizationReader(nullptr);
  try {
    m_Localization->ReadData("Dict/A.xml");
    FAIL() << "no exception";
  } catch (const FrameworkException& e) {
    EXPECT_NE(std::string(e.what()).find("Dict/A.xml"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("localization reader"), std::string::npos) << e.what();
  }
  // With a reader in place again, the next exception can only come from the missing resource
  // component.
  m_Localization->SetLocalizationReader(std::make_unique<LineReader>(m_Forms));
  m_World.DestroyImmediate(ComponentRegistry::Get<ResourceComponent>().get());
  try {
    m_Localization->ReadData("Dict/A.xml");
    FAIL() << "no exception";
  } catch (const FrameworkException& e) {
    EXPECT_NE(std::string(e.what()).find("there is no resource manager"), std::string::npos) << e.what();
  }
}

TEST_F(LocalizationComponentTest, WithoutAnEventComponentFailuresAreLogged) {
  test::LogCapture log;
  // The subscriptions refer to the event component, so they are released before it is destroyed.
  m_Subscriptions.clear();
  m_World.DestroyImmediate(m_Events);
  m_Localization->ReadData("Dict/Missing.bytes");
  Frames();
  EXPECT_TRUE(log.Contains({"Dict/Missing.bytes", "NotExist"}));
}

TEST_F(LocalizationComponentTest, DestroyedComponentDropsReadsInFlightSilently) {
  Write("Dict/A.xml", "1=one");
  m_Localization->ReadData("Dict/A.xml");
  // The read is still pending because no frame has run. The event component stays alive and
  // subscribed, so a late event would be recorded and fail the test.
  m_World.DestroyImmediate(m_Localization);
  Frames();
  EXPECT_TRUE(m_Outcomes.empty());
  EXPECT_TRUE(m_Forms.empty());
}

}  // namespace
}  // namespace framework
