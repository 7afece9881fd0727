/*
 * Checks how localized text is looked up by integer key and prepared for display. The fixture
 * fills a manager with raw strings under decimal text keys, and the lookups turn a backslash-n
 * pair into a line break. The plain lookup also turns the omega sign into a double quote, while
 * the player-name lookup keeps it and can put a name in place of a placeholder. Name and
 * placeholder are held outside the manager, so the fixture resets them around each test.
 */
#include "game/localization/localization_extension.h"

#include <gtest/gtest.h>

namespace Brackenly {
namespace {

using framework::LocalizationManager;

class LocalizationExtensionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The name and placeholder are static state that outlives a test; a leftover would change the
    // next test's results.
    LocalizationExtension::Reset();
    m_Manager.AddRawString("1", "line\\nbreak \xCE\xA9quoted\xCE\xA9");
    m_Manager.AddRawString("2", "Hello {name}, {name}!\\n");
    m_Manager.AddRawString("3", "back\\\\n and \\t stay");
    m_Manager.AddRawString("5", "Five");
    m_Manager.AddRawString("6", "Six\xCE\xA9");
    // Keys 9, 1001 and -1 get no entry, so looking them up yields the NoKey marker followed by the
    // number.
    m_Manager.AddRawString("-7", "negative");
  }
  void TearDown() override { LocalizationExtension::Reset(); }
  LocalizationManager m_Manager;
};

TEST_F(LocalizationExtensionTest, GetStringForintEscapes) {
  struct Case {
    std::int32_t key;
    const char* expected;
  } cases[] = {
      {1, "line\nbreak \"quoted\""},
      {3, "back\\\n and \\t stay"},  // only the backslash-n pair changes
      {-7, "negative"},
      {1001, "<NoKey>1001"},
      {-1, "<NoKey>-1"},
  };
  for (const auto& c : cases) EXPECT_EQ(LocalizationExtension::GetStringForint(m_Manager, c.key), c.expected) << c.key;
}

TEST_F(LocalizationExtensionTest, PlayerNameKeepsOmegaAndReplacesOnlyWhenKeySet) {
  EXPECT_EQ(LocalizationExtension::GetStringForintPlayerName(m_Manager, 1), "line\nbreak \xCE\xA9quoted\xCE\xA9");
  // placeholder empty: no replacement, even with a name set
  LocalizationExtension::SetPlayerName(m_Manager, "Ann");
  EXPECT_EQ(LocalizationExtension::GetStringForintPlayerName(m_Manager, 2), "Hello {name}, {name}!\n");

  LocalizationExtension::SetPlayerNameKey(m_Manager, "{name}");
  EXPECT_EQ(LocalizationExtension::PlayerNameKey(), "{name}");
  EXPECT_EQ(LocalizationExtension::GetStringForintPlayerName(m_Manager, 2), "Hello Ann, Ann!\n");
  // a name holding the placeholder is not replaced again
  LocalizationExtension::SetPlayerName(m_Manager, "{name}{name}");
  EXPECT_EQ(LocalizationExtension::GetStringForintPlayerName(m_Manager, 2), "Hello {name}{name}, {name}{name}!\n");
  // GetStringForint never replaces the name
  EXPECT_EQ(LocalizationExtension::GetStringForint(m_Manager, 2), "Hello {name}, {name}!\n");
  EXPECT_EQ(LocalizationExtension::GetStringForintPlayerName(m_Manager, 1001), "<NoKey>1001");

  LocalizationExtension::Reset();
  EXPECT_EQ(LocalizationExtension::PlayerNameKey(), "");
  EXPECT_EQ(LocalizationExtension::PlayerName(), "");
  EXPECT_EQ(LocalizationExtension::GetStringForintPlayerName(m_Manager, 2), "Hello {name}, {name}!\n");
}

TEST_F(LocalizationExtensionTest, TextFormatConcatenates) {
  // Entry 6 ends in an omega, which comes out as a quote here just as in a single lookup.
  EXPECT_EQ(LocalizationExtension::GetStringForintTextFormat(m_Manager, 5, 6), "FiveSix\"");
  EXPECT_EQ(LocalizationExtension::GetStringForintTextFormat(m_Manager, 5, 9), "Five<NoKey>9");
}

// Matches are taken left to right without overlap: in "aaa" the first "aa" becomes "b" and the
// last "a" stays, giving "ba". An empty search text leaves the input unchanged.
TEST(ReplaceAll, Cases) {
  struct Case {
    const char* text;
    const char* from;
    const char* to;
    const char* expected;
  } cases[] = {
      {"", "a", "b", ""},       {"aaa", "a", "bb", "bbbbbb"}, {"aaa", "aa", "b", "ba"},
      {"xyz", "", "b", "xyz"},  {"abc", "abc", "", ""},       {"a.b.c", ".", "::", "a::b::c"},
  };
  for (const auto& c : cases) EXPECT_EQ(ReplaceAll(c.text, c.from, c.to), c.expected) << c.text << " " << c.from;
}

}  // namespace
}  // namespace Brackenly
