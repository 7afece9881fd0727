// The activity's method table: every name and signature the bridge calls is
// accepted by the desktop SDK, anything else is refused with a clear message.
#include "engine/platform/sdk_methods.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/engine/platform/platform_test_support.h"

namespace engine {
namespace {

using ::testing::HasSubstr;

// Written out by hand, independently of the table under test.
const std::vector<std::string> kExpectedSignatures = {
    "void InitSDK(String)",
    "void InitGoodsIdToGameGoodsIdMapSDK(int, String, String, int, String)",
    "void LoginSDK(int)",
    "void SDKBindAccountWithType(int)",
    "void SDKSwitchAccountWithType(int)",
    "boolean SDKGetAccountBindStatus(int)",
    "String SDKGetBindAccountNameForLoginType(int)",
    "void SDKOpenReview()",
    "void DataReport(String, String)",
    "void DataReportFirebase(String, int)",
    "void DataReportFirebase_Level(String, int, int)",
    "void SDKReLoadAd()",
    "void SDKShowAd()",
    "void SDKLoadBannerAd()",
    "void SDKShowBannerAd()",
    "void SDKCLoseBannerAd()",
    "void SDKLoadInterstitialAd()",
    "void SDKShowInterstitialAd()",
    "String SDKGetPlayerCountryCode()",
    "void SDKPay(int)",
    "void SDKPay_ServerVersion(int, String, String)",
    "String SDKGetGooglePlayBindInfo()",
    "void SaveGooglePlayCloud(String, String)",
    "void LoadGooglePlayCloudSave(String)",
};

// Builds an argument list that fits the given signature, with one value per parameter in declared
// order: 1 for an Int, "sample" for the rest. For "void SDKPay_ServerVersion(int, String, String)"
// this gives 1, "sample", "sample".
std::vector<PlatformArg> SampleArgs(const ActivityMethodSignature& method) {
  std::vector<PlatformArg> args;
  for (ArgKind kind : method.Args()) {
    if (kind == ArgKind::Int) {
      args.emplace_back(std::int32_t{1});
    } else {
      args.emplace_back(std::string("sample"));
    }
  }
  return args;
}

TEST(SdkMethodsTest, TableHoldsExactlyTheActivityMethods) {
  std::vector<std::string> described;
  for (const auto& method : SdkMethodSignatures()) described.push_back(method.Describe());
  // Comparing whole vectors fixes the order as well as the names and types, so a new method must
  // be added at the same position in the table and in the list above.
  EXPECT_EQ(described, kExpectedSignatures);
}

TEST(SdkMethodsTest, DesktopSdkAcceptsEverySignatureAndAnswersWithItsKind) {
  test::TempDir dir;
  // One SDK serves the whole loop, so methods later in the table run with whatever state the
  // earlier ones left, such as the login made by LoginSDK.
  test::SdkHarness harness(dir.Path());
  for (const auto& method : SdkMethodSignatures()) {
    SCOPED_TRACE(method.Describe());
    std::vector<PlatformArg> args = SampleArgs(method);
    // Declared outside the macro because the switch below reads it. A throwing call ends the test,
    // since there would be no result to examine.
    PlatformResult result;
    ASSERT_NO_THROW(result = harness.Sdk().CallMethod(method.name, args, method.returns));
    // Only the kind of the answer is checked, not its value. Monostate stands both for no result
    // and for a null String, so the String branch can only rule out a bool.
    switch (method.returns) {
      case ReturnKind::Void: EXPECT_TRUE(std::holds_alternative<std::monostate>(result)); break;
      case ReturnKind::Boolean: EXPECT_TRUE(std::holds_alternative<bool>(result)); break;
      case ReturnKind::String:
        // A String method gives a text or Java's null (monostate).
        EXPECT_FALSE(std::holds_alternative<bool>(result));
        break;
    }
  }
}

// One call that must be refused. The expected field is the return kind the caller asks for, which
// may differ from the one in the table, and message needs to be only a part of the error text.
struct RejectCase {
  std::string method;
  std::vector<PlatformArg> args;
  ReturnKind expected;
  std::string message;
};

TEST(SdkMethodsTest, UnknownNamesAndWrongSignaturesAreRefused) {
  // The message depends on what fails to match. An unknown name gets only the signature that was
  // tried, and names are case-sensitive, so "loginsdk" counts as unknown. A known name with wrong
  // arguments also gets the real signature. If only the return kind differs, "returning ..." is
  // added. Arguments are not converted or reordered: the text "1" does not pass for an int, and
  // (String, int, String) does not match (int, String, String).
  const std::vector<RejectCase> cases = {
      {"Login", {std::int32_t{1}}, ReturnKind::Void, "No such activity method 'Login' with signature (int)"},
      {"loginsdk", {std::int32_t{1}}, ReturnKind::Void, "No such activity method 'loginsdk' with signature (int)"},
      {"", {}, ReturnKind::Void, "No such activity method '' with signature ()"},
      {"LoginSDK", {std::string("1")}, ReturnKind::Void,
       "No such activity method 'LoginSDK' with signature (String); the activity has void LoginSDK(int)"},
      {"LoginSDK", {}, ReturnKind::Void,
       "No such activity method 'LoginSDK' with signature (); the activity has void LoginSDK(int)"},
      {"LoginSDK", {std::int32_t{1}, std::int32_t{2}}, ReturnKind::Void,
       "No such activity method 'LoginSDK' with signature (int, int); the activity has void LoginSDK(int)"},
      {"SDKOpenReview", {std::int32_t{1}}, ReturnKind::Void,
       "No such activity method 'SDKOpenReview' with signature (int); the activity has void SDKOpenReview()"},
      {"InitGoodsIdToGameGoodsIdMapSDK",
       {std::int32_t{1}, std::string("p"), std::string("s"), std::string("9"), std::string("USD")},
       ReturnKind::Void,
       "No such activity method 'InitGoodsIdToGameGoodsIdMapSDK' with signature (int, String, String, String, "
       "String); the activity has void InitGoodsIdToGameGoodsIdMapSDK(int, String, String, int, String)"},
      {"SDKPay_ServerVersion", {std::string("o"), std::int32_t{1}, std::string("p")}, ReturnKind::Void,
       "with signature (String, int, String); the activity has void SDKPay_ServerVersion(int, String, String)"},
      {"SDKGetAccountBindStatus", {std::int32_t{1}}, ReturnKind::String,
       "No such activity method 'SDKGetAccountBindStatus' with signature (int) returning String; the activity has "
       "boolean SDKGetAccountBindStatus(int)"},
      {"SDKGetPlayerCountryCode", {}, ReturnKind::Void,
       "returning void; the activity has String SDKGetPlayerCountryCode()"},
      {"LoginSDK", {std::int32_t{1}}, ReturnKind::Boolean, "returning boolean; the activity has void LoginSDK(int)"},
  };
  test::TempDir dir;
  // Shared by all cases, so the two checks after the loop cover every refused call together.
  test::SdkHarness harness(dir.Path());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    try {
      harness.Sdk().CallMethod(c.method, c.args, c.expected);
      // Records the failure and goes on to the next case, where FAIL would leave the test at once.
      ADD_FAILURE() << "call accepted";
    } catch (const PlatformException& error) {
      EXPECT_THAT(error.what(), HasSubstr(c.message));
    }
  }
  // A refused call does nothing: no state change, no result.
  EXPECT_FALSE(harness.Sdk().LoggedInAccount(1).has_value());
  // This is the first delivery on this harness, so an answer queued by any of the cases for its
  // receiver would appear here.
  EXPECT_TRUE(harness.Frame().empty());
}

}  // namespace
}  // namespace engine
