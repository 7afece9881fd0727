/*
 * Exercises the LocalizationManager as a store of key and text pairs and as the front end to a
 * pluggable reader. Stub readers either record the calls they get or throw, so the tests can see
 * which form, text or bytes, the manager chose and how it treats a failing reader. Lookups that
 * fail return marked or raw text, while an empty key on adding and a parse without a reader throw.
 * Tests that expect log output install a capture and remove it again before their local vector
 * goes away.
 */
#include "framework/localization/localization_manager.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "framework/core/exception.h"

namespace framework {
namespace {

// The span only views the caller's memory, so the text has to outlive it. The calls here pass
// string literals, which live as long as the program.
std::span<const std::uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Records which form the manager chose and what it was given.
class RecordingReader : public LocalizationReader {
 public:
  struct Call {
    std::string form;
    std::string data;
    // The text form has no range, so both numbers stay at -1 there and cannot be mistaken for a
    // real start of 0.
    int startIndex = -1;
    int length = -1;
  };
  // The manager takes ownership of the reader, so the calls are stored in a vector that belongs to
  // the test and stays readable from there.
  explicit RecordingReader(std::vector<Call>* calls, bool result = true) : m_Calls(calls), m_Result(result) {}
  bool ParseData(LocalizationManager&, std::string_view text, const std::any&) override {
    m_Calls->push_back({"text", std::string(text)});
    return m_Result;
  }
  bool ParseData(LocalizationManager&, std::span<const std::uint8_t> bytes, int startIndex, int length,
                 const std::any&) override {
    // Records the whole span and not just the requested slice, so the buffer and the range can be
    // checked separately.
    m_Calls->push_back({"bytes", std::string(bytes.begin(), bytes.end()), startIndex, length});
    return m_Result;
  }

 private:
  std::vector<Call>* m_Calls;
  bool m_Result;
};

// The two forms throw different types, a standard one and the framework's own, so a manager that
// caught only FrameworkException would fail the text case.
class ThrowingReader : public LocalizationReader {
 public:
  bool ParseData(LocalizationManager&, std::string_view, const std::any&) override {
    throw std::runtime_error("reader broke");
  }
  bool ParseData(LocalizationManager&, std::span<const std::uint8_t>, int, int, const std::any&) override {
    throw FrameworkException("reader broke");
  }
};

TEST(LocalizationManager, AddGetRemove) {
  LocalizationManager manager;
  EXPECT_EQ(manager.Count(), 0u);
  EXPECT_TRUE(manager.AddRawString("1001", "Hello"));
  // An empty text is a stored entry: GetString returns "" for it, not the <NoKey> marker.
  EXPECT_TRUE(manager.AddRawString("Dialog.Title", ""));
  EXPECT_FALSE(manager.AddRawString("1001", "Other"));  // refused, first value kept
  EXPECT_EQ(manager.GetString("1001"), "Hello");
  EXPECT_EQ(manager.GetString("Dialog.Title"), "");
  EXPECT_EQ(manager.Count(), 2u);
  EXPECT_TRUE(manager.HasRawString("1001"));
  EXPECT_FALSE(manager.HasRawString("1002"));
  ASSERT_NE(manager.GetRawString("1001"), nullptr);
  EXPECT_EQ(manager.GetRawString("1002"), nullptr);

  EXPECT_TRUE(manager.RemoveRawString("1001"));
  EXPECT_FALSE(manager.RemoveRawString("1001"));
  EXPECT_EQ(manager.GetString("1001"), "<NoKey>1001");
  EXPECT_TRUE(manager.AddRawString("1001", "Again"));  // a removed key can come back
  manager.RemoveAllRawStrings();
  EXPECT_EQ(manager.Count(), 0u);
  EXPECT_EQ(manager.GetString("Dialog.Title"), "<NoKey>Dialog.Title");
}

TEST(LocalizationManager, EmptyKeyIsInvalid) {
  LocalizationManager manager;
  try {
    manager.AddRawString("", "value");
    FAIL() << "no exception";
  } catch (const FrameworkException& e) {
    EXPECT_STREQ(e.what(), "Key is invalid.");
  }
  EXPECT_EQ(manager.Count(), 0u);
  // Only adding rejects the empty key; asking for it is an ordinary miss.
  EXPECT_FALSE(manager.HasRawString(""));
  EXPECT_EQ(manager.GetString(""), "<NoKey>");
}

TEST(LocalizationManager, LanguageGetSetKeepsEntries) {
  LocalizationManager manager;
  EXPECT_EQ(manager.GetLanguage(), Language::Unspecified);
  manager.AddRawString("1", "one");
  manager.SetLanguage(Language::ChineseSimplified);
  EXPECT_EQ(manager.GetLanguage(), Language::ChineseSimplified);
  EXPECT_EQ(manager.Count(), 1u);
}

TEST(LocalizationManager, GetStringWithArguments) {
  LocalizationManager manager;
  manager.AddRawString("UpdateResource.Tips", "{0}/{1} files, {2}");
  // The test passes three arguments, so {5} is out of range and formatting must fail.
  manager.AddRawString("Broken", "{0} of {5}");
  std::vector<std::string> args = {"3", "10", "1.5 MB"};
  EXPECT_EQ(manager.GetString("UpdateResource.Tips", args), "3/10 files, 1.5 MB");
  EXPECT_EQ(manager.GetString("Missing", args), "<NoKey>Missing");

  std::vector<std::string> logged;
  // The callback refers to the local vector, so the capture is cleared below before the vector is
  // destroyed. The check in between is an EXPECT, which does not return early and skip that.
  engine::SetLogCapture([&](engine::LogLevel, const std::string& line) { logged.push_back(line); });
  // When formatting fails the caller gets the raw text, and the single log line names the key.
  EXPECT_EQ(manager.GetString("Broken", args), "{0} of {5}");
  engine::SetLogCapture({});
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find("'Broken'"), std::string::npos) << logged[0];
}

TEST(LocalizationManager, ParseDataNeedsAReader) {
  LocalizationManager manager;
  // A missing reader throws, unlike a reader that fails, which gives false.
  EXPECT_THROW(manager.ParseData(std::string_view("<Dictionaries/>")), FrameworkException);
  EXPECT_THROW(manager.ParseAsset("a.bytes", AsBytes("x")), FrameworkException);
}

TEST(LocalizationManager, ParseDataForwardsToTheConfiguredReader) {
  std::vector<RecordingReader::Call> calls;
  LocalizationManager manager;
  manager.SetLocalizationReader(std::make_unique<RecordingReader>(&calls));
  ASSERT_NE(manager.GetLocalizationReader(), nullptr);
  EXPECT_TRUE(manager.ParseData(std::string_view("text")));
  // Without a range the manager supplies the full one: start 0 and length 6 for "abcdef".
  EXPECT_TRUE(manager.ParseData(AsBytes("abcdef")));
  EXPECT_TRUE(manager.ParseData(AsBytes("abcdef"), 2, 3));
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].form, "text");
  EXPECT_EQ(calls[1].form, "bytes");
  EXPECT_EQ(calls[1].startIndex, 0);
  EXPECT_EQ(calls[1].length, 6);
  EXPECT_EQ(calls[2].startIndex, 2);
  EXPECT_EQ(calls[2].length, 3);

  std::vector<RecordingReader::Call> failing;
  manager.SetLocalizationReader(std::make_unique<RecordingReader>(&failing, false));
  // The new reader replaces the first, and its false result comes back to the caller.
  EXPECT_FALSE(manager.ParseData(std::string_view("text")));
}

// The rule looks at the end of the name, dot included, and is case-sensitive. ".bytes" alone
// qualifies, while "Defaultbytes" lacks the dot and "Default.bytes.xml" ends in something else.
TEST(LocalizationManager, BytesSuffixRuleChoosesTheForm) {
  struct Case {
    const char* assetName;
    const char* form;
  } cases[] = {
      {"Assets/GameMain/Localization/English/Dictionaries/Default.bytes", "bytes"},
      {".bytes", "bytes"},
      {"Default.BYTES", "text"},
      {"Default.Bytes", "text"},
      {"Default.bytes.xml", "text"},
      {"Default.xml", "text"},
      {"Defaultbytes", "text"},
      {"", "text"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.assetName);
    EXPECT_EQ(LocalizationReader::IsBytesAssetName(c.assetName), std::string(c.form) == "bytes");
    std::vector<RecordingReader::Call> calls;
    LocalizationManager manager;
    manager.SetLocalizationReader(std::make_unique<RecordingReader>(&calls));
    // A hex escape takes in as many hex digits as follow it. It stops here because "p" is not one;
    // a payload starting with a to f would be swallowed.
    EXPECT_TRUE(manager.ParseAsset(c.assetName, AsBytes("\xEF\xBB\xBFpayload")));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].form, c.form);
    // the text form gets decoded text (no byte-order mark); bytes are untouched
    EXPECT_EQ(calls[0].data, calls[0].form == "text" ? "payload" : "\xEF\xBB\xBFpayload");
  }
}

TEST(LocalizationManager, ReaderExceptionsBecomeAFailedParse) {
  LocalizationManager manager;
  manager.SetLocalizationReader(std::make_unique<ThrowingReader>());
  std::vector<std::string> logged;
  engine::SetLogCapture([&](engine::LogLevel, const std::string& line) { logged.push_back(line); });
  EXPECT_FALSE(manager.ParseData(std::string_view("x")));
  EXPECT_FALSE(manager.ParseAsset("Dict.bytes", AsBytes("x")));
  engine::SetLogCapture({});
  ASSERT_EQ(logged.size(), 2u);
  // The first parse has no asset name, so only the second line can be checked for one.
  EXPECT_NE(logged[1].find("'Dict.bytes'"), std::string::npos) << logged[1];
  EXPECT_NE(logged[1].find("reader broke"), std::string::npos) << logged[1];
}

TEST(LocalizationManager, LoadFailureMessage) {
  EXPECT_EQ(LocalizationManager::LoadDataFailureMessage("Assets/GameMain/Localization/English/Dictionaries/Default.bytes"),
            "Load data failure in data provider helper, data asset name "
            "'Assets/GameMain/Localization/English/Dictionaries/Default.bytes'.");
}

}  // namespace
}  // namespace framework
