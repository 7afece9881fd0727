/*
 * Formats clock readings and durations, and passes device requests on to the engine's platform
 * services. The functions that report the current time read the clock and hand it to variants
 * taking a Unix time, which hold the calendar and formatting work. Elapsed time is measured
 * separately, from a steady clock point taken at program start.
 */
#include "game/utility/system_data_utility.h"

#include <chrono>
#include <iomanip>
#include <locale>
#include <sstream>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/platform/platform_services.h"

namespace Brackenly {
namespace {

// Taken while the program starts (static initialisation of the host).
const std::chrono::steady_clock::time_point kProgramStart = std::chrono::steady_clock::now();

constexpr std::int64_t kSecondsPerDay = 24 * 60 * 60;
constexpr std::int64_t kMaxShownSeconds = 100 * 60 * 60;

// localtime_r fills the caller's struct, so concurrent calls do not share a result buffer as they
// would with localtime.
std::tm LocalTime(std::time_t t) {
  std::tm out{};
  localtime_r(&t, &out);
  return out;
}

std::tm UtcTime(std::time_t t) {
  std::tm out{};
  gmtime_r(&t, &out);
  return out;
}

}  // namespace

std::string SystemDataUtility::TimeOfDayText(std::time_t unixTime) {
  const std::tm local = LocalTime(unixTime);
  return fmt::format("{:02}:{:02}", local.tm_hour, local.tm_min);
}

std::string SystemDataUtility::UtcTimestampText(std::time_t unixTime) {
  const std::tm utc = UtcTime(unixTime);
  std::ostringstream out;
  // Keeps the "%c" layout and its English names independent of the global locale.
  out.imbue(std::locale::classic());
  out << std::put_time(&utc, "%c") << " +00:00";
  return out.str();
}

std::int64_t SystemDataUtility::LocalDateSeconds(std::time_t unixTime) {
  using namespace std::chrono;
  const std::tm local = LocalTime(unixTime);
  // tm counts years from 1900 and months from 0, so tm_year 124 with tm_mon 0 is January 2024.
  const year_month_day date{year{local.tm_year + 1900}, month{static_cast<unsigned>(local.tm_mon + 1)},
                            day{static_cast<unsigned>(local.tm_mday)}};
  // sys_days takes the local date as if it were a UTC date and drops the time of day: 15:00 local
  // on 2 January 1970 gives 86400.
  return duration_cast<seconds>(sys_days{date}.time_since_epoch()).count();
}

std::string SystemDataUtility::GetSystemTime() { return TimeOfDayText(std::time(nullptr)); }

std::string SystemDataUtility::GetSystemTimestampTostring() { return UtcTimestampText(std::time(nullptr)); }

std::int64_t SystemDataUtility::GetSystemTimestamp() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

std::int64_t SystemDataUtility::GetSystemTimestampSeconds() { return LocalDateSeconds(std::time(nullptr)); }

std::string SystemDataUtility::SecondToHMS(std::int64_t sec) {
  // The limit itself is still shown: 360000 gives "100:00:00", 360001 gives "00:00:00".
  if (sec > kMaxShownSeconds) {
    engine::LogWarning("当前输入时间大于100小时，超出显示范围默认输出00:00:00");
    return "00:00:00";
  }
  if (sec <= 0) return "00:00:00";
  // 3725 seconds split into 1 h, 2 min and 5 s, giving "01:02:05".
  return fmt::format("{:02}:{:02}:{:02}", sec / 3600, sec % 3600 / 60, sec % 60);
}

float SystemDataUtility::GetTimeRealtimeSinceStartup() {
  // The steady clock is not moved by changes to the system time.
  return std::chrono::duration<float>(std::chrono::steady_clock::now() - kProgramStart).count();
}

std::int64_t SystemDataUtility::GetCustomTimestampToNextDayTime(std::int64_t timestamp) {
  if (timestamp <= 0) return 0;
  // 90000 is 3600 s into its day, leaving 82800. The result is never 0 for a positive timestamp.
  return kSecondsPerDay - timestamp % kSecondsPerDay;
}

float SystemDataUtility::GetBatteryLevel() { return engine::Platform().BatteryLevel(); }

void SystemDataUtility::OpenAppUrl(std::string_view url) { engine::Platform().OpenURL(url); }

void SystemDataUtility::SendEmail(std::string_view sendTarget, std::string_view title, std::string_view defaultContent) {
  engine::Platform().ComposeEmail(sendTarget, title, defaultContent);
}

std::string SystemDataUtility::CoustomEscapeURL(std::string_view url) {
  // Form encoding: the engine's escaping with spaces kept, then written as '+'.
  std::string formEncoded = engine::PercentEncode(url, " ");
  // A '+' in the input has already been escaped, so each '+' written here stands for a space: "a
  // b" becomes "a+b" and then "a%20b".
  for (char& c : formEncoded) {
    if (c == ' ') c = '+';
  }
  std::string out;
  out.reserve(formEncoded.size());
  for (char c : formEncoded) {
    if (c == '+') {
      out += "%20";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace Brackenly
