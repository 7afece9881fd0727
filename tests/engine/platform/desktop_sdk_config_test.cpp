// Desktop SDK config files: every mistake is named by file and JSON location.
#include "engine/platform/desktop_sdk_config.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/platform/activity_bridge.h"
#include "tests/engine/platform/platform_test_support.h"

namespace engine {
namespace {

using ::testing::HasSubstr;

// Parses the JSON that decides how the desktop SDK answers, and checks the values it yields and
// the errors it raises. Outcomes and texts are looked up by dotted names such as login.result,
// with a default when the config is silent. Parsing stops with a PlatformException that gives the
// source name and either a line and column, for broken JSON, or a path, for a wrong value. Reading
// from a file adds the file's own path to the same messages.
TEST(DesktopSdkConfigTest, ReadsOutcomesTextsAndState) {
  DesktopSdkConfig config = ParseDesktopSdkConfig(R"({
    // comments are allowed, for notes on what a config plays
    "login": {"result": "cancel", "account": "bob"},
    "ad": {"load": "fail", "result": "skip", "message": "no fill"},
    "countryCode": "DE",
    "bindStatus": {"1": true, "7": false},
    "bindAccounts": {"1": "bob@example.com"},
    "googlePlayLoginType": 7
  })", "x.json");
  EXPECT_EQ(config.Outcome("login.result"), SdkOutcome::Cancel);
  EXPECT_EQ(config.Outcome("ad.load"), SdkOutcome::Fail);
  EXPECT_EQ(config.Outcome("ad.result"), SdkOutcome::Skip);
  EXPECT_EQ(config.Outcome("pay.result"), SdkOutcome::Success);     // default
  EXPECT_EQ(config.Outcome("interstitial.show"), SdkOutcome::Success);
  // The second argument is returned only if the config has no such text, so "x" must not show up
  // here.
  EXPECT_EQ(config.Text("login.account", "x"), "bob");
  EXPECT_EQ(config.Text("ad.message", "x"), "no fill");
  EXPECT_EQ(config.Text("bind.account", "fallback"), "fallback");
  EXPECT_EQ(config.countryCode, "DE");
  // JSON keys are strings, so "7" is turned into the number 7. An explicit false is stored as an
  // entry; at() would throw if it had been dropped.
  EXPECT_EQ(config.bindStatus.at(7), false);
  EXPECT_EQ(config.bindAccounts.at(1), "bob@example.com");
  EXPECT_EQ(config.googlePlayLoginType, 7);

  DesktopSdkConfig empty = ParseDesktopSdkConfig("{}", "empty.json");
  // Defaults depend on the key: an advert that plays to its end is Complete, while a login or
  // payment defaults to Success.
  EXPECT_EQ(empty.Outcome("ad.result"), SdkOutcome::Complete);
  // Left unset rather than filled in, so the reader of the config can tell "not given" from a
  // given value.
  EXPECT_FALSE(empty.countryCode.has_value());
}

TEST(DesktopSdkConfigTest, ErrorsNameTheSourceAndTheLocation) {
  // Syntax errors count lines and columns from 1: in {"login": } the stray brace is the 11th
  // character. Wrong values are named by path instead. The allowed words differ by key, so
  // "success" is refused for ad.result and "cancel" for init.result. Misspelt keys are errors too,
  // at the top level and inside a section, and 99999999999 is refused because it does not fit in
  // 32 bits.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"{\"login\": }", "Invalid desktop SDK config 'cfg.json' at line 1, column 11: "},
      {"{\n  \"login\": {\"result\": \"success\"},\n  oops\n}", "at line 3, column 3: "},
      {"{} {}", "at line 1, column 4: "},
      {"[]", "at /: expected an object"},
      {R"({"login": {"result": "sucess"}})",
       R"(at /login/result: expected one of "success", "fail", "cancel"; got "sucess")"},
      {R"({"ad": {"result": "success"}})", R"(at /ad/result: expected one of "complete", "skip", "fail")"},
      {R"({"init": {"result": "cancel"}})", R"(at /init/result: expected one of "success", "fail"; got "cancel")"},
      {R"({"login": {"result": 1}})", "at /login/result: expected one of"},
      {R"({"login": "success"})", "at /login: expected an object"},
      {R"({"login": {"acount": "x"}})", "at /login/acount: unknown key"},
      {R"({"pay": {"account": "x"}})", "at /pay/account: unknown key"},
      {R"({"logins": {}})", "at /logins: unknown key"},
      {R"({"countryCode": 49})", "at /countryCode: expected a string"},
      {R"({"bindStatus": {"one": true}})", "at /bindStatus/one: expected a login type number"},
      {R"({"bindStatus": {"99999999999": true}})", "at /bindStatus/99999999999: expected a login type number"},
      {R"({"bindStatus": {"1": "yes"}})", "at /bindStatus/1: expected true or false"},
      {R"({"bindAccounts": {"1": null}})", "at /bindAccounts/1: expected a string"},
      {R"({"bindAccounts": []})", "at /bindAccounts: expected an object keyed by login type"},
      {R"({"googlePlayLoginType": "1"})", "at /googlePlayLoginType: expected a login type number"},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    try {
      ParseDesktopSdkConfig(text, "cfg.json");
      // Recorded without stopping, so the remaining cases still run; SCOPED_TRACE tells which text
      // was accepted.
      ADD_FAILURE() << "config accepted";
    } catch (const PlatformException& error) {
      // Checked for every case, so syntax errors and wrong values share one opening that names the
      // source.
      EXPECT_THAT(error.what(), HasSubstr("Invalid desktop SDK config 'cfg.json' at "));
      EXPECT_THAT(error.what(), HasSubstr(message));
    }
  }
}

TEST(DesktopSdkConfigTest, FileErrorsNameTheFile) {
  test::TempDir dir;
  std::filesystem::path bad = dir.Path() / "bad.json";
  // The text is valid JSON with a word that is not an outcome, so the error must carry both the
  // file path and /pay/result.
  test::WriteFile(bad, R"({"pay": {"result": "maybe"}})");
  try {
    LoadDesktopSdkConfigFile(bad);
    FAIL() << "bad config accepted";
  } catch (const PlatformException& error) {
    EXPECT_THAT(error.what(), HasSubstr("'" + bad.string() + "' at /pay/result"));
  }
  std::filesystem::path missing = dir.Path() / "none.json";
  try {
    LoadDesktopSdkConfigFile(missing);
    FAIL() << "missing config accepted";
  } catch (const PlatformException& error) {
    // A file that cannot be read has its own message, as there is no place inside it to point to.
    EXPECT_THAT(error.what(), HasSubstr("Failed to read desktop SDK config '" + missing.string() + "'"));
  }
}

}  // namespace
}  // namespace engine
