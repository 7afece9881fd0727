// Calls from Lua into the activity: every operation's method name, argument
// order and result kind, results handed back unchanged, and errors reaching
// the calling script.
#include <gmock/gmock.h>

#include "tests/game/sdk/sdk_bridge_fixture.h"

namespace Brackenly::test {
namespace {

using ::testing::HasSubstr;
using engine::PlatformArg;
using engine::ReturnKind;

// Runs Lua snippets against a booted bridge and compares what reached the activity, or what came
// back to the script, with case tables. ScriptedActivity stands on the far side: it records a
// call, then throws a scripted failure or returns the scripted answer. For a call to get that far,
// the scene is booted, an activity is set and bridge:Init runs, in that order, because Init fails
// without an activity and a later replacement needs a new Init. LuaError turns a raised error into
// text, so success is compared as '<no error>'. Describe only renders a recorded argument list for
// failure messages.
std::string Describe(const std::vector<PlatformArg>& args) {
  std::string text;
  for (const auto& arg : args) {
    // An empty string argument still adds its two quotes, so after the first argument the text is
    // never empty and the separator is not lost.
    if (!text.empty()) text += ", ";
    // Whatever is not a 32-bit integer is read as a string, and std::get would throw on a third
    // kind. The quotes keep 7 and '7' apart: the arguments 7 and "USD" give (7, 'USD').
    text += std::holds_alternative<std::int32_t>(arg) ? std::to_string(std::get<std::int32_t>(arg))
                                                      : "'" + std::get<std::string>(arg) + "'";
  }
  return "(" + text + ")";
}

// One Lua call and the record it must leave. The Lua name and the activity's name are both spelled
// out because they can differ, as Login does from LoginSDK.
struct CallCase {
  const char* lua;
  const char* method;
  std::vector<PlatformArg> args;
  // Used twice: it picks the kind of answer the activity is given, and it is compared with the
  // kind the bridge asked for.
  ReturnKind expected;
};

TEST_F(SdkBridgeTest, EveryOperationCallsItsActivityMethodWithArgumentsInOrder) {
  Boot();
  ScriptedActivity& activity = UseScriptedActivity();
  InitRecording();
  using S = std::string;
  // The numbers within a row differ, as 7 and 199 do for the goods, so swapped arguments would
  // show. -1 and 2147483647 check that the sign and the top of the 32-bit range survive the way
  // from Lua.
  const std::vector<CallCase> cases = {
      {"bridge:InitSDK('https://pay.example/cb')", "InitSDK", {S("https://pay.example/cb")}, ReturnKind::Void},
      {"bridge:InitGoodsIdToGameGoodsIdMap(7, 'gems_100', '100 gems', 199, 'USD')", "InitGoodsIdToGameGoodsIdMapSDK",
       {7, S("gems_100"), S("100 gems"), 199, S("USD")}, ReturnKind::Void},
      {"bridge:Login(3)", "LoginSDK", {3}, ReturnKind::Void},
      {"bridge:BindAccountWithType(4)", "SDKBindAccountWithType", {4}, ReturnKind::Void},
      {"bridge:SwitchAccountWithType(5)", "SDKSwitchAccountWithType", {5}, ReturnKind::Void},
      {"bridge:GetAccountBindStatus(6)", "SDKGetAccountBindStatus", {6}, ReturnKind::Boolean},
      {"bridge:GetBindAccountNameForLoginType(-1)", "SDKGetBindAccountNameForLoginType", {-1}, ReturnKind::String},
      {"bridge:OpenReview()", "SDKOpenReview", {}, ReturnKind::Void},
      {"bridge:DataReport('level_up', '{\"lv\":3}')", "DataReport", {S("level_up"), S("{\"lv\":3}")}, ReturnKind::Void},
      {"bridge:DataReportFirebase('tutorial', 11)", "DataReportFirebase", {S("tutorial"), 11}, ReturnKind::Void},
      {"bridge:DataReportFirebase_Level('stage', 12, 40)", "DataReportFirebase_Level", {S("stage"), 12, 40},
       ReturnKind::Void},
      {"bridge:ReLoadAd()", "SDKReLoadAd", {}, ReturnKind::Void},
      {"bridge:ShowAd()", "SDKShowAd", {}, ReturnKind::Void},
      {"bridge:LoadBannerAd()", "SDKLoadBannerAd", {}, ReturnKind::Void},
      {"bridge:ShowBannerAd()", "SDKShowBannerAd", {}, ReturnKind::Void},
      {"bridge:CLoseBannerAd()", "SDKCLoseBannerAd", {}, ReturnKind::Void},
      {"bridge:LoadInterstitialAd()", "SDKLoadInterstitialAd", {}, ReturnKind::Void},
      {"bridge:ShowInterstitialAd()", "SDKShowInterstitialAd", {}, ReturnKind::Void},
      {"bridge:GetPlayerCountryCode()", "SDKGetPlayerCountryCode", {}, ReturnKind::String},
      {"bridge:Pay(2147483647)", "SDKPay", {2147483647}, ReturnKind::Void},
      {"bridge:Pay_ServerVersion(9, 'order-1', 'point-1')", "SDKPay_ServerVersion", {9, S("order-1"), S("point-1")},
       ReturnKind::Void},
      {"bridge:GetGooglePlayBindInfo()", "SDKGetGooglePlayBindInfo", {}, ReturnKind::String},
      {"bridge:SaveGooglePlayCloud('slot1', '{\"coins\":5}')", "SaveGooglePlayCloud", {S("slot1"), S("{\"coins\":5}")},
       ReturnKind::Void},
      {"bridge:LoadGooglePlayCloudSave('slot1')", "LoadGooglePlayCloudSave", {S("slot1")}, ReturnKind::Void},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lua);
    // The activity is shared by the rows, so without this the second row would find two recorded
    // calls and compare the first one again.
    activity.calls.clear();
    // Each call gets the answer of its declared kind, as the activity gives.
    if (c.expected == ReturnKind::Boolean) activity.answer = true;
    else if (c.expected == ReturnKind::String) activity.answer = std::string("text");
    else activity.answer = std::monostate{};
    // ScriptedActivity records a call before it checks the signature. A wrong name or argument
    // list therefore shows its message here and still leaves a record for the comparisons below.
    EXPECT_EQ(LuaError(c.lua), "<no error>");
    // Stops the test when nothing was recorded, before calls[0] would read past an empty vector.
    ASSERT_EQ(activity.calls.size(), 1u);
    EXPECT_EQ(activity.calls[0].method, c.method);
    EXPECT_EQ(activity.calls[0].args, c.args) << Describe(activity.calls[0].args);
    EXPECT_EQ(activity.calls[0].expected, c.expected);
  }
  // Compares counts, not names: the 24 rows need 24 signatures, so a method added to the table
  // fails here until it gets a row.
  EXPECT_EQ(cases.size(), engine::SdkMethodSignatures().size());  // every activity method has its operation
}

TEST_F(SdkBridgeTest, ResultsReachLuaUnchanged) {
  Boot();
  ScriptedActivity& activity = UseScriptedActivity();
  InitRecording();

  // One scripted answer, the call that fetches it and the condition it must meet on the Lua side.
  struct ReturnCase {
    engine::PlatformResult answer;
    const char* lua;
    const char* check;  // Lua condition on `v` and `n` (the number of results)
  };
  // The count n separates a returned nil from no result at all: an empty answer gives n == 1 for a
  // String operation but n == 0 for the void Login. The byte string is built with its length of 5,
  // since a plain C string would end at the zero after 'a'.
  const std::vector<ReturnCase> cases = {
      {true, "bridge:GetAccountBindStatus(1)", "n == 1 and v == true"},
      {false, "bridge:GetAccountBindStatus(1)", "n == 1 and v == false"},
      {std::string("player@example.com"), "bridge:GetBindAccountNameForLoginType(1)", "v == 'player@example.com'"},
      {std::monostate{}, "bridge:GetBindAccountNameForLoginType(2)", "n == 1 and v == nil"},
      {std::string("DE"), "bridge:GetPlayerCountryCode()", "v == 'DE'"},
      {std::string("a\0b\xC3\xA4", 5), "bridge:GetPlayerCountryCode()", "v == 'a\\0b\\xC3\\xA4'"},
      {std::monostate{}, "bridge:GetPlayerCountryCode()", "n == 1 and v == nil"},
      {std::string(""), "bridge:GetGooglePlayBindInfo()", "v == ''"},
      {std::monostate{}, "bridge:GetGooglePlayBindInfo()", "n == 1 and v == nil"},
      {std::monostate{}, "bridge:Login(1)", "n == 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lua);
    activity.answer = c.answer;
    // select('#', ...) counts a nil result too, which a check on v alone would miss. The locals
    // end with the chunk, so the verdict goes into a global that C++ can read.
    Run(std::string("local function pack(...) return select('#', ...), ... end\n"
                    "local n, v = pack(") + c.lua + ")\nok_result = " + c.check);
    // Comparing with a filled optional makes a value that could not be read fail, instead of being
    // dereferenced.
    EXPECT_EQ(m_Env.Global().Get<bool>("ok_result"), std::optional<bool>(true));
  }
}

TEST_F(SdkBridgeTest, ActivityFailuresReachTheCallingScriptWithTheirMessage) {
  Boot();
  ScriptedActivity& activity = UseScriptedActivity();
  InitRecording();
  // An activity lacking a method, and one refusing an argument.
  activity.failures["SDKPay_ServerVersion"] = "No such activity method 'SDKPay_ServerVersion' with signature (int, String, String)";
  // The failure is looked up before the signature check and the answer, so this text is thrown
  // whatever the arguments are.
  activity.failures["SaveGooglePlayCloud"] = "Invalid cloud save file name '../x'; it must not contain '..'";
  // Full equality, so a chunk name or line number put in front of the message would fail as well.
  EXPECT_EQ(LuaError("bridge:Pay_ServerVersion(1, 'o', 'p')"),
            "No such activity method 'SDKPay_ServerVersion' with signature (int, String, String)");
  EXPECT_EQ(LuaError("bridge:SaveGooglePlayCloud('../x', '{}')"),
            "Invalid cloud save file name '../x'; it must not contain '..'");

  // An answer of the wrong kind is not passed on as if it were right.
  activity.answer = std::string("yes");
  // The scripted activity returns its answer without looking at the kind asked for, so this
  // mismatch is caught after the activity has returned.
  EXPECT_EQ(LuaError("bridge:GetAccountBindStatus(1)"),
            "Activity method 'SDKGetAccountBindStatus' returned a String instead of a boolean.");
  activity.answer = true;
  EXPECT_EQ(LuaError("bridge:GetPlayerCountryCode()"),
            "Activity method 'SDKGetPlayerCountryCode' returned a boolean instead of a String.");

  // The bridge goes on working after a failed call.
  activity.answer = std::monostate{};
  EXPECT_EQ(LuaError("bridge:Login(1)"), "<no error>");
}

// Uses the desktop SDK instead of scripted texts, so the messages come from the code that refuses
// the file name.
TEST_F(SdkBridgeTest, RealActivityRefusalsReachLuaExactly) {
  Boot();
  UseDesktopSdk();
  InitRecording();
  const std::string error = LuaError("bridge:SaveGooglePlayCloud('a/b', '{}')");
  EXPECT_THAT(error, ::testing::StartsWith("Invalid cloud save file name 'a/b'; "));
  // rfind with start position 0 can only match at the very beginning, so a result of 0 means the
  // error starts with this text.
  EXPECT_EQ(LuaError("bridge:LoadGooglePlayCloudSave('')").rfind("Invalid cloud save file name ''; ", 0), 0u);
  // The refusal is raised inside the call. A well-formed name without a save is different: it is
  // answered by a posted result of type 15 with code 1.
  EXPECT_TRUE(FrameResults().empty());  // a refused load posts nothing
}

TEST_F(SdkBridgeTest, WrongArgumentsFromLuaNameTheArgument) {
  Boot();
  ScriptedActivity& activity = UseScriptedActivity();
  InitRecording();
  struct ArgCase {
    const char* lua;
    const char* fragment;
  };
  // Argument numbers leave out self, so the first value after the colon is #1. Lua's usual
  // conversions are not applied: '1' is no number and 5 is no string. 2147483648 is one above the
  // largest 32-bit integer, and the largest itself is accepted by Pay.
  const std::vector<ArgCase> cases = {
      {"bridge:Login('1')", "bad argument #1 to 'Login' (number expected, got string)"},
      {"bridge:Login(1.5)", "bad argument #1 to 'Login' (number has no integer representation)"},
      {"bridge:Pay(2147483648)", "bad argument #1 to 'Pay' (value out of range for a 32-bit integer)"},
      {"bridge:Login()", "bad argument #1 to 'Login' (number expected, got no value)"},
      {"bridge:DataReportFirebase('key')", "bad argument #2 to 'DataReportFirebase' (number expected, got no value)"},
      {"bridge:DataReport('key', 5)", "bad argument #2 to 'DataReport' (string expected, got number)"},
      {"bridge:InitGoodsIdToGameGoodsIdMap(1, 'p', 's', 'many', 'USD')",
       "bad argument #4 to 'InitGoodsIdToGameGoodsIdMap' (number expected, got string)"},
      {"bridge:Init(42)", "bad argument #1 to 'Init' (function expected, got number)"},
      {"bridge.Login(nil, 1)", "bad self"},
  };
  for (const auto& c : cases) {
    // Only a fragment is compared, which leaves room for a position in front of the message.
    EXPECT_THAT(LuaError(c.lua), HasSubstr(c.fragment)) << c.lua;
  }
  // Calls are recorded before they are checked, so an empty list shows that the refusal came ahead
  // of the activity and not from its signature check.
  EXPECT_TRUE(activity.calls.empty());  // nothing reached the activity
}

// Walks one bridge through its states: no activity, an address that is taken, a working Init, and
// a replaced activity that needs Init again.
TEST_F(SdkBridgeTest, InitNeedsAnActivityAndCallsNeedInit) {
  Boot();
  EXPECT_EQ(LuaError("bridge:Login(1)"), "SDKBridge.Init must be called before calling the activity method 'LoginSDK'.");
  EXPECT_EQ(LuaError("bridge:Init(function() end)"),
            "Failed to initialise the SDK bridge: no native activity is set (the platform services have none).");
  // The function passed to the failed Init must not be kept, or the bridge would look ready
  // without an activity behind it.
  EXPECT_FALSE(GameEntry::SdkBridge()->HasResultCallback());

  UseScriptedActivity();
  // Another receiver already holds the bridge's address: Init fails and
  // stores nothing.
  auto& queue = engine::Platform().Messages();
  // The boot scene's bridge sits on the object "Customs", so this pair of names is the one its
  // Init wants to register.
  const auto other = queue.RegisterReceiver("Customs", "OnSDKCallback", [](const std::string&) {});
  EXPECT_EQ(LuaError("bridge:Init(function() end)"),
            "Platform message receiver 'Customs'.'OnSDKCallback' is already registered");
  EXPECT_FALSE(GameEntry::SdkBridge()->HasResultCallback());
  EXPECT_THAT(LuaError("bridge:Login(1)"), HasSubstr("SDKBridge.Init must be called before"));
  // Gives the address back; otherwise the Init in InitRecording would fail in the same way as the
  // one above.
  queue.Unregister(other);

  InitRecording();
  EXPECT_TRUE(GameEntry::SdkBridge()->HasResultCallback());
  EXPECT_EQ(LuaError("bridge:Login(1)"), "<no error>");

  // A replaced activity is never called through the old pointer.
  ScriptedActivity& second = UseScriptedActivity();
  EXPECT_THAT(LuaError("bridge:Login(1)"), HasSubstr("The native activity was replaced or removed since SDKBridge.Init"));
  InitRecording();
  EXPECT_EQ(LuaError("bridge:Login(1)"), "<no error>");
  // One call and not two: the Login refused after the replacement did not reach the new activity
  // either.
  EXPECT_EQ(second.calls.size(), 1u);
}

TEST_F(SdkBridgeTest, FunctionTypeIsATableOfNamedIntegers) {
  Boot();
  const auto names = SDKBridge::FunctionTypeNames();
  ASSERT_EQ(names.size(), 18u);
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string name(names[i].name);
    SCOPED_TRACE(name);
    // Value and position must agree, so the names run from 0 to 17 without gaps. A name inserted
    // in the middle would shift the numbers after it.
    EXPECT_EQ(static_cast<std::size_t>(names[i].value), i);
    // Both Lua paths are read for the same name. math.type is needed because 1 == 1.0 holds in
    // Lua, so comparing values would not tell an integer from a float.
    Run("v1 = Brackenly.SDKBridge.FunctionType." + name + "; v2 = Brackenly.FunctionType." + name +
        "; is_int = math.type(v1) == 'integer'");
    EXPECT_EQ(m_Env.Global().Get<long long>("v1"), static_cast<long long>(i));
    EXPECT_EQ(m_Env.Global().Get<long long>("v2"), static_cast<long long>(i));
    EXPECT_EQ(m_Env.Global().Get<bool>("is_int"), std::optional<bool>(true));
  }
  // The loop above only looks up names C++ knows; counting the pairs also catches an extra entry
  // in the Lua table.
  Run("count = 0; for _ in pairs(Brackenly.SDKBridge.FunctionType) do count = count + 1 end");
  EXPECT_EQ(m_Env.Global().Get<int>("count"), 18);
  // Spot checks against the fixed numbers the result texts carry.
  Run("save = Brackenly.SDKBridge.FunctionType.LoadSDKSaveInfo; closed = Brackenly.SDKBridge.FunctionType.InterstitialAdClosed");
  // Names and values reordered together would still pass the loop, so two names are tied to their
  // numbers here.
  EXPECT_EQ(m_Env.Global().Get<int>("save"), 15);
  EXPECT_EQ(m_Env.Global().Get<int>("closed"), 12);
}

}  // namespace
}  // namespace Brackenly::test
