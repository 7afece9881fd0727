/*
 * Runs FormatIndexed over a table of format strings with the same three arguments, checking either
 * the text or the reported failure.
 */
#include "framework/localization/indexed_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace framework {
namespace {

// The alignment is a minimum width: {1,4} pads "bb" on the left, {1,-4} on the right, and {2,1}
// keeps the longer "ccc" whole. Three arguments allow indexes 0 to 2, so {3} fails.
TEST(FormatIndexed, Cases) {
  std::vector<std::string> args = {"a", "bb", "ccc"};
  struct Case {
    const char* format;
    const char* expected;  // nullptr: fails
  } cases[] = {
      {"", ""},
      {"plain", "plain"},
      {"{0}{1}{2}", "abbccc"},
      {"{2} then {0} and {0}", "ccc then a and a"},
      {"{{0}} is {0}", "{0} is a"},
      {"[{1,4}]", "[  bb]"},
      {"[{1,-4}]", "[bb  ]"},
      {"{2,1}", "ccc"},
      {"{0:F2}", "a"},
      {"{3}", nullptr},
      {"{-1}", nullptr},
      {"{x}", nullptr},
      {"{}", nullptr},
      {"{0", nullptr},
      {"0}", nullptr},
      {"{0,}", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    std::string error;
    auto result = FormatIndexed(c.format, args, error);
    if (c.expected == nullptr) {
      EXPECT_FALSE(result.has_value());
      EXPECT_FALSE(error.empty());
    } else {
      ASSERT_TRUE(result.has_value()) << error;
      EXPECT_EQ(*result, c.expected);
    }
  }
}

}  // namespace
}  // namespace framework
