// A working stand-in for the phone's native SDK on desktop systems: it takes
// the activity's method calls, keeps account, goods, analytics and cloud-save
// state, and answers asynchronous calls with result texts posted to the
// bridge's scene object, one per call, in a later frame.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/activity_bridge.h"
#include "engine/platform/cloud_save_store.h"
#include "engine/platform/desktop_sdk_config.h"
#include "engine/platform/platform_message_queue.h"
#include "engine/platform/sdk_methods.h"

namespace engine {

struct DesktopSdkOptions {
  std::filesystem::path persistentDataPath;  // cloud saves go to <this>/SdkCloudSaves
  std::string targetObject = "Customs";      // scene object carrying the SDK bridge
  std::string targetMethod = "OnSDKCallback";
  std::filesystem::path configPath;          // optional answers file (JSON)
  std::filesystem::path analyticsLogPath;    // optional: events appended as JSON lines
};

// One call of DataReport, DataReportFirebase or DataReportFirebase_Level.
struct AnalyticsEvent {
  std::string method;
  std::string eventKey;
  std::string eventContent;           // DataReport only
  std::optional<std::int32_t> keyId;  // the Firebase forms
  std::optional<std::int32_t> level;  // DataReportFirebase_Level only
};

// One entry of the goods map (InitGoodsIdToGameGoodsIdMapSDK).
struct SdkGoods {
  std::string goodsPoint;
  std::string orderSubject;
  std::int32_t amount = 0;
  std::string suggestCurrency;
};

class DesktopSdk : public ActivityBridge {
 public:
  // `queue` must outlive the SDK. Throws PlatformException when the
  // persistent data path is empty, or the config file is given and cannot be
  // read or parsed.
  DesktopSdk(PlatformMessageQueue& queue, DesktopSdkOptions options);

  PlatformResult CallMethod(std::string_view method, std::span<const PlatformArg> args,
                            ReturnKind expected) override;

  // Replaces the answers and applies the config's starting state.
  void SetConfig(const DesktopSdkConfig& config);
  // Parses and applies a config file or text (errors name `sourceName`).
  void LoadConfigFile(const std::filesystem::path& path);
  void LoadConfigText(std::string_view text, std::string_view sourceName = "<config text>");

  // Where result texts are posted from now on.
  void SetResultTarget(std::string objectName, std::string methodName);
  const std::string& ResultObject() const { return m_Options.targetObject; }
  const std::string& ResultMethod() const { return m_Options.targetMethod; }

  // State, for tools and tests.
  std::optional<std::string> LoggedInAccount(std::int32_t loginType) const;
  bool IsBound(std::int32_t loginType) const;
  const std::vector<AnalyticsEvent>& AnalyticsEvents() const { return m_Analytics; }
  const std::map<std::int32_t, SdkGoods>& Goods() const { return m_Goods; }
  const std::string& RechargeCallbackUrl() const { return m_RechargeCallbackUrl; }
  int ReviewRequests() const { return m_ReviewRequests; }
  bool BannerVisible() const { return m_BannerVisible; }
  const CloudSaveStore& CloudSaves() const { return m_Cloud; }

 private:
  using Args = std::span<const PlatformArg>;
  using Handler = PlatformResult (DesktopSdk::*)(Args);
  struct HandlerEntry {
    std::string_view method;
    Handler handler;
  };
  static const HandlerEntry kHandlers[];

  PlatformResult InitSdk(Args args);
  PlatformResult InitGoods(Args args);
  PlatformResult Login(Args args);
  PlatformResult BindAccount(Args args);
  PlatformResult SwitchAccount(Args args);
  PlatformResult GetBindStatus(Args args);
  PlatformResult GetBindAccountName(Args args);
  PlatformResult OpenReview(Args args);
  PlatformResult DataReport(Args args);
  PlatformResult DataReportFirebase(Args args);
  PlatformResult DataReportFirebaseLevel(Args args);
  PlatformResult ReLoadAd(Args args);
  PlatformResult ShowAd(Args args);
  PlatformResult LoadBannerAd(Args args);
  PlatformResult ShowBannerAd(Args args);
  PlatformResult CloseBannerAd(Args args);
  PlatformResult LoadInterstitialAd(Args args);
  PlatformResult ShowInterstitialAd(Args args);
  PlatformResult GetCountryCode(Args args);
  PlatformResult Pay(Args args);
  PlatformResult PayServerVersion(Args args);
  PlatformResult GetGooglePlayBindInfo(Args args);
  PlatformResult SaveCloud(Args args);
  PlatformResult LoadCloud(Args args);

  void PostResult(std::string text);
  void RecordAnalytics(AnalyticsEvent event);
  std::string FailMessage(std::string_view section, std::string_view fallback) const;

  PlatformMessageQueue& m_Queue;
  DesktopSdkOptions m_Options;
  DesktopSdkConfig m_Config;
  CloudSaveStore m_Cloud;

  std::string m_RechargeCallbackUrl;
  std::map<std::int32_t, std::string> m_Accounts;      // logged-in account per login type
  std::map<std::int32_t, bool> m_BindStatus;
  std::map<std::int32_t, std::string> m_BindAccounts;  // bound account name per login type
  std::string m_CountryCode = "US";
  std::map<std::int32_t, SdkGoods> m_Goods;
  std::vector<AnalyticsEvent> m_Analytics;
  bool m_AnalyticsFileFailed = false;  // warn once, keep the in-memory log
  int m_ReviewRequests = 0;
  bool m_BannerLoaded = false;
  bool m_BannerVisible = false;
  bool m_InterstitialLoaded = false;
  std::int64_t m_NextOrder = 1;
};

}  // namespace engine
