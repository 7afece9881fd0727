// The desktop SDK's answers: configured outcomes give the documented result
// texts, one per call, in a later frame; getters answer from its state.
#include "engine/platform/desktop_sdk.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "tests/engine/platform/platform_test_support.h"

namespace engine {
namespace {

using ::testing::ElementsAre;
using test::SdkHarness;

// Calls the desktop SDK by method name, as scripts do, and compares the JSON results it posts. An
// action call changes the SDK's state and queues one text; nothing is delivered until the queue is
// drained, which the harness does in Frame(). Getters return their answer directly and post
// nothing. State such as logins, goods, loaded adverts and saves builds up across calls, so the
// order of calls decides the outcome, and the config can replace the default outcome of a step.
const PlatformArg kType1{std::int32_t{1}};
const PlatformArg kType2{std::int32_t{2}};

// Registers goods 101, without which SDKPay fails with "not registered". The arguments are id,
// goods point, description, amount and currency; the point, 499 and EUR come back in a successful
// payment result, so changing them here changes the expected texts.
void RegisterGoods(SdkHarness& h) {
  h.Call("InitGoodsIdToGameGoodsIdMapSDK",
         {std::int32_t{101}, std::string("gem_pack_1"), std::string("100 gems"), std::int32_t{499}, std::string("EUR")});
}

// One row of the outcome table: the SDK starts with config, setup brings it into the needed state,
// and then method is called with args. The one text that follows must equal expected to the
// letter, key order included.
struct OutcomeCase {
  std::string name;
  std::string config;
  // Results caused by these calls are thrown away before the tested call.
  std::function<void(SdkHarness&)> setup;
  std::string method;
  std::vector<PlatformArg> args;
  std::string expected;
};

TEST(DesktopSdkTest, ConfiguredOutcomesGiveTheDocumentedTexts) {
  auto none = [](SdkHarness&) {};
  auto login = [](SdkHarness& h) { h.Call("LoginSDK", {kType1}); };
  // Showing an interstitial needs an earlier load. With the load set to fail, this same setup
  // leaves nothing to show.
  auto loadInterstitial = [](SdkHarness& h) { h.Call("SDKLoadInterstitialAd"); };
  // Saving posts no result, so this changes only the files in the case's own directory.
  auto saveSlot = [](SdkHarness& h) {
    h.Call("SaveGooglePlayCloud", {std::string("slot1"), std::string("{\"coins\":5}")});
  };
  const std::string url = "https://pay.example/cb";
  // In these texts code 0 is success, 1 a failure and 2 a cancel or skip. The type can depend on
  // the outcome as well as the method: SDKShowAd answers 7 when completed but 6 when skipped or
  // failed, and the interstitial 12 when shown but 11 when not. Failures carry a message, which
  // the config can replace; cancels carry none. SDKPay takes the goods point and price from the
  // registered goods, while the server version repeats the order id and point it was given and
  // needs no registration.
  const std::vector<OutcomeCase> cases = {
      {"init", "", none, "InitSDK", {url}, R"({"type":1,"code":0})"},
      {"init fail", R"({"init":{"result":"fail"}})", none, "InitSDK", {url},
       R"({"type":1,"code":1,"message":"SDK initialisation failed"})"},
      {"init fail message", R"({"init":{"result":"fail","message":"offline"}})", none, "InitSDK", {url},
       R"({"type":1,"code":1,"message":"offline"})"},
      {"login", "", none, "LoginSDK", {kType1}, R"({"type":2,"code":0,"account":"desktop-user","loginType":1})"},
      {"login account", R"({"login":{"account":"al\"ice"}})", none, "LoginSDK", {std::int32_t{3}},
       R"({"type":2,"code":0,"account":"al\"ice","loginType":3})"},
      {"login fail", R"({"login":{"result":"fail"}})", none, "LoginSDK", {kType1},
       R"({"type":2,"code":1,"loginType":1,"message":"Login failed"})"},
      {"login cancel", R"({"login":{"result":"cancel"}})", none, "LoginSDK", {kType1},
       R"({"type":2,"code":2,"loginType":1})"},
      {"bind not logged in", "", none, "SDKBindAccountWithType", {kType2},
       R"({"type":16,"code":1,"loginType":2,"message":"Not logged in"})"},
      {"bind", "", login, "SDKBindAccountWithType", {kType2},
       R"({"type":16,"code":0,"account":"desktop-user","loginType":2})"},
      {"bind account", R"({"bind":{"account":"g-player"}})", login, "SDKBindAccountWithType", {kType2},
       R"({"type":16,"code":0,"account":"g-player","loginType":2})"},
      {"bind fail", R"({"bind":{"result":"fail"}})", login, "SDKBindAccountWithType", {kType2},
       R"({"type":16,"code":1,"loginType":2,"message":"Binding the account failed"})"},
      {"bind cancel", R"({"bind":{"result":"cancel"}})", login, "SDKBindAccountWithType", {kType2},
       R"({"type":16,"code":2,"loginType":2})"},
      {"switch", "", none, "SDKSwitchAccountWithType", {kType1},
       R"({"type":17,"code":0,"account":"desktop-user-2","loginType":1})"},
      {"switch fail", R"({"switchAccount":{"result":"fail"}})", none, "SDKSwitchAccountWithType", {kType1},
       R"({"type":17,"code":1,"loginType":1,"message":"Switching the account failed"})"},
      {"switch cancel", R"({"switchAccount":{"result":"cancel"}})", none, "SDKSwitchAccountWithType", {kType1},
       R"({"type":17,"code":2,"loginType":1})"},
      {"reload ad", "", none, "SDKReLoadAd", {}, R"({"type":5,"code":0})"},
      {"reload ad fail", R"({"ad":{"load":"fail"}})", none, "SDKReLoadAd", {},
       R"({"type":5,"code":1,"message":"Loading the advert failed"})"},
      {"show ad complete", "", none, "SDKShowAd", {}, R"({"type":7,"code":0})"},
      {"show ad skip", R"({"ad":{"result":"skip"}})", none, "SDKShowAd", {}, R"({"type":6,"code":2})"},
      {"show ad fail", R"({"ad":{"result":"fail"}})", none, "SDKShowAd", {},
       R"({"type":6,"code":1,"message":"Showing the advert failed"})"},
      {"banner", "", none, "SDKLoadBannerAd", {}, R"({"type":9,"code":0})"},
      {"banner fail", R"({"banner":{"load":"fail"}})", none, "SDKLoadBannerAd", {},
       R"({"type":9,"code":1,"message":"Loading the banner failed"})"},
      {"interstitial load", "", none, "SDKLoadInterstitialAd", {}, R"({"type":10,"code":0})"},
      {"interstitial load fail", R"({"interstitial":{"load":"fail"}})", none, "SDKLoadInterstitialAd", {},
       R"({"type":10,"code":1,"message":"Loading the interstitial failed"})"},
      {"interstitial not loaded", "", none, "SDKShowInterstitialAd", {},
       R"({"type":11,"code":1,"message":"No interstitial advert is loaded"})"},
      {"interstitial failed load then show", R"({"interstitial":{"load":"fail"}})", loadInterstitial,
       "SDKShowInterstitialAd", {}, R"({"type":11,"code":1,"message":"No interstitial advert is loaded"})"},
      {"interstitial shown", "", loadInterstitial, "SDKShowInterstitialAd", {}, R"({"type":12,"code":0})"},
      {"interstitial show fail", R"({"interstitial":{"show":"fail"}})", loadInterstitial, "SDKShowInterstitialAd",
       {}, R"({"type":11,"code":1,"message":"Showing the interstitial failed"})"},
      {"pay unknown goods", "", none, "SDKPay", {std::int32_t{7}},
       R"({"type":13,"code":1,"goodsId":7,"message":"Goods id 7 is not registered"})"},
      {"pay", "", RegisterGoods, "SDKPay", {std::int32_t{101}},
       R"({"type":13,"code":0,"goodsId":101,"orderId":"desktop-order-1","goodsPoint":"gem_pack_1","amount":499,"currency":"EUR"})"},
      {"pay fail", R"({"pay":{"result":"fail","message":"card declined"}})", RegisterGoods, "SDKPay",
       {std::int32_t{101}}, R"({"type":13,"code":1,"goodsId":101,"message":"card declined"})"},
      {"pay cancel", R"({"pay":{"result":"cancel"}})", RegisterGoods, "SDKPay", {std::int32_t{101}},
       R"({"type":13,"code":2,"goodsId":101})"},
      {"pay server", "", none, "SDKPay_ServerVersion", {std::int32_t{101}, std::string("srv-9"), std::string("gp")},
       R"({"type":14,"code":0,"goodsId":101,"orderId":"srv-9","goodsPoint":"gp"})"},
      {"pay server fail", R"({"pay":{"result":"fail"}})", none, "SDKPay_ServerVersion",
       {std::int32_t{101}, std::string("srv-9"), std::string("gp")},
       R"({"type":14,"code":1,"goodsId":101,"orderId":"srv-9","goodsPoint":"gp","message":"Payment failed"})"},
      {"pay server cancel", R"({"pay":{"result":"cancel"}})", none, "SDKPay_ServerVersion",
       {std::int32_t{5}, std::string("o"), std::string("p")},
       R"({"type":14,"code":2,"goodsId":5,"orderId":"o","goodsPoint":"p"})"},
      {"cloud missing", "", none, "LoadGooglePlayCloudSave", {std::string("slot1")},
       R"({"type":15,"code":1,"fileName":"slot1","message":"Cloud save 'slot1' not found"})"},
      {"cloud load", "", saveSlot, "LoadGooglePlayCloudSave", {std::string("slot1")},
       R"({"type":15,"code":0,"fileName":"slot1","data":"{\"coins\":5}"})"},
      {"cloud load fail", R"({"cloud":{"load":"fail"}})", saveSlot, "LoadGooglePlayCloudSave",
       {std::string("slot1")}, R"({"type":15,"code":1,"fileName":"slot1","message":"Loading the cloud save failed"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new directory and SDK for each row keep saves, goods and logins apart. The payment row
    // relies on it, as desktop-order-1 is the first order number of a new SDK.
    test::TempDir dir;
    SdkHarness h(dir.Path(), c.config);
    c.setup(h);
    // Drains what setup posted, such as the login result; otherwise the check below would see two
    // texts.
    h.Frame();
    h.Call(c.method, c.args);
    EXPECT_THAT(h.Frame(), ElementsAre(c.expected));
    EXPECT_TRUE(h.Frame().empty());  // one result per call
  }
}

TEST(DesktopSdkTest, ResultsArriveOnALaterFrameOnePerCallInOrder) {
  test::TempDir dir;
  SdkHarness h(dir.Path());
  // Registering goods posts nothing, so the count of three below covers only the login and the two
  // payments.
  RegisterGoods(h);
  h.Call("LoginSDK", {kType1});
  h.Call("SDKPay", {std::int32_t{101}});
  h.Call("SDKPay", {std::int32_t{101}});
  EXPECT_EQ(h.Queue().PendingCount(), 3u);  // nothing delivered inside the calls
  std::vector<std::string> frame = h.Frame();
  ASSERT_EQ(frame.size(), 3u);
  EXPECT_THAT(frame[0], ::testing::StartsWith(R"({"type":2,)"));
  EXPECT_THAT(frame[1], ::testing::HasSubstr(R"("orderId":"desktop-order-1")"));
  // Order numbers go up with each payment, so two purchases of the same goods can be told apart,
  // and their order shows that the queue is first in, first out.
  EXPECT_THAT(frame[2], ::testing::HasSubstr(R"("orderId":"desktop-order-2")"));
}

TEST(DesktopSdkTest, CallsMadeFromAResultCallbackAnswerInTheNextFrame) {
  test::TempDir dir;
  // The SDK posts into this queue object, so it is declared first and is destroyed last.
  PlatformMessageQueue queue;
  DesktopSdkOptions options;
  options.persistentDataPath = dir.Path();
  DesktopSdk sdk(queue, options);
  std::vector<std::string> texts;
  queue.RegisterReceiver("Customs", "OnSDKCallback", [&](const std::string& text) {
    texts.push_back(text);
    // Calls back into the SDK while the queue is delivering. The size check limits this to the
    // first text; without it each answer would cause another call.
    if (texts.size() == 1) sdk.CallMethod("SDKReLoadAd", {}, ReturnKind::Void);  // as a script would
  });
  sdk.CallMethod("SDKShowAd", {}, ReturnKind::Void);
  // The count is 1, not 2: a text posted during delivery waits for the next round. This keeps a
  // callback that always makes a new call from holding a frame forever.
  EXPECT_EQ(queue.DeliverPending(), 1u);
  EXPECT_THAT(texts, ElementsAre(R"({"type":7,"code":0})"));
  EXPECT_EQ(queue.DeliverPending(), 1u);
  EXPECT_THAT(texts, ElementsAre(R"({"type":7,"code":0})", R"({"type":5,"code":0})"));
}

TEST(DesktopSdkTest, ResultTargetIsConfigurable) {
  test::TempDir dir;
  PlatformMessageQueue queue;
  DesktopSdkOptions options;
  options.persistentDataPath = dir.Path();
  // Replaces the target that the other tests listen on, "Customs" and "OnSDKCallback".
  options.targetObject = "SdkHost";
  options.targetMethod = "OnResult";
  DesktopSdk sdk(queue, options);
  std::vector<std::string> first, second;
  queue.RegisterReceiver("SdkHost", "OnResult", [&](const std::string& t) { first.push_back(t); });
  queue.RegisterReceiver("Bridge", "OnSDKCallback", [&](const std::string& t) { second.push_back(t); });
  sdk.CallMethod("SDKReLoadAd", {}, ReturnKind::Void);
  queue.DeliverPending();
  // The first result has already been delivered, so this shows that later calls use the new
  // target; it says nothing about texts still waiting.
  sdk.SetResultTarget("Bridge", "OnSDKCallback");
  sdk.CallMethod("SDKReLoadAd", {}, ReturnKind::Void);
  queue.DeliverPending();
  // Each receiver got exactly one text: the first was not repeated to the new target, and the
  // second did not also go to the old one.
  EXPECT_EQ(first.size(), 1u);
  EXPECT_EQ(second.size(), 1u);
}

// std::get throws if the answer is not a bool, so a wrong return type fails the test and is not
// converted.
bool BindStatus(SdkHarness& h, std::int32_t type) {
  return std::get<bool>(h.Get("SDKGetAccountBindStatus", {type}, ReturnKind::Boolean));
}
// Returns the whole variant, because an account that is not bound gives an empty answer on which
// std::get<std::string> would throw.
PlatformResult BindName(SdkHarness& h, std::int32_t type) {
  return h.Get("SDKGetBindAccountNameForLoginType", {type}, ReturnKind::String);
}

TEST(DesktopSdkTest, AccountStateFollowsLoginBindAndSwitch) {
  test::TempDir dir;
  SdkHarness h(dir.Path(), R"({"bind":{"account":"g-player"}})");
  EXPECT_FALSE(BindStatus(h, 2));
  EXPECT_TRUE(std::holds_alternative<std::monostate>(BindName(h, 2)));  // Java null when unbound

  h.Call("LoginSDK", {kType1});
  EXPECT_EQ(h.Sdk().LoggedInAccount(1), "desktop-user");
  // Binding needs the login above; without one it fails with "Not logged in". The bound name comes
  // from the config, not from the account that logged in.
  h.Call("SDKBindAccountWithType", {kType2});
  EXPECT_TRUE(BindStatus(h, 2));
  EXPECT_EQ(std::get<std::string>(BindName(h, 2)), "g-player");
  // Logging in with type 1 does not bind it, and binding type 2 does not spread to other types.
  EXPECT_FALSE(BindStatus(h, 1));  // per login type

  // Switching does two things at once: it logs the new account in under type 3 and marks that type
  // as bound to it.
  h.Call("SDKSwitchAccountWithType", {std::int32_t{3}});
  EXPECT_EQ(h.Sdk().LoggedInAccount(3), "desktop-user-2");
  EXPECT_TRUE(BindStatus(h, 3));
  EXPECT_EQ(std::get<std::string>(BindName(h, 3)), "desktop-user-2");

  // A failed login leaves the state alone.
  h.Sdk().LoadConfigText(R"({"login":{"result":"fail"}})");
  // Type 4 has not been used before, so an account found under it could only have been left by
  // this failed login.
  h.Call("LoginSDK", {std::int32_t{4}});
  EXPECT_FALSE(h.Sdk().LoggedInAccount(4).has_value());
}

TEST(DesktopSdkTest, GettersAnswerFromConfiguredState) {
  test::TempDir dir;
  SdkHarness h(dir.Path());
  EXPECT_EQ(std::get<std::string>(h.Get("SDKGetPlayerCountryCode", {}, ReturnKind::String)), "US");
  // Without a bound account the answer leaves out the account key instead of giving it an empty
  // value.
  EXPECT_EQ(std::get<std::string>(h.Get("SDKGetGooglePlayBindInfo", {}, ReturnKind::String)),
            R"({"loginType":1,"bound":false})");

  // Loaded into a running SDK, and the getters follow it at once. The explicit false for -2 shows
  // that negative login types are accepted as keys.
  h.Sdk().LoadConfigText(
      R"({"countryCode":"DE","bindStatus":{"1":true,"-2":false},"bindAccounts":{"1":"gp@example.com"},
          "googlePlayLoginType":1})");
  EXPECT_EQ(std::get<std::string>(h.Get("SDKGetPlayerCountryCode", {}, ReturnKind::String)), "DE");
  EXPECT_TRUE(BindStatus(h, 1));
  EXPECT_FALSE(BindStatus(h, -2));
  EXPECT_EQ(std::get<std::string>(BindName(h, 1)), "gp@example.com");
  // Put together from three settings: googlePlayLoginType picks type 1, bindStatus says it is
  // bound, and bindAccounts supplies the name.
  EXPECT_EQ(std::get<std::string>(h.Get("SDKGetGooglePlayBindInfo", {}, ReturnKind::String)),
            R"({"loginType":1,"bound":true,"account":"gp@example.com"})");
  EXPECT_TRUE(h.Frame().empty());  // getters post nothing
}

TEST(DesktopSdkTest, AnalyticsEventsAreLoggedInMemoryAndToTheFile) {
  test::TempDir dir;
  PlatformMessageQueue queue;
  DesktopSdkOptions options;
  options.persistentDataPath = dir.Path();
  options.analyticsLogPath = dir.Path() / "analytics.jsonl";
  DesktopSdk sdk(queue, options);
  // The three methods take different arguments: a text, a key id, or a key id and a level. Each
  // recorded event fills only the fields its method has.
  std::vector<PlatformArg> report{std::string("level_up"), std::string("{\"lv\":2}")};
  std::vector<PlatformArg> firebase{std::string("shop_open"), std::int32_t{12}};
  std::vector<PlatformArg> level{std::string("stage"), std::int32_t{3}, std::int32_t{9}};
  sdk.CallMethod("DataReport", report, ReturnKind::Void);
  sdk.CallMethod("DataReportFirebase", firebase, ReturnKind::Void);
  sdk.CallMethod("DataReportFirebase_Level", level, ReturnKind::Void);

  const auto& events = sdk.AnalyticsEvents();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].method, "DataReport");
  EXPECT_EQ(events[0].eventContent, "{\"lv\":2}");
  EXPECT_EQ(events[1].keyId, 12);
  // Stays unset rather than zero, so a reported level of 0 could be told from no level.
  EXPECT_FALSE(events[1].level.has_value());
  EXPECT_EQ(events[2].level, 9);
  // Read while the SDK is still alive, so the lines must already have reached the file. There is
  // one JSON object per line, without the fields an event lacks, and the reported JSON text is
  // embedded as an escaped string, not as a nested object.
  EXPECT_EQ(test::ReadFile(options.analyticsLogPath),
            "{\"method\":\"DataReport\",\"eventKey\":\"level_up\",\"eventContent\":\"{\\\"lv\\\":2}\"}\n"
            "{\"method\":\"DataReportFirebase\",\"eventKey\":\"shop_open\",\"keyId\":12}\n"
            "{\"method\":\"DataReportFirebase_Level\",\"eventKey\":\"stage\",\"keyId\":3,\"level\":9}\n");
  // Analytics calls have no result, so nothing may wait in the queue.
  EXPECT_EQ(queue.PendingCount(), 0u);
}

TEST(DesktopSdkTest, SynchronousCallsKeepTheirState) {
  test::TempDir dir;
  SdkHarness h(dir.Path());
  h.Call("InitSDK", {std::string("https://pay.example/cb")});
  RegisterGoods(h);
  // Opening the review posts nothing here; the SDK only counts the request, which is checked
  // below.
  h.Call("SDKOpenReview");
  EXPECT_EQ(h.Sdk().RechargeCallbackUrl(), "https://pay.example/cb");
  ASSERT_EQ(h.Sdk().Goods().count(101), 1u);
  EXPECT_EQ(h.Sdk().Goods().at(101).amount, 499);
  EXPECT_EQ(h.Sdk().Goods().at(101).suggestCurrency, "EUR");
  EXPECT_EQ(h.Sdk().ReviewRequests(), 1);

  h.Call("SDKShowBannerAd");
  // Showing a banner before it is loaded is neither an error nor remembered: the later load alone
  // does not count as showing it.
  EXPECT_FALSE(h.Sdk().BannerVisible());  // nothing loaded yet
  h.Call("SDKLoadBannerAd");
  // No frame is delivered between load and show, so the banner counts as loaded as soon as the
  // load call returns, before its result text arrives.
  h.Call("SDKShowBannerAd");
  EXPECT_TRUE(h.Sdk().BannerVisible());
  // The odd capitals are part of the name the SDK looks up as a string, so they must be kept.
  h.Call("SDKCLoseBannerAd");
  EXPECT_FALSE(h.Sdk().BannerVisible());
}

TEST(DesktopSdkTest, ConfigFileIsReadAtConstruction) {
  test::TempDir dir;
  test::WriteFile(dir.Path() / "sdk.json", R"({"login": {"result": "cancel"}, "countryCode": "JP"})");
  PlatformMessageQueue queue;
  DesktopSdkOptions options;
  options.persistentDataPath = dir.Path();
  // Has to be set before the SDK is built, since the file is read in the constructor.
  options.configPath = dir.Path() / "sdk.json";
  DesktopSdk sdk(queue, options);
  std::vector<std::string> texts;
  queue.RegisterReceiver("Customs", "OnSDKCallback", [&](const std::string& t) { texts.push_back(t); });
  std::vector<PlatformArg> args{kType1};
  sdk.CallMethod("LoginSDK", args, ReturnKind::Void);
  queue.DeliverPending();
  // Code 2 is the cancel from the file; without the config this login would answer 0 with an
  // account.
  EXPECT_THAT(texts, ElementsAre(R"({"type":2,"code":2,"loginType":1})"));
  // A getter returns its value from the call itself, so no delivery is needed first.
  EXPECT_EQ(std::get<std::string>(sdk.CallMethod("SDKGetPlayerCountryCode", {}, ReturnKind::String)), "JP");

  // The SDK above is already built, so changing the options now affects only the next one.
  options.configPath = dir.Path() / "missing.json";
  try {
    // The constructor throws on a config it cannot read, so a wrong path does not silently turn
    // into default outcomes.
    DesktopSdk broken(queue, options);
    FAIL() << "missing config accepted";
  } catch (const PlatformException& error) {
    EXPECT_THAT(error.what(), ::testing::HasSubstr((dir.Path() / "missing.json").string()));
  }
}

}  // namespace
}  // namespace engine
