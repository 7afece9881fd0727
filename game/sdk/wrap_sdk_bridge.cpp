#include "game/sdk/wrap_sdk_bridge.h"

#include <string>

#include "game/sdk/sdk_bridge.h"
#include "lua/binding/binding.h"

namespace Brackenly {

void RegisterSDKBridgeLua(lua_State* L) {
  lua::ClassBuilder<SDKBridge>(L, "Brackenly.SDKBridge")
      .Method("Init", &SDKBridge::Init)
      .Method("OnSDKCallback", &SDKBridge::OnSDKCallback)
      .Method("Shutdown", &SDKBridge::Shutdown)
      .Method("InitSDK", &SDKBridge::InitSDK)
      .Method("InitGoodsIdToGameGoodsIdMap", &SDKBridge::InitGoodsIdToGameGoodsIdMap)
      .Method("Login", &SDKBridge::Login)
      .Method("BindAccountWithType", &SDKBridge::BindAccountWithType)
      .Method("SwitchAccountWithType", &SDKBridge::SwitchAccountWithType)
      .Method("GetAccountBindStatus", &SDKBridge::GetAccountBindStatus)
      .Method("GetBindAccountNameForLoginType", &SDKBridge::GetBindAccountNameForLoginType)
      .Method("OpenReview", &SDKBridge::OpenReview)
      .Method("DataReport", &SDKBridge::DataReport)
      .Method("DataReportFirebase", &SDKBridge::DataReportFirebase)
      .Method("DataReportFirebase_Level", &SDKBridge::DataReportFirebase_Level)
      .Method("ReLoadAd", &SDKBridge::ReLoadAd)
      .Method("ShowAd", &SDKBridge::ShowAd)
      .Method("LoadBannerAd", &SDKBridge::LoadBannerAd)
      .Method("ShowBannerAd", &SDKBridge::ShowBannerAd)
      .Method("CLoseBannerAd", &SDKBridge::CLoseBannerAd)
      .Method("LoadInterstitialAd", &SDKBridge::LoadInterstitialAd)
      .Method("ShowInterstitialAd", &SDKBridge::ShowInterstitialAd)
      .Method("GetPlayerCountryCode", &SDKBridge::GetPlayerCountryCode)
      .Method("Pay", &SDKBridge::Pay)
      .Method("Pay_ServerVersion", &SDKBridge::Pay_ServerVersion)
      .Method("GetGooglePlayBindInfo", &SDKBridge::GetGooglePlayBindInfo)
      .Method("SaveGooglePlayCloud", &SDKBridge::SaveGooglePlayCloud)
      .Method("LoadGooglePlayCloudSave", &SDKBridge::LoadGooglePlayCloudSave);

  // Placed after the class, inside its table.
  lua::EnumBuilder<SDKBridge::FunctionType> types(L, "Brackenly.SDKBridge.FunctionType");
  for (const auto& entry : SDKBridge::FunctionTypeNames()) types.Value(std::string(entry.name), entry.value);
}

}  // namespace Brackenly
