// SystemDataUtility: durations, day boundaries, URL escaping, mail and URL
// opening through a recording launcher, battery level and the clocks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <regex>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/platform/activity_bridge.h"
#include "engine/platform/platform_services.h"
#include "game/utility/system_data_utility.h"

namespace Brackenly {
namespace {

constexpr std::int64_t kDay = 86400;
// 19675 whole days after the epoch is 1699920000 seconds. Being an exact multiple of kDay, it lets
// the cases below add a time of day directly.
constexpr std::int64_t kMidnight20231114 = 19675 * kDay;  // Tue 2023-11-14 00:00:00 UTC

TEST(SystemDataUtilityTest, SecondToHMS) {
  struct Case {
    std::int64_t seconds;
    const char* text;
    bool logs;
  };
  // Hours are not carried into days, so 90000 seconds reads 25:00:00. Exactly 100 hours is still
  // printed, with a three-digit hour; one second more gives zeros and a log message. Zero and
  // negative values give the same zeros without a message.
  const Case cases[] = {
      {59, "00:00:59", false},        {60, "00:01:00", false},       {3661, "01:01:01", false},
      {90000, "25:00:00", false},     {359999, "99:59:59", false},   {360000, "100:00:00", false},
      {360001, "00:00:00", true},     {1LL << 40, "00:00:00", true}, {0, "00:00:00", false},
      {-1, "00:00:00", false},        {-360001, "00:00:00", false},  {1, "00:00:01", false},
  };
  std::vector<std::string> logged;
  // The capture collects messages in the local vector, so the loop can tell whether a given input
  // logged anything.
  engine::SetLogCapture([&](engine::LogLevel, const std::string& message) { logged.push_back(message); });
  for (const Case& c : cases) {
    logged.clear();
    EXPECT_EQ(SystemDataUtility::SecondToHMS(c.seconds), c.text) << c.seconds;
    if (c.logs) {
      EXPECT_EQ(logged, std::vector<std::string>{"当前输入时间大于100小时，超出显示范围默认输出00:00:00"}) << c.seconds;
    } else {
      EXPECT_TRUE(logged.empty()) << c.seconds;
    }
  }
  // The capture refers to a local vector, so it has to be removed before the test returns; a later
  // log call would otherwise write to a destroyed object.
  engine::SetLogCapture({});
}

// For positive timestamps the result is kDay minus the seconds already gone in the UTC day: at
// 23:00:00, 82800 have passed and 3600 remain. A timestamp exactly on midnight gives a full day,
// while zero and negative timestamps give 0.
TEST(SystemDataUtilityTest, SecondsToTheNextMidnightUtc) {
  struct Case {
    std::int64_t timestamp;
    std::int64_t seconds;
  };
  const Case cases[] = {
      {kMidnight20231114 + 23 * 3600, 3600},  // 23:00:00
      {kMidnight20231114 + kDay - 1, 1},
      {kMidnight20231114, kDay},              // a midnight waits for the next one
      {kMidnight20231114 + 1, kDay - 1},
      {1, kDay - 1},
      {0, 0},
      {-5, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SystemDataUtility::GetCustomTimestampToNextDayTime(c.timestamp), c.seconds) << c.timestamp;
  }
}

TEST(SystemDataUtilityTest, CustomEscapeUrl) {
  struct Case {
    std::string url;
    std::string escaped;
  };
  // ASCII letters, digits and the marks - . _ ~ pass through. Other characters are encoded per
  // UTF-8 byte in upper-case hex, so the two-byte U+00E9 becomes %C3%A9.
  const Case cases[] = {
      {"a b", "a%20b"},
      {"a+b", "a%2Bb"},  // a literal plus is encoded before pluses become %20
      {"https://x.org/?q=1&r=a b", "https%3A%2F%2Fx.org%2F%3Fq%3D1%26r%3Da%20b"},
      {"\u00E9\u4F60", "%C3%A9%E4%BD%A0"},
      {"AZaz09-._~", "AZaz09-._~"},
      {"*'()!", "%2A%27%28%29%21"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(SystemDataUtility::CoustomEscapeURL(c.url), c.escaped) << c.url;
}

// Replaces the platform's launcher with one that records its calls, so the tests can inspect what
// would be started without opening a mail program or browser.
class PlatformCallsTest : public ::testing::Test {
 protected:
  PlatformCallsTest() {
    auto launcher = std::make_unique<engine::RecordingLauncher>();
    // The raw pointer is taken before the move, since the platform owns the launcher afterwards
    // and the local unique_ptr is empty.
    m_Launcher = launcher.get();
    engine::Platform().SetLauncher(std::move(launcher));
  }
  // The platform object outlives the test, so the battery level is put back to full for whichever
  // test runs next.
  ~PlatformCallsTest() override { engine::Platform().SetBatteryLevel(1.0f); }

  engine::RecordingLauncher* m_Launcher;
};

TEST_F(PlatformCallsTest, SendEmailOpensAnEscapedMailtoWithoutAShell) {
  SystemDataUtility::SendEmail("help@example.org", "Bug report: level 3", "It broke.\nAgain & again");
  ASSERT_EQ(m_Launcher->Launches().size(), 1u);
  // Subject and body are escaped separately and then joined with a plain & between them, so the &
  // in the text arrives as %26. The single line feed in the body becomes %0D%0A, the line break
  // form that mailto links use.
  EXPECT_EQ(m_Launcher->Launches()[0],
            (std::vector<std::string>{"xdg-open", "mailto:help@example.org?subject=Bug%20report%3A%20level%203&body="
                                                  "It%20broke.%0D%0AAgain%20%26%20again"}));
  // A target cannot add recipients or headers.
  SystemDataUtility::SendEmail("a@x.org?cc=evil@y.org&bcc=z", "t", "b");
  // The at sign is kept in the target, while ?, = and & are escaped. The first unescaped question
  // mark is therefore the one that starts the subject.
  EXPECT_EQ(m_Launcher->Launches()[1][1], "mailto:a@x.org%3Fcc%3Devil@y.org%26bcc%3Dz?subject=t&body=b");
}

TEST_F(PlatformCallsTest, OpenAppUrlHandsTheUrlOverAsOneArgument) {
  SystemDataUtility::OpenAppUrl("https://example.org/a b;rm -rf ~");
  ASSERT_EQ(m_Launcher->Launches().size(), 1u);
  // The launcher receives a list of arguments, not a command line, so spaces and semicolons stay
  // inside the second element and the URL arrives unchanged.
  EXPECT_EQ(m_Launcher->Launches()[0], (std::vector<std::string>{"xdg-open", "https://example.org/a b;rm -rf ~"}));
  EXPECT_THROW(SystemDataUtility::OpenAppUrl("file:///etc/passwd"), engine::PlatformException);
  EXPECT_THROW(SystemDataUtility::OpenAppUrl("--help"), engine::PlatformException);
  // The count is still 1, so both refused URLs threw before the launcher was called.
  EXPECT_EQ(m_Launcher->Launches().size(), 1u);
}

TEST_F(PlatformCallsTest, BatteryLevelIsThePlatformValue) {
  EXPECT_FLOAT_EQ(SystemDataUtility::GetBatteryLevel(), 1.0f);
  engine::Platform().SetBatteryLevel(0.25f);
  EXPECT_FLOAT_EQ(SystemDataUtility::GetBatteryLevel(), 0.25f);
  // Levels outside 0 to 1 are refused with an exception, and the 0.25 set before stays in place.
  EXPECT_THROW(engine::Platform().SetBatteryLevel(1.5f), engine::PlatformException);
  EXPECT_THROW(engine::Platform().SetBatteryLevel(-0.1f), engine::PlatformException);
  EXPECT_FLOAT_EQ(SystemDataUtility::GetBatteryLevel(), 0.25f);
}

// Local-time functions under a fixed zone (UTC+8, no tz database needed).
class LocalTimeTest : public ::testing::Test {
 protected:
  LocalTimeTest() {
    const char* tz = std::getenv("TZ");
    // Copies the text, because the pointer from getenv may no longer be valid once setenv changes
    // the variable.
    if (tz != nullptr) m_Saved = tz;
    // The flag separates an unset variable from one set to empty text, which the destructor must
    // restore differently.
    m_HadTz = tz != nullptr;
    // POSIX zone strings count hours west of Greenwich as positive, so -8 means eight hours ahead
    // of UTC.
    setenv("TZ", "CST-8", 1);
    // Makes the C library read the changed variable; the destructor does the same after restoring
    // it.
    tzset();
  }
  ~LocalTimeTest() override {
    if (m_HadTz) setenv("TZ", m_Saved.c_str(), 1); else unsetenv("TZ");
    tzset();
  }

  std::string m_Saved;
  bool m_HadTz = false;
};

TEST_F(LocalTimeTest, TimeOfDayAndLocalDate) {
  const std::time_t lateUtc = kMidnight20231114 + 23 * 3600 + 5 * 60 + 9;  // 23:05:09 UTC = 07:05:09 next day here
  EXPECT_EQ(SystemDataUtility::TimeOfDayText(lateUtc), "07:05");
  // The local calendar date is returned as that date's midnight in UTC. Local time here is 07:05
  // on 15 November, so the result is 15 November 00:00 UTC and not the instant at which the local
  // day began, which was 16:00 UTC on the 14th.
  EXPECT_EQ(SystemDataUtility::LocalDateSeconds(lateUtc), kMidnight20231114 + kDay);
  const std::time_t earlyUtc = kMidnight20231114 + 3600;  // 09:00 here, the same date
  EXPECT_EQ(SystemDataUtility::TimeOfDayText(earlyUtc), "09:00");
  EXPECT_EQ(SystemDataUtility::LocalDateSeconds(earlyUtc), kMidnight20231114);
  // The UTC text does not depend on the zone.
  EXPECT_EQ(SystemDataUtility::UtcTimestampText(lateUtc), "Tue Nov 14 23:05:09 2023 +00:00");
  // A one-digit day is padded with a space, which gives two spaces after the month.
  EXPECT_EQ(SystemDataUtility::UtcTimestampText(0), "Thu Jan  1 00:00:00 1970 +00:00");
}

TEST_F(LocalTimeTest, CurrentTimesAgreeWithTheClock) {
  const std::int64_t before = static_cast<std::int64_t>(std::time(nullptr));
  const std::int64_t now = SystemDataUtility::GetSystemTimestamp();
  EXPECT_GE(now, before);
  // Two seconds of slack allow for the clock ticking between the two reads.
  EXPECT_LE(now, before + 2);
  const std::int64_t today = SystemDataUtility::GetSystemTimestampSeconds();
  EXPECT_EQ(today % kDay, 0);
  // The two dates are read at different moments, so midnight may fall between them; a difference
  // of one day is therefore accepted.
  EXPECT_LE(std::abs(today - SystemDataUtility::LocalDateSeconds(static_cast<std::time_t>(now))), kDay);
  EXPECT_TRUE(std::regex_match(SystemDataUtility::GetSystemTime(), std::regex("([01][0-9]|2[0-3]):[0-5][0-9]")));
  EXPECT_TRUE(std::regex_match(SystemDataUtility::GetSystemTimestampTostring(),
                               std::regex("[A-Z][a-z]{2} [A-Z][a-z]{2} [ 1-3][0-9] \\d\\d:\\d\\d:\\d\\d \\d{4} \\+00:00")));
}

TEST(SystemDataUtilityTest, RealtimeSinceStartupGrows) {
  const float first = SystemDataUtility::GetTimeRealtimeSinceStartup();
  EXPECT_GE(first, 0.0f);
  EXPECT_LT(first, 600.0f) << "counted from the start of this test program";
  // Equality is allowed because two quick reads can give the same float value.
  EXPECT_GE(SystemDataUtility::GetTimeRealtimeSinceStartup(), first);
}

}  // namespace
}  // namespace Brackenly
