// Results from the desktop SDK to the Lua callback: the configured outcome
// of each asynchronous call, delivered a frame later and in order; the
// callback's life cycle; errors inside it; the bridge's receiver.
#include <gmock/gmock.h>

#include "tests/engine/platform/platform_test_support.h"
#include "tests/game/sdk/sdk_bridge_fixture.h"

namespace Brackenly::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Texts = std::vector<std::string>;

// Makes Lua calls against the desktop SDK and reads the JSON texts that reach the function given
// to bridge:Init. An asynchronous call posts its result to the platform message queue, and the
// next Frame delivers it through the bridge's receiver to that function. FrameResults empties the
// Lua table first, so one read covers one frame. Init has to follow a change of activity, or the
// next Lua call is refused. Texts are compared whole, which makes key order and left-out fields
// part of what is checked.
struct OutcomeCase {
  const char* name;
  // UseDesktopSdk writes this to the JSON file the new SDK is told to read; {} leaves the outcomes
  // at their defaults.
  const char* config;
  const char* lua;  // calls made in one frame
  Texts results;    // what the callback receives in the next
};

TEST_F(SdkBridgeTest, LuaReceivesTheConfiguredResultOfEveryAsynchronousCall) {
  Boot();
  // In these rows code 0 is success, 1 is failure with a message, and 2 is cancel or skip without
  // one. The type can change with the outcome as well: a completed advert reports 7 but a skipped
  // or failed one 6, and a shown interstitial 12 but a failed one 11. Two payments in one row get
  // desktop-order-1 and desktop-order-2, so the order number must advance between them.
  const std::vector<OutcomeCase> cases = {
      {"init success", "{}", "bridge:InitSDK('https://pay.example/cb')", {R"({"type":1,"code":0})"}},
      {"init fail", R"({"init":{"result":"fail"}})", "bridge:InitSDK('u')",
       {R"({"type":1,"code":1,"message":"SDK initialisation failed"})"}},
      {"login success", R"({"login":{"account":"ann"}})", "bridge:Login(3)",
       {R"({"type":2,"code":0,"account":"ann","loginType":3})"}},
      {"login fail with message", R"({"login":{"result":"fail","message":"server down"}})", "bridge:Login(3)",
       {R"({"type":2,"code":1,"loginType":3,"message":"server down"})"}},
      {"login cancel", R"({"login":{"result":"cancel"}})", "bridge:Login(3)", {R"({"type":2,"code":2,"loginType":3})"}},
      {"bind without login", "{}", "bridge:BindAccountWithType(2)",
       {R"({"type":16,"code":1,"loginType":2,"message":"Not logged in"})"}},
      {"login then bind", "{}", "bridge:Login(1); bridge:BindAccountWithType(2)",
       {R"({"type":2,"code":0,"account":"desktop-user","loginType":1})",
        R"({"type":16,"code":0,"account":"desktop-user","loginType":2})"}},
      {"bind cancel", R"({"bind":{"result":"cancel"}})", "bridge:BindAccountWithType(2)",
       {R"({"type":16,"code":2,"loginType":2})"}},
      {"switch success", "{}", "bridge:SwitchAccountWithType(1)",
       {R"({"type":17,"code":0,"account":"desktop-user-2","loginType":1})"}},
      {"switch fail", R"({"switchAccount":{"result":"fail"}})", "bridge:SwitchAccountWithType(1)",
       {R"({"type":17,"code":1,"loginType":1,"message":"Switching the account failed"})"}},
      {"reload ad", "{}", "bridge:ReLoadAd()", {R"({"type":5,"code":0})"}},
      {"reload ad fail", R"({"ad":{"load":"fail"}})", "bridge:ReLoadAd()",
       {R"({"type":5,"code":1,"message":"Loading the advert failed"})"}},
      {"show ad complete", "{}", "bridge:ShowAd()", {R"({"type":7,"code":0})"}},
      {"show ad skip", R"({"ad":{"result":"skip"}})", "bridge:ShowAd()", {R"({"type":6,"code":2})"}},
      {"show ad fail", R"({"ad":{"result":"fail"}})", "bridge:ShowAd()",
       {R"({"type":6,"code":1,"message":"Showing the advert failed"})"}},
      {"banner", "{}", "bridge:LoadBannerAd()", {R"({"type":9,"code":0})"}},
      {"banner fail", R"({"banner":{"load":"fail"}})", "bridge:LoadBannerAd()",
       {R"({"type":9,"code":1,"message":"Loading the banner failed"})"}},
      {"interstitial load and show", "{}", "bridge:LoadInterstitialAd(); bridge:ShowInterstitialAd()",
       {R"({"type":10,"code":0})", R"({"type":12,"code":0})"}},
      {"interstitial none loaded", "{}", "bridge:ShowInterstitialAd()",
       {R"({"type":11,"code":1,"message":"No interstitial advert is loaded"})"}},
      {"interstitial show fail", R"({"interstitial":{"show":"fail"}})",
       "bridge:LoadInterstitialAd(); bridge:ShowInterstitialAd()",
       {R"({"type":10,"code":0})", R"({"type":11,"code":1,"message":"Showing the interstitial failed"})"}},
      {"pay registered goods", "{}",
       "bridge:InitGoodsIdToGameGoodsIdMap(7, 'gems_100', '100 gems', 199, 'USD'); bridge:Pay(7); bridge:Pay(7)",
       {R"({"type":13,"code":0,"goodsId":7,"orderId":"desktop-order-1","goodsPoint":"gems_100","amount":199,"currency":"USD"})",
        R"({"type":13,"code":0,"goodsId":7,"orderId":"desktop-order-2","goodsPoint":"gems_100","amount":199,"currency":"USD"})"}},
      {"pay unregistered goods", "{}", "bridge:Pay(8)",
       {R"({"type":13,"code":1,"goodsId":8,"message":"Goods id 8 is not registered"})"}},
      {"pay declined", R"({"pay":{"result":"fail","message":"card declined"}})",
       "bridge:InitGoodsIdToGameGoodsIdMap(7, 'p', 's', 1, 'EUR'); bridge:Pay(7)",
       {R"({"type":13,"code":1,"goodsId":7,"message":"card declined"})"}},
      {"server pay", "{}", "bridge:Pay_ServerVersion(9, 'o-1', 'p-1')",
       {R"({"type":14,"code":0,"goodsId":9,"orderId":"o-1","goodsPoint":"p-1"})"}},
      {"server pay cancel", R"({"pay":{"result":"cancel"}})", "bridge:Pay_ServerVersion(9, 'o-1', 'p-1')",
       {R"({"type":14,"code":2,"goodsId":9,"orderId":"o-1","goodsPoint":"p-1"})"}},
      {"cloud save round trip", "{}", R"(bridge:SaveGooglePlayCloud('my save.json', '{"coins":5}'); bridge:LoadGooglePlayCloudSave('my save.json'))",
       {R"({"type":15,"code":0,"fileName":"my save.json","data":"{\"coins\":5}"})"}},
      {"cloud save missing", "{}", "bridge:LoadGooglePlayCloudSave('slot9')",
       {R"({"type":15,"code":1,"fileName":"slot9","message":"Cloud save 'slot9' not found"})"}},
      {"cloud load fail", R"({"cloud":{"load":"fail"}})", "bridge:LoadGooglePlayCloudSave('slot9')",
       {R"({"type":15,"code":1,"fileName":"slot9","message":"Loading the cloud save failed"})"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new SDK for each row keeps state from leaking: "bind without login" comes after rows that
    // logged in and must still fail. The persistent directory is the same for all rows, so the
    // missing cloud save uses slot9, a name no row saves.
    UseDesktopSdk(c.config);
    InitRecording();  // the activity was replaced
    Run(c.lua);
    EXPECT_EQ(m_Env.Global().Get<std::vector<std::string>>("results"), std::optional<Texts>(Texts{}))
        << "results must wait for the next frame";
    // Runs the one frame that delivers the results, so both texts of a row with two calls must
    // arrive together and in call order.
    EXPECT_EQ(FrameResults(), c.results);
    // Runs one more frame, which would show a result delivered twice or a frame late.
    EXPECT_TRUE(FrameResults().empty());  // one result per call, no repeats
  }
}

// Mixes calls that answer at once with two that post, and reads the direct effects before any
// frame has run.
TEST_F(SdkBridgeTest, SynchronousCallsChangeTheSdkStateAndPostNothing) {
  Boot();
  // The settings are keyed by login type written as a string. Only type 1 is listed, so type 2
  // shows what an unlisted type gives: false for the status and nil for the account name.
  engine::DesktopSdk& sdk = UseDesktopSdk(R"({"countryCode":"DE","bindStatus":{"1":true},
                                              "bindAccounts":{"1":"player@example.com"}})");
  InitRecording();
  Run(R"(
    bridge:InitSDK('https://pay.example/cb')
    bridge:OpenReview()
    bridge:DataReport('level_up', 'lv3')
    bridge:DataReportFirebase('tutorial', 11)
    bridge:DataReportFirebase_Level('stage', 12, 40)
    bridge:LoadBannerAd()
    status1, status2 = bridge:GetAccountBindStatus(1), bridge:GetAccountBindStatus(2)
    name1, name2 = bridge:GetBindAccountNameForLoginType(1), bridge:GetBindAccountNameForLoginType(2)
    country = bridge:GetPlayerCountryCode()
    bind_info = bridge:GetGooglePlayBindInfo()
  )");
  EXPECT_EQ(sdk.RechargeCallbackUrl(), "https://pay.example/cb");
  EXPECT_EQ(sdk.ReviewRequests(), 1);
  // Must hold before the events are indexed below. They are kept in call order: DataReport,
  // DataReportFirebase, DataReportFirebase_Level.
  ASSERT_EQ(sdk.AnalyticsEvents().size(), 3u);
  EXPECT_EQ(sdk.AnalyticsEvents()[0].eventKey, "level_up");
  EXPECT_EQ(sdk.AnalyticsEvents()[0].eventContent, "lv3");
  EXPECT_EQ(sdk.AnalyticsEvents()[1].keyId, 11);
  EXPECT_EQ(sdk.AnalyticsEvents()[2].keyId, 12);
  EXPECT_EQ(sdk.AnalyticsEvents()[2].level, 40);
  // Asks Lua for the type, because nil would behave like false in a script's condition and hide a
  // missing answer.
  Run("is_bool = type(status1) == 'boolean' and type(status2) == 'boolean'");
  EXPECT_EQ(m_Env.Global().Get<bool>("is_bool"), std::optional<bool>(true));
  EXPECT_EQ(m_Env.Global().Get<bool>("status1"), std::optional<bool>(true));
  EXPECT_EQ(m_Env.Global().Get<bool>("status2"), std::optional<bool>(false));
  EXPECT_EQ(m_Env.Global().Get<std::string>("name1"), "player@example.com");
  // The comparison is made in Lua, so that nil reaches C++ as a plain true.
  Run("name2_is_nil = name2 == nil");
  EXPECT_EQ(m_Env.Global().Get<bool>("name2_is_nil"), std::optional<bool>(true));
  EXPECT_EQ(m_Env.Global().Get<std::string>("country"), "DE");
  EXPECT_EQ(m_Env.Global().Get<std::string>("bind_info"), R"({"loginType":1,"bound":true,"account":"player@example.com"})");

  // InitSDK and LoadBannerAd post in the order they were called, although other calls lie between
  // them.
  EXPECT_THAT(FrameResults(), ElementsAre(R"({"type":1,"code":0})", R"({"type":9,"code":0})"));  // the async two only
  Run("bridge:ShowBannerAd()");
  // Visibility is read without a frame in between, since showing and closing take effect inside
  // the call.
  EXPECT_TRUE(sdk.BannerVisible());
  Run("bridge:CLoseBannerAd()");
  EXPECT_FALSE(sdk.BannerVisible());
  // Neither showing nor closing the banner posts a result.
  EXPECT_TRUE(FrameResults().empty());
}

TEST_F(SdkBridgeTest, ScriptsReadResultKindsThroughFunctionType) {
  Boot();
  UseDesktopSdk();
  // The match yields a string, and '2' == 2 is false in Lua, so tonumber is needed before
  // comparing with FunctionType. Login answers with type 2 and the completed advert with type 7,
  // which become 'login' and 'reward'.
  Run(R"(
    kinds = {}
    bridge:Init(function(text)
      local t = tonumber(text:match('"type":(%d+)'))
      if t == Brackenly.SDKBridge.FunctionType.LOGIN then kinds[#kinds + 1] = 'login'
      elseif t == Brackenly.SDKBridge.FunctionType.VIDEOCOMPLETE then kinds[#kinds + 1] = 'reward' end
    end)
    bridge:Login(1); bridge:ShowAd()
  )");
  // Frame is enough here, because this callback fills its own table and not the results table
  // FrameResults reads.
  Frame();
  Run("joined = table.concat(kinds, ',')");
  EXPECT_EQ(m_Env.Global().Get<std::string>("joined"), "login,reward");
}

TEST_F(SdkBridgeTest, ResultsBeforeInitAndAfterShutdownAreDropped) {
  Boot();
  UseDesktopSdk();
  SDKBridge& bridge = *GameEntry::SdkBridge();
  // The counter is a global function, so the same callback can be used by the direct call and by
  // Init, and C++ can read its count.
  Run("calls = 0; counting = function() calls = calls + 1 end");

  // Before Init: nothing is registered for the object, the queue drops it;
  // a direct call finds no callback.
  engine::Platform().Messages().Post("Customs", "OnSDKCallback", R"({"type":2,"code":0})");
  Frame();
  // Calls the bridge's method directly and bypasses the queue; without a callback it must return
  // quietly, as Run expects no error.
  Run("bridge:OnSDKCallback('early')");
  EXPECT_EQ(m_Env.Global().Get<int>("calls"), 0);

  Run("bridge:Init(counting); bridge:Login(1)");
  Frame();
  EXPECT_EQ(m_Env.Global().Get<int>("calls"), 1);

  // Shutdown forgets the callback only: the result of a call made before it
  // is dropped, and the activity still answers calls.
  Run("bridge:Login(1); bridge:Shutdown()");
  EXPECT_FALSE(bridge.HasResultCallback());
  Frame();
  // Would raise an error if Shutdown had also forgotten the activity, since calls need an
  // initialised bridge.
  Run("bridge:Login(2)");
  Frame();
  bridge.OnSDKCallback("late");
  EXPECT_EQ(m_Env.Global().Get<int>("calls"), 1);
  // The dropped results were taken off the queue and not held back, so a later Init cannot receive
  // them.
  EXPECT_EQ(engine::Platform().Messages().PendingCount(), 0u);

  // Init again (the same receiver is kept) and results flow once more.
  InitRecording();
  Run("bridge:Login(3)");
  // Exactly one text: the results for login types 1 and 2 from before this Init are not replayed.
  EXPECT_THAT(FrameResults(), ElementsAre(R"({"type":2,"code":0,"account":"desktop-user","loginType":3})"));
}

TEST_F(SdkBridgeTest, TwoResultsInOneFrameAreTwoCallsInOrder) {
  Boot();
  UseDesktopSdk();
  InitRecording();
  // Posted by the native side from any thread between two frames.
  engine::Platform().Messages().Post("Customs", "OnSDKCallback", "first");
  // The length is given because a plain C string would stop at the zero: "second" has 6 bytes, the
  // zero 1 and "with zero" 9, which makes 16.
  engine::Platform().Messages().Post("Customs", "OnSDKCallback", std::string("second\0with zero", 16));
  EXPECT_THAT(FrameResults(), ElementsAre("first", std::string("second\0with zero", 16)));
}

TEST_F(SdkBridgeTest, ALuaErrorInTheCallbackIsLoggedAndTheNextResultArrives) {
  Boot();
  UseDesktopSdk();
  // The final true makes find search for plain text. Login type 1 breaks the callback and type 2
  // follows in the same frame, so the second result shows whether delivery goes on.
  Run(R"(
    results = {}
    bridge:Init(function(text)
      if text:find('"loginType":1', 1, true) then error('callback broke on ' .. text) end
      results[#results + 1] = text
    end)
    bridge:Login(1); bridge:Login(2)
  )");
  // Set up after Init and before the frame, because the error only arises when the results are
  // delivered.
  framework::test::LogCapture log;
  Frame();
  EXPECT_TRUE(log.Contains({"Lua error in result callback of the SDK bridge", "callback broke on", "stack traceback"}));
  // Reads the table directly: FrameResults would empty it first and lose the result that has just
  // arrived.
  EXPECT_THAT(*m_Env.Global().Get<Texts>("results"),
              ElementsAre(R"({"type":2,"code":0,"account":"desktop-user","loginType":2})"));
  Run("bridge:Login(3)");
  EXPECT_THAT(FrameResults(), ElementsAre(R"({"type":2,"code":0,"account":"desktop-user","loginType":3})"));
  // An error inside the callback does not unregister it.
  EXPECT_TRUE(GameEntry::SdkBridge()->HasResultCallback());
}

TEST_F(SdkBridgeTest, ABridgeOnAnotherObjectRetargetsTheDesktopSdk) {
  engine::DesktopSdk& sdk = UseDesktopSdk();
  // "Customs" exists here without a bridge, so the results must follow the object that carries the
  // component and not a fixed name. The SDK is also set before the scene is loaded, the other way
  // round from the tests above.
  Boot(R"({"name": "Framework", "components": [ { "type": "GameEntry" } ],
           "children": [ { "name": "Customs" }, { "name": "Native", "components": [ { "type": "SDKBridge" } ] } ] })");
  InitRecording();
  EXPECT_EQ(sdk.ResultObject(), "Native");
  EXPECT_EQ(sdk.ResultMethod(), "OnSDKCallback");
  Run("bridge:Login(1)");
  // With the SDK still aimed at "Customs" the login result would find no receiver, and this list
  // would be empty.
  EXPECT_THAT(FrameResults(), ElementsAre(R"({"type":2,"code":0,"account":"desktop-user","loginType":1})"));
}

TEST_F(SdkBridgeTest, DestroyingTheBridgeEndsItsReceiver) {
  Boot();
  UseDesktopSdk();
  InitRecording();
  // Leaves a result in the queue on purpose, so that the bridge is destroyed while a message for
  // it is pending.
  Run("bridge:Login(1)");
  m_World.DestroyImmediate(m_World.FindObject("Framework/Customs"));
  EXPECT_EQ(GameEntry::SdkBridge(), nullptr);
  // The Lua global still refers to the destroyed bridge, so the call has to end in a Lua error
  // instead of touching the object.
  EXPECT_THAT(LuaError("bridge:Login(1)"), HasSubstr("attempt to use a destroyed SDKBridge in 'Login'"));

  // The pending result finds no receiver, and the pair is free again.
  engine::test::LogLines lines;
  Frame();
  EXPECT_TRUE(lines.Contains("Dropped platform message for 'Customs'.'OnSDKCallback': no receiver"));
  EXPECT_TRUE(m_Env.Global().Get<Texts>("results")->empty());
  // A pair of names can have only one receiver, so registering it again works only if the
  // destroyed bridge gave it up.
  const auto token = engine::Platform().Messages().RegisterReceiver("Customs", "OnSDKCallback", [](const std::string&) {});
  // The message queue belongs to the whole process; a receiver left here would make Init fail in
  // later tests that use "Customs".
  EXPECT_TRUE(engine::Platform().Messages().Unregister(token));
}

}  // namespace
}  // namespace Brackenly::test
