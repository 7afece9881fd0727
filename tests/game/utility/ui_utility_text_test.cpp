// UIUtility's text functions on fixed inputs: UTF-16 lengths, truncation,
// composite formats, number lists, the user-name rule and MD5.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/screen.h"
#include "game/utility/ui_utility.h"

namespace Brackenly {
namespace {

// The screen size is a process-wide setting. The first two checks need the default of 1080 by
// 1920, so the test ends by putting the default back.
TEST(UIUtilityTest, ScreenSizeFollowsTheEngineSetting) {
  EXPECT_EQ(UIUtility::GetRealScreenWidth(), 1080);
  EXPECT_EQ(UIUtility::GetRealScreenHeight(), 1920);
  engine::SetScreenSize(1920, 1080);
  EXPECT_EQ(UIUtility::GetRealScreenWidth(), 1920);
  EXPECT_EQ(UIUtility::GetRealScreenHeight(), 1080);
  // A zero width is refused with an exception, and the next check confirms that the size set
  // before it is still in force.
  EXPECT_THROW(engine::SetScreenSize(0, 10), std::exception);
  EXPECT_EQ(engine::GetScreenSize(), (engine::ScreenSize{1920, 1080})) << "a refused size changes nothing";
  engine::SetScreenSize(engine::kDefaultScreenSize.width, engine::kDefaultScreenSize.height);
}

TEST(UIUtilityTest, StringLengthCountsUtf16Units) {
  struct Case {
    std::string text;
    int units;
  };
  // Valid text counts one unit per character, or two beyond U+FFFF. In invalid UTF-8 each of the
  // bad bytes counts as one unit, so the three bytes of an encoded surrogate give 3.
  const Case cases[] = {
      {"", 0},
      {"abc", 3},
      {"\u4F60\u597D", 2},             // two CJK ideographs
      {"\U0001F600", 2},               // an emoji is a surrogate pair
      {"a\U0001F600b", 4},
      {"\u00E9", 1},                   // two UTF-8 bytes, one unit
      {"\xFF", 1},                     // an invalid byte counts as one replacement character
      {"\xE4\xBD", 2},                 // a cut-off sequence: two invalid bytes
      {"\xED\xA0\x80", 3},             // an encoded surrogate is invalid, byte by byte
      {"\xC0\xAF", 2},                 // overlong '/'
  };
  for (const Case& c : cases) EXPECT_EQ(UIUtility::GetStringLength(c.text), c.units) << c.text;
}

TEST(UIUtilityTest, OverlengthStringKeepsLengthMinusOneUnits) {
  struct Case {
    std::string original;
    int length;
    std::string expected;
  };
  const std::string ten = "0123456789";
  const std::string cjk = "\u4E00\u4E8C\u4E09\u56DB\u4E94\u516D\u4E03\u516B\u4E5D\u5341";
  // Text that fits in length units comes back whole. Longer text keeps length - 1 units and then
  // gets the suffix, which is not counted: with 6, ten digits become five digits plus the dots. A
  // length of 1 or less keeps nothing of a text that is too long, while empty text already fits.
  const Case cases[] = {
      {ten, 6, "01234..."},
      {ten, 9, "01234567..."},
      {ten, 10, ten},
      {ten, 11, ten},
      {cjk, 6, "\u4E00\u4E8C\u4E09\u56DB\u4E94..."},
      {cjk, 10, cjk},
      // "ab😀cd" is 6 units; keeping 3 would cut the pair, so it goes whole.
      {"ab\U0001F600cd", 4, "ab..."},
      {"ab\U0001F600cd", 5, "ab\U0001F600..."},
      {"ab\U0001F600cd", 6, "ab\U0001F600cd"},
      {ten, 1, "..."},
      {ten, 0, "..."},
      {ten, -3, "..."},
      {"", 1, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UIUtility::GetOverlengthString(c.original, c.length, "..."), c.expected)
        << c.original << " / " << c.length;
  }
}

TEST(UIUtilityTest, StringFormatReplacesPlaceholders) {
  struct Case {
    std::string format;
    std::vector<FormatArg> args;
    std::string expected;
  };
  // A positive width pads on the left, a negative one on the right, and doubled braces give single
  // ones. The digit count of D leaves out the sign, so -5 with D2 is -05. N groups thousands and
  // uses two decimals unless told otherwise, and the case of X sets the case of the hex letters.
  const Case cases[] = {
      {"{0} and {1}", {"a", "b"}, "a and b"},
      {"{1}{0}{1}", {"x", "y"}, "yxy"},
      {"no placeholders", {}, "no placeholders"},
      {"{{0}} {0} }}{{", {"z"}, "{0} z }{"},
      {"[{0,5}|{0,-5}]", {"ab"}, "[   ab|ab   ]"},
      {"[{0 , 4 }]", {"ab"}, "[  ab]"},
      {"[{0,3}]", {"\u4F60"}, "[  \u4F60]"},           // widths count UTF-16 units
      {"[{0,3}]", {"\U0001F600"}, "[ \U0001F600]"},
      {"{0:D3} {1:F2} {2:N0} {3:X} {3:x4}", {7, 3.14159, 1234567.0, 255}, "007 3.14 1,234,567 FF 00ff"},
      {"{0:D2} {0:N} {0:F1}", {-5}, "-05 -5.00 -5.0"},
      {"{0:N2}", {-1234.5}, "-1,234.50"},
      {"{0} {1} {2}", {true, 1.5, 5}, "True 1.5 5"},
      {"{0:ignored}", {"text"}, "text"},               // texts take no format
      {"{0}", {0.1}, "0.1"},
      {"\u91D1\u5E01 {0}", {100}, "\u91D1\u5E01 100"},
  };
  for (const Case& c : cases) EXPECT_EQ(UIUtility::GetStringFormat(c.format, c.args), c.expected) << c.format;
}

// A format error anywhere gives back the whole format text. In "x {0} {5} y" the first placeholder
// is valid, yet it is not filled in either, so callers never see a half-replaced string.
TEST(UIUtilityTest, StringFormatErrorsGiveTheOriginalUnchanged) {
  const std::vector<FormatArg> two = {"a", "b"};
  const char* broken[] = {
      "{2}",         // index beyond the array
      "x {0} {5} y", // a later placeholder beyond the array
      "{0",          // unclosed
      "{",
      "}",           // lone closing brace
      "a } b",
      "{a}",         // not an index
      "{ 0}",        // no space before the index
      "{-1}",
      "{0,}",        // missing width
      "{0,x}",
      "{0:{1}}",     // brace inside the format part
      "{0 1}",
      "{99999999}",  // absurd index
      "{0,99999999}",
  };
  for (const char* format : broken) {
    // Both entry points must follow the same error rule, so every broken format goes through each
    // of them.
    EXPECT_EQ(UIUtility::GetStringFormat(format, two), format) << format;
    EXPECT_EQ(UIUtility::GetStringFormatByArray(format, two), format) << format;
  }
  // Formats a value cannot take are errors too.
  EXPECT_EQ(UIUtility::GetStringFormat("{0:D2}", {5.5}), "{0:D2}");
  EXPECT_EQ(UIUtility::GetStringFormat("{0:Q}", {5}), "{0:Q}");
  EXPECT_EQ(UIUtility::GetStringFormat("{0:Dx}", {5}), "{0:Dx}");
}

TEST(UIUtilityTest, StringFormatBeyondTheBuilderCapacity) {
  // Three times the builder's capacity forces it to grow in the middle of a call.
  const std::string big(3 * UIUtility::StringBuilderCapacity, 'q');
  EXPECT_EQ(UIUtility::GetStringFormat("<{0}>", {big}), "<" + big + ">");
  // The builder is emptied for the next call.
  EXPECT_EQ(UIUtility::GetStringFormat("{0}", {"short"}), "short");
  // The shared builder keeps at least its standard capacity between calls but none of its text.
  // Leftover text would show up at the front of the next result.
  EXPECT_GE(UIUtility::CachedBuilder().capacity(), UIUtility::StringBuilderCapacity);
  EXPECT_TRUE(UIUtility::CachedBuilder().empty());
}

TEST(UIUtilityTest, DelimiterToIntArrays) {
  using Ints = std::optional<std::vector<std::int32_t>>;
  struct Case {
    std::string original;
    std::string delimiter;
    Ints expected;
  };
  // The result has one slot per piece. Numbers that parse are packed to the front and the slots of
  // failed pieces stay 0 at the end, so "1,a,2" gives 1, 2, 0 and positions do not match the
  // input. Every character of the delimiter separates on its own, as ";|" shows. Empty text or an
  // empty delimiter gives no array at all.
  const Case cases[] = {
      {"1,a,2", ",", std::vector<std::int32_t>{1, 2, 0}},
      {"1,,2", ",", std::vector<std::int32_t>{1, 2, 0}},
      {"", ",", std::nullopt},
      {"1,2", "", std::nullopt},
      {"7", ",", std::vector<std::int32_t>{7}},
      {",", ",", std::vector<std::int32_t>{0, 0}},
      {" 3 ; -4|+5\t", ";|", std::vector<std::int32_t>{3, -4, 5}},
      {"2147483647,2147483648,-2147483648", ",", std::vector<std::int32_t>{2147483647, -2147483648, 0}},
      {"1.5,7,1e3,0x10", ",", std::vector<std::int32_t>{7, 0, 0, 0}},
      {"+-1,--2, + 3,-", ",", std::vector<std::int32_t>{0, 0, 0, 0}},
      {"1\uFF0C2\uFF0C3", "\uFF0C", std::vector<std::int32_t>{1, 2, 3}},  // a full-width comma
      {"4_5", "_,", std::vector<std::int32_t>{4, 5}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UIUtility::GetStringdelimiterToIntArrays(c.original, c.delimiter), c.expected) << c.original;
  }
}

TEST(UIUtilityTest, DelimiterToFloatArrays) {
  using Floats = std::optional<std::vector<float>>;
  struct Case {
    std::string original;
    std::string delimiter;
    Floats expected;
  };
  // The packing rule is the same as for integers. " .5 ;+3.;;" splits into four pieces, two of
  // them empty, giving 0.5, 3, 0, 0. Spaces around a number are ignored, and a digit may be
  // missing on either side of the point. 1e39 exceeds the largest float, about 3.4e38, so the 2
  // after it moves to the front.
  const Case cases[] = {
      {"1.5,a,-2e3", ",", std::vector<float>{1.5f, -2000.0f, 0.0f}},
      {" .5 ;+3.;;", ";", std::vector<float>{0.5f, 3.0f, 0.0f, 0.0f}},
      {"1,5", "|", std::vector<float>{0.0f}},  // the C format has no decimal comma
      {"", ";", std::nullopt},
      {"1;2", "", std::nullopt},
      {"0.25|-0", "|", std::vector<float>{0.25f, -0.0f}},
      {"1e39,2", ",", std::vector<float>{2.0f, 0.0f}},  // beyond float range does not parse
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UIUtility::GetStringdelimiterToFloatArrays(c.original, c.delimiter), c.expected) << c.original;
  }
}

TEST(UIUtilityTest, UserNameRule) {
  struct Case {
    std::string name;
    bool ok;
  };
  // A name has 1 to 8 characters, each an ASCII letter, a digit, an underscore or an ideograph
  // from U+4E00 to U+9FA5. The limit counts characters and not bytes: eight ideographs take 24
  // bytes and still pass. One character outside these sets refuses the whole name, as does invalid
  // UTF-8.
  const Case cases[] = {
      {"\u4E00", true},                   // first ideograph of the range
      {"\u9FA5", true},                   // last
      {"\u4DFF", false},                  // just below
      {"\u9FA6", false},                  // just above
      {"\u4E00\u4E8C\u4E09\u56DB\u4E94\u516D\u4E03\u516B", true},         // 8 ideographs
      {"\u4E00\u4E8C\u4E09\u56DB\u4E94\u516D\u4E03\u516B\u4E5D", false},  // 9
      {"abcdefgh", true},
      {"abcdefghi", false},
      {"Ab_09\u738B", true},
      {"_", true},
      {"", false},
      {" ", false},
      {"a b", false},
      {"abc\n", false},                   // a trailing line break is not part of a name
      {"ab-c", false},
      {"\uFF21", false},                  // full-width A
      {"\u00E9", false},
      {"\U00020000", false},              // an ideograph outside the range
      {"\xFF", false},
      {"\xE4\xB8", false},                // a cut-off ideograph
  };
  for (const Case& c : cases) EXPECT_EQ(UIUtility::CheckTheUserName(c.name), c.ok) << c.name;
}

TEST(UIUtilityTest, Md5KnownVectors) {
  struct Case {
    std::string input;
    const char* digest;
  };
  // Digests are lower-case hex over the raw UTF-8 bytes. The 80-digit input is longer than one
  // 64-byte MD5 block, so it covers hashing over several blocks. The last input passes its length
  // of 3 explicitly, since the zero byte would otherwise end the literal after 'a'.
  const Case cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
      {"\u4F60\u597D", "7eca689f0d3389d9dea66ae112e5cfd7"},
      {std::string("a\0b", 3), "70350f6027bce3713f6b76473084309b"},
  };
  for (const Case& c : cases) EXPECT_EQ(UIUtility::GetMd5Hash(c.input), c.digest) << c.input;
}

TEST(UIUtilityTest, FormattingAndHashingFromSeveralThreads) {
  std::vector<std::thread> threads;
  // One counter per thread, allocated before any thread starts, so the threads write to separate
  // elements and need no lock.
  std::vector<int> failures(4, 0);
  for (int t = 0; t < 4; ++t) {
    // The thread number is captured by value because the loop variable changes while the threads
    // run. The counters can be captured by reference because they outlive the join below.
    threads.emplace_back([t, &failures] {
      for (int i = 0; i < 200; ++i) {
        // The expected text differs for each thread and round, so output mixed up between threads
        // through the shared builder would be counted as a failure.
        const std::string expected = std::to_string(t) + "-" + std::to_string(i);
        if (UIUtility::GetStringFormat("{0}-{1}", {t, i}) != expected) ++failures[static_cast<std::size_t>(t)];
        if (UIUtility::GetMd5Hash("abc") != "900150983cd24fb0d6963f7d28e17f72") ++failures[static_cast<std::size_t>(t)];
      }
    });
  }
  // Joining first makes the counters final before they are compared on the main thread.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures, std::vector<int>(4, 0));
}

}  // namespace
}  // namespace Brackenly
