// How the desktop SDK answers: one outcome per asynchronous call, the account
// names it reports and the state it starts from. Read from a JSON file so
// script authors can walk every SDK path on a desktop.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Configured outcome of one asynchronous call.
enum class SdkOutcome { Success, Fail, Cancel, Complete, Skip };

// Every value has a default, so an empty config plays the happy path.
struct DesktopSdkConfig {
  // Outcomes by "section.key": "init.result", "login.result", "bind.result",
  // "switchAccount.result", "pay.result", "ad.load", "ad.result",
  // "banner.load", "interstitial.load", "interstitial.show", "cloud.load".
  std::map<std::string, SdkOutcome, std::less<>> outcomes;
  // Texts by "section.key": "login.account", "bind.account",
  // "switchAccount.account" and "<section>.message" for every section.
  std::map<std::string, std::string, std::less<>> texts;

  // Starting state; unset values leave the SDK's state as it is.
  std::optional<std::string> countryCode;
  std::map<std::int32_t, bool> bindStatus;
  std::map<std::int32_t, std::string> bindAccounts;
  std::int32_t googlePlayLoginType = 1;

  // The configured outcome of `key`, else its default.
  SdkOutcome Outcome(std::string_view key) const;
  // The configured text of `key`, else `fallback`.
  std::string Text(std::string_view key, std::string_view fallback) const;
};

// Parses a config text. `sourceName` names the text in errors (a path).
// Throws PlatformException naming the source and the JSON location (line and
// column for syntax errors, a JSON pointer such as "/login/result" for wrong
// keys and values).
DesktopSdkConfig ParseDesktopSdkConfig(std::string_view text, std::string_view sourceName);

// Reads and parses a config file; errors name the file.
DesktopSdkConfig LoadDesktopSdkConfigFile(const std::filesystem::path& path);

}  // namespace engine
