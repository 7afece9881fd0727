/*
 * Pins down which cell texts the table parsers accept, what value each one yields and which are
 * refused. The parsers are static functions that share no state, so the tests run in any order,
 * most of them looping over small tables of cases. Three outcomes are kept apart: a value, an
 * empty optional for an absent list, and a FrameworkException for bad text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "framework/core/exception.h"
#include "game/datatable/data_table_extension.h"

namespace Brackenly {
namespace {

using E = DataTableExtension;
using framework::FrameworkException;
using Ints = std::vector<std::int32_t>;

// Trimming works inward from both ends and stops at the first character that is not a quote. So
// spaces inside the quotes survive, a quote in the middle stays, and a cell that starts and ends
// with a space is left unchanged.
TEST(CellParsers, QuoteTrimmingStripsOnlyQuotes) {
  struct Case {
    std::string_view cell, expected;
  } cases[] = {{"\"\"5\"\"", "5"}, {"\" a \"", " a "}, {"a\"b", "a\"b"}, {"\"\"\"", ""}, {"", ""}, {" \"x\" ", " \"x\" "}};
  for (const auto& c : cases) EXPECT_EQ(E::TrimQuotes(c.cell), c.expected) << c.cell;
}

// Surrounding spaces, one sign and leading zeros are accepted, and 007 is decimal 7. The limits
// are tested on both sides: 2147483647 parses, 2147483648 does not.
TEST(CellParsers, IntegerRules) {
  struct Case {
    std::string_view text;
    std::int32_t value;
  } good[] = {{"5", 5}, {" 5 ", 5}, {"+7", 7}, {"-12", -12}, {"2147483647", INT32_MAX}, {"-2147483648", INT32_MIN}, {"007", 7}};
  for (const auto& c : good) EXPECT_EQ(E::ParseInt32(c.text), c.value) << c.text;
  for (std::string_view bad : {"", " ", "1.5", "abc", "2147483648", "-2147483649", "1 2", "+-1", "0x10", "5a", "--1"})
    EXPECT_THROW(E::ParseInt32(bad), FrameworkException) << bad;
}

TEST(CellParsers, ByteAndOtherWidths) {
  EXPECT_EQ(E::ParseByte("255"), 255);
  EXPECT_EQ(E::ParseByte(" 0 "), 0);
  for (std::string_view bad : {"256", "-1", "1.0", ""}) EXPECT_THROW(E::ParseByte(bad), FrameworkException) << bad;
  EXPECT_EQ(E::ParseSByte("-128"), -128);
  // One past the limit has to throw; a narrowing cast would turn 128 into -128.
  EXPECT_THROW(E::ParseSByte("128"), FrameworkException);
  EXPECT_EQ(E::ParseUInt16("65535"), 65535);
  EXPECT_THROW(E::ParseInt16("32768"), FrameworkException);
  EXPECT_EQ(E::ParseUInt32("4294967295"), 4294967295u);
  EXPECT_EQ(E::ParseInt64("-9223372036854775808"), INT64_MIN);
  EXPECT_EQ(E::ParseUInt64("18446744073709551615"), UINT64_MAX);
  EXPECT_THROW(E::ParseUInt64("18446744073709551616"), FrameworkException);
  // A minus sign is refused for unsigned types instead of wrapping round to 4294967295.
  EXPECT_THROW(E::ParseUInt32("-1"), FrameworkException);
}

// Letter case and outer spaces don't matter, but the word must be complete, and digits do not
// count as booleans.
TEST(CellParsers, BooleanRules) {
  for (std::string_view t : {"True", "true", "TRUE", " tRuE "}) EXPECT_TRUE(E::ParseBoolean(t)) << t;
  for (std::string_view t : {"False", "false", " FALSE"}) EXPECT_FALSE(E::ParseBoolean(t)) << t;
  for (std::string_view t : {"yes", "1", "0", "", "Tru"}) EXPECT_THROW(E::ParseBoolean(t), FrameworkException) << t;
}

TEST(CellParsers, FloatRules) {
  struct Case {
    std::string_view text;
    float value;
  } good[] = {{"1.5", 1.5f}, {" -0.25 ", -0.25f}, {"+2", 2.0f}, {"1e3", 1000.0f}, {"3.", 3.0f}, {".5", 0.5f}, {"1E-2", 0.01f}};
  for (const auto& c : good) EXPECT_FLOAT_EQ(E::ParseSingle(c.text), c.value) << c.text;
  // The decimal comma, the f suffix and hexadecimal floats are refused. 1e40 is well formed but
  // lies beyond the float maximum of about 3.4e38, so it throws instead of becoming infinity.
  for (std::string_view bad : {"1,5", "", "abc", "1.5f", "0x1p3", "1e40"})
    EXPECT_THROW(E::ParseSingle(bad), FrameworkException) << bad;
  EXPECT_DOUBLE_EQ(E::ParseDouble("2.5e-3"), 0.0025);
}

// Only an empty text or "null" in any letter case means absent. A single space is neither, so it
// is parsed as one element and fails as an empty number, as do the gaps in "1,,2" and "1,".
TEST(CellParsers, IntListAbsentEmptyAndBadElements) {
  struct Case {
    std::string_view text;
    std::optional<Ints> expected;
  } cases[] = {{"", std::nullopt},       {"null", std::nullopt},    {"NULL", std::nullopt}, {"NuLl", std::nullopt},
               {"1", Ints{1}},           {"1,2,3", Ints{1, 2, 3}},  {" 1 , -2 ", Ints{1, -2}}};
  for (const auto& c : cases) EXPECT_EQ(E::ParseInt32Array(c.text), c.expected) << c.text;
  for (std::string_view bad : {"1,,2", "1,", ",1", " ", "1;2", "nul"})
    EXPECT_THROW(E::ParseInt32Array(bad), FrameworkException) << bad;
}

TEST(CellParsers, IntListOfListsKeepsAbsentInnerLists) {
  auto lists = E::ParseInt32TwoArray("1,2|null|3");
  ASSERT_TRUE(lists);
  ASSERT_EQ(lists->size(), 3u);
  EXPECT_EQ((*lists)[0], (Ints{1, 2}));
  EXPECT_FALSE((*lists)[1]);
  EXPECT_EQ((*lists)[2], (Ints{3}));

  // An empty part between two bars counts as absent, just like "null", and keeps its place, so the
  // list after it stays at index 2.
  auto gap = E::ParseInt32TwoArray("1,2||3");
  ASSERT_TRUE(gap);
  ASSERT_EQ(gap->size(), 3u);
  EXPECT_FALSE((*gap)[1]);
  // An empty text makes the outer list itself absent, not a list holding one absent entry.
  EXPECT_FALSE(E::ParseInt32TwoArray(""));
  EXPECT_FALSE(E::ParseInt32TwoArray("null"));
  EXPECT_THROW(E::ParseInt32TwoArray("1|x"), FrameworkException);
}

TEST(CellParsers, OtherListsFollowTheSameAbsentRule) {
  EXPECT_FALSE(E::ParseStringArray("null"));
  // String elements are kept as they are: the space before b stays and the trailing comma adds an
  // empty last string, where an int list would throw.
  EXPECT_EQ(E::ParseStringArray("a, b,"), (std::vector<std::string>{"a", " b", ""}));
  EXPECT_EQ(E::ParseBooleanArray("true,False"), (std::vector<bool>{true, false}));
  EXPECT_FALSE(E::ParseByteArray(""));
  EXPECT_THROW(E::ParseByteArray("1,300"), FrameworkException);
  // C3 A9 is the UTF-8 form of U+00E9, so two bytes make one element. Each element must hold
  // exactly one character, which rules out "ab" and a lone C3 lead byte.
  EXPECT_EQ(E::ParseCharArray("a,\xC3\xA9"), (std::vector<char32_t>{U'a', U'\u00E9'}));
  EXPECT_THROW(E::ParseCharArray("ab"), FrameworkException);
  EXPECT_THROW(E::ParseCharArray("\xC3"), FrameworkException);
  EXPECT_EQ(E::ParseInt64TwoArray("1|null")->size(), 2u);
  EXPECT_FALSE(E::ParseVector3Array("NULL"));
  EXPECT_FALSE(E::ParseDecimalArray(""));
}

TEST(CellParsers, CompoundValuesNeedEnoughParts) {
  // Parts beyond those needed are ignored, here the 9, while too few parts throw.
  EXPECT_EQ(E::ParseVector2("1,2,9"), (Vector2{1, 2}));
  EXPECT_EQ(E::ParseVector3("1, 2,3"), (Vector3{1, 2, 3}));
  EXPECT_EQ(E::ParseQuaternion("0,0,0,1"), (Quaternion{0, 0, 0, 1}));
  EXPECT_EQ(E::ParseRect("1,2,3,4"), (Rect{1, 2, 3, 4}));
  EXPECT_EQ(E::ParseColor32("255,0,10,128,7"), (Color32{255, 0, 10, 128}));
  EXPECT_THROW(E::ParseVector3("1,2"), FrameworkException);
  // Each colour part is parsed as a byte, so 256 is out of range.
  EXPECT_THROW(E::ParseColor32("256,0,0,0"), FrameworkException);
  // The single-value parsers have no "null" case.
  EXPECT_THROW(E::ParseVector2("null"), FrameworkException);
  // Commas already separate the parts of one value, so a list of such values is split at bars.
  auto colors = E::ParseColorArray("1,0,0,1|0,1,0,1");
  ASSERT_TRUE(colors);
  EXPECT_EQ(colors->at(1), (Color{0, 1, 0, 1}));
}

TEST(CellParsers, DecimalAndDateTime) {
  struct Case {
    std::string_view text, printed;
  } decimals[] = {{"12.50", "12.50"}, {"-0.001", "-0.001"}, {" 7 ", "7"}, {"79228162514264337593543950335", "79228162514264337593543950335"}};
  // Comparing the printed form checks the scale too: "12.50" must keep its final zero. The longest
  // case is 2^96 - 1, the largest decimal, and one more is refused below.
  for (const auto& c : decimals) EXPECT_EQ(E::ParseDecimal(c.text).ToString(), c.printed) << c.text;
  for (std::string_view bad : {"", "1e5", "1.2.3", "79228162514264337593543950336", "abc"})
    EXPECT_THROW(E::ParseDecimal(bad), FrameworkException) << bad;

  // Ticks count from the first day of year 1, so that date is 0.
  EXPECT_EQ(E::ParseDateTime("0001-01-01").Ticks, 0);
  // A fraction is padded to seven digits, the resolution of one tick, and either a space or a T
  // may precede the time.
  EXPECT_EQ(E::ParseDateTime("2024-02-29 13:45:10.5").ToString(), "2024-02-29 13:45:10.5000000");
  EXPECT_EQ(E::ParseDateTime("9999-12-31T23:59:59.9999999").Ticks, DateTime::MaxTicks);
  // 2023 is no leap year, month and day need two digits, and hour 24 is out of range.
  for (std::string_view bad : {"2023-02-29", "2024-13-01", "2024-1-1", "2024-01-01 24:00", "x"})
    EXPECT_THROW(E::ParseDateTime(bad), FrameworkException) << bad;
}

TEST(CellParsers, MessagesNameTheTypeAndText) {
  try {
    E::ParseInt32("1.5");
    FAIL();
  } catch (const FrameworkException& e) {
    // The full message is compared because table read errors embed it word for word.
    EXPECT_STREQ(e.what(), "Invalid int '1.5'; expected a decimal integer from -2147483648 to 2147483647.");
  }
}

}  // namespace
}  // namespace Brackenly
