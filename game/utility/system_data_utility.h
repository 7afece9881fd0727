// Time, device and system helpers offered to the game's scripts.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace Brackenly {

class SystemDataUtility {
 public:
  // Local time of day as "HH:MM" (00-23 hours).
  static std::string GetSystemTime();
  // The current UTC date and time in the C locale's date-time format ("%c")
  // followed by its offset: "Tue Jan  2 15:04:05 2024 +00:00".
  static std::string GetSystemTimestampTostring();
  // Current Unix time in whole seconds.
  static std::int64_t GetSystemTimestamp();
  // Today's local calendar date at 00:00 as seconds since 1970-01-01 00:00,
  // both read as plain calendar values (no time-zone conversion).
  static std::int64_t GetSystemTimestampSeconds();
  // "HH:MM:SS" of `sec` seconds (hours may reach 100); "00:00:00" for
  // sec <= 0, and, with a logged message, for more than 100 hours.
  static std::string SecondToHMS(std::int64_t sec);
  // Real seconds since the program started.
  static float GetTimeRealtimeSinceStartup();
  // Whole seconds from the Unix time `timestamp` to the next midnight UTC
  // (86400 at a midnight itself); 0 when timestamp <= 0.
  static std::int64_t GetCustomTimestampToNextDayTime(std::int64_t timestamp);
  // The device's battery level, 0 to 1 (engine::Platform().BatteryLevel()).
  static float GetBatteryLevel();
  // Asks the system to open `url` (engine::Platform().OpenURL: http, https
  // and mailto only, never through a shell). Throws PlatformException for a
  // refused URL or an opener that cannot start.
  static void OpenAppUrl(std::string_view url);
  // Opens a new mail to `sendTarget` with `title` and `defaultContent`
  // (engine::Platform().ComposeEmail: every part percent-encoded).
  static void SendEmail(std::string_view sendTarget, std::string_view title, std::string_view defaultContent);
  // `url` form-encoded in UTF-8 (space as '+', bytes other than A-Z a-z 0-9
  // - . _ ~ as %XX), then every '+' written as "%20".
  static std::string CoustomEscapeURL(std::string_view url);

  // The clock-free cores of the functions above, for a given Unix time.
  static std::string TimeOfDayText(std::time_t unixTime);
  static std::string UtcTimestampText(std::time_t unixTime);
  static std::int64_t LocalDateSeconds(std::time_t unixTime);
};

}  // namespace Brackenly
