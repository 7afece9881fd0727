// The game's one door to the phone's native SDK: each operation calls one
// method of the app's activity, and every asynchronous SDK result comes back
// as text to one Lua callback. The bridge interprets neither; scripts do.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/platform/activity_bridge.h"
#include "engine/platform/platform_message_queue.h"
#include "engine/platform/sdk_methods.h"
#include "engine/scene/component_types.h"
#include "framework/components/framework_component.h"
#include "lua/binding/lua_ref.h"

namespace Brackenly {

class SDKBridge final : public framework::FrameworkComponent {
 public:
  // Kinds of SDK results: the "type" field of the result texts, the one
  // enumeration the native side writes. The bridge itself never reads them;
  // they are published for the scripts.
  using FunctionType = engine::SdkFunctionType;
  struct FunctionTypeName {
    std::string_view name;
    FunctionType value;
  };
  // Every FunctionType with its name, in value order.
  static std::span<const FunctionTypeName> FunctionTypeNames();

  // The method name the native side posts results to.
  static constexpr std::string_view kCallbackMethod = "OnSDKCallback";

  SDKBridge() = default;
  ~SDKBridge() override;

  const char* TypeName() const override { return "SDKBridge"; }
  static engine::ComponentTypeInfo TypeInfo();

  // Stores the result callback (nil: none), takes the activity from the
  // platform services and starts receiving results addressed to this
  // object's name and "OnSDKCallback". Must come before every SDK call.
  // Throws PlatformException when no activity is set (the callback is then
  // not stored) or the receiver cannot be registered.
  void Init(lua::LuaFunction sdkResultCallback);
  // Passes one SDK result text, unchanged, to the callback; dropped when no
  // callback is set (before Init, after Shutdown). A Lua error in the
  // callback is logged with its traceback and the bridge goes on.
  void OnSDKCallback(const std::string& result);
  // Forgets the callback; the activity and the receiver stay, so later
  // results are dropped.
  void Shutdown();

  // True while a result callback is set.
  bool HasResultCallback() const { return m_LuaSDKResultCallback.IsValid(); }

  // Calls into the SDK, each the activity method of the same role (see
  // docs/desktop-sdk.md). Failures of the activity (unknown method, wrong
  // argument list, refused input) throw PlatformException with its message.
  void InitSDK(const std::string& rechargeCallbackUrl);
  void InitGoodsIdToGameGoodsIdMap(std::int32_t goodsId, const std::string& goodsPoint,
                                   const std::string& orderSubject, std::int32_t amount,
                                   const std::string& suggestCurrency);
  void Login(std::int32_t loginType);
  void BindAccountWithType(std::int32_t loginType);
  void SwitchAccountWithType(std::int32_t loginType);
  bool GetAccountBindStatus(std::int32_t loginType);
  std::optional<std::string> GetBindAccountNameForLoginType(std::int32_t loginType);
  void OpenReview();
  void DataReport(const std::string& eventKey, const std::string& eventContent);
  void DataReportFirebase(const std::string& eventKey, std::int32_t keyId);
  void DataReportFirebase_Level(const std::string& eventKey, std::int32_t keyId, std::int32_t level);
  void ReLoadAd();
  void ShowAd();
  void LoadBannerAd();
  void ShowBannerAd();
  void CLoseBannerAd();
  void LoadInterstitialAd();
  void ShowInterstitialAd();
  std::optional<std::string> GetPlayerCountryCode();
  void Pay(std::int32_t goodsId);
  void Pay_ServerVersion(std::int32_t goodsId, const std::string& orderId, const std::string& goodsPoint);
  std::optional<std::string> GetGooglePlayBindInfo();
  void SaveGooglePlayCloud(const std::string& fileName, const std::string& jsonData);
  void LoadGooglePlayCloudSave(const std::string& fileName);

 protected:
  void OnDestroy() override;

 private:
  using Args = std::initializer_list<engine::PlatformArg>;

  // The activity calls, one per public operation.
  void AndroidInitSDK(const std::string& rechargeCallbackUrl);
  void InitGoodsIdToGameGoodsIdMapSDK(std::int32_t goodsId, const std::string& goodsPoint,
                                      const std::string& orderSubject, std::int32_t amount,
                                      const std::string& suggestCurrency);
  void LoginSDK(std::int32_t loginType);
  void SDKBindAccountWithType(std::int32_t loginType);
  void SDKSwitchAccountWithType(std::int32_t loginType);
  bool SDKGetAccountBindStatus(std::int32_t loginType);
  std::optional<std::string> SDKGetBindAccountNameForLoginType(std::int32_t loginType);
  void SDKOpenReview();
  void DataReportSDK(const std::string& eventKey, const std::string& eventContent);
  void DataReportFirebaseSDK(const std::string& eventKey, std::int32_t keyId);
  void DataReportFirebase_LevelSDK(const std::string& eventKey, std::int32_t keyId, std::int32_t level);
  void SDKReLoadAd();
  void SDKShowAd();
  void SDKLoadBannerAd();
  void SDKShowBannerAd();
  void SDKCLoseBannerAd();
  void SDKLoadInterstitialAd();
  void SDKShowInterstitialAd();
  std::optional<std::string> SDKGetPlayerCountryCode();
  void SDKPay(std::int32_t goodsId);
  void SDKPay_ServerVersion(std::int32_t goodsId, const std::string& orderId, const std::string& goodsPoint);
  std::optional<std::string> SDKGetGooglePlayBindInfo();
  void SaveGooglePlayCloudSDK(const std::string& fileName, const std::string& jsonData);
  void LoadGooglePlayCloudSaveSDK(const std::string& fileName);

  // The activity taken by Init. Throws PlatformException before Init, and
  // when the platform's activity was replaced or removed since: only the
  // platform's current activity is ever called, as the old one may be gone.
  engine::ActivityBridge& Activity(std::string_view method) const;
  engine::PlatformResult CallActivity(std::string_view method, Args args, engine::ReturnKind expected);
  void CallVoid(std::string_view method, Args args = {});
  bool CallBoolean(std::string_view method, Args args);
  std::optional<std::string> CallString(std::string_view method, Args args = {});

  void RegisterReceiver(engine::ActivityBridge& activity);
  void UnregisterReceiver();

  lua::LuaFunction m_LuaSDKResultCallback;
  engine::ActivityBridge* m_AndroidJava = nullptr;  // owned by the platform services
  engine::PlatformMessageQueue* m_Queue = nullptr;  // where m_Receiver is registered
  engine::ReceiverToken m_Receiver = 0;
};

}  // namespace Brackenly
