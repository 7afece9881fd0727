/*
 * Publishes the SDK bridge to Lua as a class and its result kinds as a table of named integers.
 * Scripts first pass a function to Init, then call operations that either answer directly or have
 * their outcome delivered to that function later as a text. The numbers in the nested table let a
 * script tell from the text's "type" field which operation it answers. Both sides of that exchange
 * are bound here, since OnSDKCallback is callable too and lets a script feed in a result by hand.
 */
#include "game/sdk/wrap_sdk_bridge.h"

#include <string>

#include "game/sdk/sdk_bridge.h"
#include "lua/binding/binding.h"

namespace Brackenly {

// Registers the class before the enum, because the enum's dotted name places it in the class
// table, which has to exist by then.
void RegisterSDKBridgeLua(lua_State* L) {
  // The strings are the names scripts use and include the irregular spellings ReLoadAd and
  // CLoseBannerAd, so changing one breaks its callers. The parameter names given to Doc follow the
  // C++ argument order, as in goodsId, orderId, goodsPoint for Pay_ServerVersion; update them
  // together with the signature. The text getters return an optional, so a Java null reaches Lua
  // as nil and an empty text stays a text. HasResultCallback is not bound.
  lua::ClassBuilder<SDKBridge>(L, "Brackenly.SDKBridge")
      .Doc(
          "Calls into the phone's SDK (GameEntry.SdkBridge); results arrive later, in a frame, as JSON texts at the "
          "function given to Init.")
      .Method("Init", &SDKBridge::Init)
      .Doc(
          "Sets the function every SDK result text reaches and starts receiving results; call it before any other "
          "call; raises without a platform activity.",
          {"onResult: fun(resultJson: string)"})
      .Method("OnSDKCallback", &SDKBridge::OnSDKCallback)
      .Doc("Hands one result text to the Init function as the native side would; dropped when none is set.",
           {"resultJson"})
      .Method("Shutdown", &SDKBridge::Shutdown)
      .Doc("Forgets the result function; later results are dropped.")
      .Method("InitSDK", &SDKBridge::InitSDK)
      .Doc(
          "Starts the SDK with the address the payment server reports to. The result arrives later at the Init "
          "function.",
          {"rechargeCallbackUrl"})
      .Method("InitGoodsIdToGameGoodsIdMap", &SDKBridge::InitGoodsIdToGameGoodsIdMap)
      .Doc("Tells the SDK the store product, subject, amount and currency of a game goods id.",
           {"goodsId", "goodsPoint", "orderSubject", "amount", "suggestCurrency"})
      .Method("Login", &SDKBridge::Login)
      .Doc("Logs in with a login type. The result arrives later at the Init function.", {"loginType"})
      .Method("BindAccountWithType", &SDKBridge::BindAccountWithType)
      .Doc("Binds the account to a login type. The result arrives later at the Init function.", {"loginType"})
      .Method("SwitchAccountWithType", &SDKBridge::SwitchAccountWithType)
      .Doc("Switches to the account of a login type. The result arrives later at the Init function.", {"loginType"})
      .Method("GetAccountBindStatus", &SDKBridge::GetAccountBindStatus)
      .Doc("True when the account is bound to that login type.", {"loginType"})
      .Method("GetBindAccountNameForLoginType", &SDKBridge::GetBindAccountNameForLoginType)
      .Doc("The account name bound for that login type, or nil.", {"loginType"})
      .Method("OpenReview", &SDKBridge::OpenReview)
      .Doc("Asks the store to show its review prompt.")
      .Method("DataReport", &SDKBridge::DataReport)
      .Doc("Reports an analytics event with a text.", {"eventKey", "eventContent"})
      .Method("DataReportFirebase", &SDKBridge::DataReportFirebase)
      .Doc("Reports an analytics event with a key id.", {"eventKey", "keyId"})
      .Method("DataReportFirebase_Level", &SDKBridge::DataReportFirebase_Level)
      .Doc("Reports an analytics event with a key id and a level.", {"eventKey", "keyId", "level"})
      .Method("ReLoadAd", &SDKBridge::ReLoadAd)
      .Doc("Loads the next rewarded ad.")
      .Method("ShowAd", &SDKBridge::ShowAd)
      .Doc("Shows the rewarded ad. The result arrives later at the Init function.")
      .Method("LoadBannerAd", &SDKBridge::LoadBannerAd)
      .Doc("Loads the banner ad.")
      .Method("ShowBannerAd", &SDKBridge::ShowBannerAd)
      .Doc("Shows the banner ad.")
      .Method("CLoseBannerAd", &SDKBridge::CLoseBannerAd)
      .Doc("Hides the banner ad.")
      .Method("LoadInterstitialAd", &SDKBridge::LoadInterstitialAd)
      .Doc("Loads the interstitial ad.")
      .Method("ShowInterstitialAd", &SDKBridge::ShowInterstitialAd)
      .Doc("Shows the interstitial ad. The result arrives later at the Init function.")
      .Method("GetPlayerCountryCode", &SDKBridge::GetPlayerCountryCode)
      .Doc("The player's country code, or nil.")
      .Method("Pay", &SDKBridge::Pay)
      .Doc("Starts a purchase of a goods id. The result arrives later at the Init function.", {"goodsId"})
      .Method("Pay_ServerVersion", &SDKBridge::Pay_ServerVersion)
      .Doc(
          "Starts a purchase checked by the game server, with its order id. The result arrives later at the Init "
          "function.",
          {"goodsId", "orderId", "goodsPoint"})
      .Method("GetGooglePlayBindInfo", &SDKBridge::GetGooglePlayBindInfo)
      .Doc("The account's cloud-save binding as a text, or nil.")
      .Method("SaveGooglePlayCloud", &SDKBridge::SaveGooglePlayCloud)
      .Doc("Saves a JSON text to the cloud under a file name. The result arrives later at the Init function.",
           {"fileName", "json"})
      .Method("LoadGooglePlayCloudSave", &SDKBridge::LoadGooglePlayCloudSave)
      .Doc("Loads the cloud save of a file name. The result arrives later at the Init function.", {"fileName"});

  // Placed after the class, inside its table.
  lua::EnumBuilder<SDKBridge::FunctionType> types(L, "Brackenly.SDKBridge.FunctionType");
  // These values are compared with numbers written by the native side, so scripts should use the
  // names and not repeat the integers.
  types.Doc("The kinds of SDK result: the \"type\" field of the result texts.");
  // The entries come from the bridge's own list, so a kind added there appears in Lua without a
  // change here. The name is a string view and is turned into a string for the builder.
  for (const auto& entry : SDKBridge::FunctionTypeNames()) types.Value(std::string(entry.name), entry.value);
}

}  // namespace Brackenly
