/*
 * Checks a store of named text values, filled from "name<TAB>value" lines or one entry at a time.
 * Values are kept as text, and each typed getter converts on request, returning the caller's
 * default when the name is missing or the text is not of that type. Parsing takes a whole text or
 * nothing, and reports the first bad line through the error string. Single additions return false
 * for a taken name but throw for a malformed one.
 */
#include "framework/config/config_manager.h"

#include <gtest/gtest.h>

#include "framework/core/exception.h"

namespace framework {
namespace {

TEST(ConfigManagerTest, ParsesLinesCommentsAndTypedReadings) {
  ConfigManager config;
  std::string error;
  // The byte order mark, carriage returns, blank lines, comments and blanks before a name are
  // dropped. A value begins after the first tab and is otherwise kept as it is, so "Title" holds a
  // tab and a trailing space.
  ASSERT_TRUE(config.ParseData("\xEF\xBB\xBF# game config\r\n"
                               "\n"
                               "   # indented comment\n"
                               "Speed\t1.5\r\n"
                               "Lives\t3\n"
                               "  Debug\tTRUE\n"
                               "Title\tHello\tWorld \n"
                               "Empty\t\n"
                               "Big\t4294967296",
                               &error))
      << error;
  EXPECT_EQ(config.Count(), 6);
  // The names come back sorted, not in file order.
  EXPECT_EQ(config.GetAllConfigNames(), (std::vector<std::string>{"Big", "Debug", "Empty", "Lives", "Speed", "Title"}));

  struct Case {
    const char* name;
    bool asBool;
    int asInt;
    float asFloat;
    const char* asString;
  };
  // Defaults below are false / -1 / -1.0 / "<none>": they show where a reading is not of that type.
  const Case cases[] = {
      {"Speed", false, -1, 1.5F, "1.5"},
      {"Lives", false, 3, 3.0F, "3"},
      {"Debug", true, -1, -1.0F, "TRUE"},
      {"Title", false, -1, -1.0F, "Hello\tWorld "},
      {"Empty", false, -1, -1.0F, ""},
      {"Big", false, -1, 4294967296.0F, "4294967296"},
      {"Missing", false, -1, -1.0F, "<none>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(config.HasConfig(c.name), std::string(c.name) != "Missing");
    EXPECT_EQ(config.GetBool(c.name, false), c.asBool);
    // "4294967296" is 2^32, too large for an int, so the default comes back and not a wrapped 0.
    // As a power of two it is exact as a float.
    EXPECT_EQ(config.GetInt(c.name, -1), c.asInt);
    EXPECT_EQ(config.GetFloat(c.name, -1.0F), c.asFloat);
    EXPECT_EQ(config.GetString(c.name, "<none>"), c.asString);
  }
  EXPECT_TRUE(config.GetBool("Debug"));
  EXPECT_TRUE(config.AddConfig("Zero", "0"));
  // The default is the opposite of the expected result, so false must come from the stored "0".
  EXPECT_FALSE(config.GetBool("Zero", true));
  EXPECT_EQ(config.GetInt("Zero", 9), 0);
}

TEST(ConfigManagerTest, BadTextNamesTheLineAndAddsNothing) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"A\t1\nno tab here\n", "Config line 2: expected 'name<TAB>value', got 'no tab here'."},
      {"A\t1\n\tvalue\n", "Config line 2: the name is empty in '\\x09value'."},
      {"two words\t1\n", "Config line 1: the name has whitespace or a control character in 'two words\\x091'."},
      {"# c\nA\t1\nB\t2\nA\t3\n", "Config line 4: 'A' is already defined on line 2."},
      {"Existing\t1\n", "Config line 1: 'Existing' is already defined."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ConfigManager config;
    config.AddConfig("Existing", "x");
    std::string error;
    EXPECT_FALSE(config.ParseData(c.text, &error));
    EXPECT_EQ(error, c.message);
    EXPECT_EQ(config.Count(), 1);
    // Three of the texts define a valid "A" before the bad line, and it must not be kept.
    EXPECT_FALSE(config.HasConfig("A"));
  }
}

TEST(ConfigManagerTest, AddAndRemove) {
  ConfigManager config;
  EXPECT_TRUE(config.AddConfig("A", "1"));
  EXPECT_FALSE(config.AddConfig("A", "2"));
  // The refused second add leaves the first value in place.
  EXPECT_EQ(config.GetInt("A"), 1);
  EXPECT_THROW(config.AddConfig("", "1"), FrameworkException);
  EXPECT_THROW(config.AddConfig("a b", "1"), FrameworkException);
  EXPECT_TRUE(config.RemoveConfig("A"));
  EXPECT_FALSE(config.RemoveConfig("A"));
  EXPECT_EQ(config.GetInt("A", 7), 7);
  config.AddConfig("B", "nan");
  EXPECT_EQ(config.GetFloat("B", 2.0F), 2.0F);  // not finite: not a float
  config.RemoveAllConfigs();
  EXPECT_EQ(config.Count(), 0);
}

}  // namespace
}  // namespace framework
