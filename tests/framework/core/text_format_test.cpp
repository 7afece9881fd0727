#include "framework/core/text_format.h"

#include <gtest/gtest.h>

namespace framework {
namespace {

TEST(FormatText, Placeholders) {
  struct Case {
    const char* format;
    const char* expected;
  } cases[] = {
      {"a{0}b{1}c", "aXbYc"},
      {"{0}/{0}", "X/X"},       // repeated placeholder
      {"{2}{1}{0}", "ZYX"},
      {"{3}", "{3}"},           // no such argument: kept as written
      {"{x}{}{0", "{x}{}{0"},   // not placeholders
      {"{{0}}", "{X}"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatText(c.format, {"X", "Y", "Z"}), c.expected) << c.format;
  EXPECT_EQ(FormatText("n{0}", {""}), "n");
}

}  // namespace
}  // namespace framework
