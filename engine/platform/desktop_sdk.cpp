/*
 * Plays the phone's SDK on the desktop. CallMethod checks a call, finds its handler by name and
 * runs it; many handlers take their outcome from the configuration and post a result text to the
 * message queue, while queries answer through the return value. Logins, bindings, goods and loaded
 * adverts are remembered between calls, so order matters: goods before Pay, a login before
 * binding, a load before showing a banner or interstitial.
 */
#include "engine/platform/desktop_sdk.h"

#include <fstream>

#include <fmt/format.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/core/log.h"
#include "engine/platform/sdk_result_text.h"

namespace engine {
namespace {

constexpr std::string_view kDefaultAccount = "desktop-user";
constexpr std::string_view kDefaultSwitchedAccount = "desktop-user-2";

// Neither the index nor the type is tested for a friendly message here, so handlers count on
// CallMethod having run CheckSdkCall first.
std::int32_t IntArg(std::span<const PlatformArg> args, std::size_t i) { return std::get<std::int32_t>(args[i]); }
const std::string& StringArg(std::span<const PlatformArg> args, std::size_t i) { return std::get<std::string>(args[i]); }

// Folds the outcomes into three codes: Complete counts as Success and Skip as Cancel. Handlers
// that must tell these apart look at the outcome itself.
SdkResultCode CodeOf(SdkOutcome outcome) {
  switch (outcome) {
    case SdkOutcome::Success:
    case SdkOutcome::Complete: return SdkResultCode::Success;
    case SdkOutcome::Cancel:
    case SdkOutcome::Skip: return SdkResultCode::Cancel;
    case SdkOutcome::Fail: return SdkResultCode::Fail;
  }
  return SdkResultCode::Fail;
}

// Builds one JSON object without a line end. The writer escapes line breaks inside strings, so an
// event stays on one line of the log. eventContent is written for DataReport even when empty; the
// numbers appear only when set.
std::string AnalyticsLine(const AnalyticsEvent& event) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  // The length is passed because a string_view need not end in NUL.
  auto key = [&](std::string_view k) { writer.Key(k.data(), static_cast<rapidjson::SizeType>(k.size())); };
  auto text = [&](std::string_view v) { writer.String(v.data(), static_cast<rapidjson::SizeType>(v.size())); };
  writer.StartObject();
  key("method");
  text(event.method);
  key("eventKey");
  text(event.eventKey);
  if (event.method == "DataReport") {
    key("eventContent");
    text(event.eventContent);
  }
  if (event.keyId) {
    key("keyId");
    writer.Int(*event.keyId);
  }
  if (event.level) {
    key("level");
    writer.Int(*event.level);
  }
  writer.EndObject();
  return std::string(buffer.GetString(), buffer.GetSize());
}

}  // namespace

// Indexed by method name; every signature of SdkMethodSignatures() has one.
const DesktopSdk::HandlerEntry DesktopSdk::kHandlers[] = {
    {"InitSDK", &DesktopSdk::InitSdk},
    {"InitGoodsIdToGameGoodsIdMapSDK", &DesktopSdk::InitGoods},
    {"LoginSDK", &DesktopSdk::Login},
    {"SDKBindAccountWithType", &DesktopSdk::BindAccount},
    {"SDKSwitchAccountWithType", &DesktopSdk::SwitchAccount},
    {"SDKGetAccountBindStatus", &DesktopSdk::GetBindStatus},
    {"SDKGetBindAccountNameForLoginType", &DesktopSdk::GetBindAccountName},
    {"SDKOpenReview", &DesktopSdk::OpenReview},
    {"DataReport", &DesktopSdk::DataReport},
    {"DataReportFirebase", &DesktopSdk::DataReportFirebase},
    {"DataReportFirebase_Level", &DesktopSdk::DataReportFirebaseLevel},
    {"SDKReLoadAd", &DesktopSdk::ReLoadAd},
    {"SDKShowAd", &DesktopSdk::ShowAd},
    {"SDKLoadBannerAd", &DesktopSdk::LoadBannerAd},
    {"SDKShowBannerAd", &DesktopSdk::ShowBannerAd},
    {"SDKCLoseBannerAd", &DesktopSdk::CloseBannerAd},
    {"SDKLoadInterstitialAd", &DesktopSdk::LoadInterstitialAd},
    {"SDKShowInterstitialAd", &DesktopSdk::ShowInterstitialAd},
    {"SDKGetPlayerCountryCode", &DesktopSdk::GetCountryCode},
    {"SDKPay", &DesktopSdk::Pay},
    {"SDKPay_ServerVersion", &DesktopSdk::PayServerVersion},
    {"SDKGetGooglePlayBindInfo", &DesktopSdk::GetGooglePlayBindInfo},
    {"SaveGooglePlayCloud", &DesktopSdk::SaveCloud},
    {"LoadGooglePlayCloudSave", &DesktopSdk::LoadCloud},
};

// m_Cloud reads the path from m_Options, since the parameter has been moved from by then. This
// needs m_Options to be declared before m_Cloud, as members are initialised in declaration order.
DesktopSdk::DesktopSdk(PlatformMessageQueue& queue, DesktopSdkOptions options)
    : m_Queue(queue), m_Options(std::move(options)), m_Cloud(m_Options.persistentDataPath / "SdkCloudSaves") {
  // An empty path would put cloud saves in whatever the working folder is.
  if (m_Options.persistentDataPath.empty()) {
    throw PlatformException("Invalid desktop SDK persistent data path ''; expected a folder");
  }
  // Runs last, when the maps that SetConfig fills already exist. An error thrown by the loading
  // makes construction fail.
  if (!m_Options.configPath.empty()) LoadConfigFile(m_Options.configPath);
}

PlatformResult DesktopSdk::CallMethod(std::string_view method, std::span<const PlatformArg> args,
                                      ReturnKind expected) {
  // Must come before the dispatch, as the handlers read their arguments by fixed position and
  // type.
  CheckSdkCall(method, args, expected);
  for (const HandlerEntry& entry : kHandlers) {
    if (entry.method == method) return (this->*entry.handler)(args);
  }
  // Reached when a call passes the check but its name has no entry in kHandlers; a new method
  // needs both.
  throw PlatformException(fmt::format("Activity method '{}' has no desktop implementation", method));
}

// Replaces the configuration as a whole but merges the account state. If a second configuration
// names only login type 2, the binding of type 1 stays as it was, and so does the country code
// when none is given.
void DesktopSdk::SetConfig(const DesktopSdkConfig& config) {
  m_Config = config;
  if (config.countryCode) m_CountryCode = *config.countryCode;
  for (const auto& [type, bound] : config.bindStatus) m_BindStatus[type] = bound;
  for (const auto& [type, name] : config.bindAccounts) m_BindAccounts[type] = name;
}

void DesktopSdk::LoadConfigFile(const std::filesystem::path& path) { SetConfig(LoadDesktopSdkConfigFile(path)); }

void DesktopSdk::LoadConfigText(std::string_view text, std::string_view sourceName) {
  SetConfig(ParseDesktopSdkConfig(text, sourceName));
}

// Affects results posted after this call, since PostResult reads the target at the moment of
// posting.
void DesktopSdk::SetResultTarget(std::string objectName, std::string methodName) {
  m_Options.targetObject = std::move(objectName);
  m_Options.targetMethod = std::move(methodName);
}

std::optional<std::string> DesktopSdk::LoggedInAccount(std::int32_t loginType) const {
  auto it = m_Accounts.find(loginType);
  if (it == m_Accounts.end()) return std::nullopt;
  return it->second;
}

// A login type that was never recorded counts as not bound.
bool DesktopSdk::IsBound(std::int32_t loginType) const {
  auto it = m_BindStatus.find(loginType);
  return it != m_BindStatus.end() && it->second;
}

// The one way handlers send an asynchronous answer; it goes to whichever object and method are the
// current target.
void DesktopSdk::PostResult(std::string text) {
  m_Queue.Post(m_Options.targetObject, m_Options.targetMethod, std::move(text));
}

// Looks up "<section>.message", so "login" reads "login.message"; the fallback is for a
// configuration without that text.
std::string DesktopSdk::FailMessage(std::string_view section, std::string_view fallback) const {
  return m_Config.Text(fmt::format("{}.message", section), fallback);
}

// ---- account ----

PlatformResult DesktopSdk::InitSdk(Args args) {
  // Stored whatever the outcome, so a failed initialisation also leaves the new URL in place.
  m_RechargeCallbackUrl = StringArg(args, 0);
  SdkOutcome outcome = m_Config.Outcome("init.result");
  SdkResultText result(SdkFunctionType::INIT, CodeOf(outcome));
  if (outcome == SdkOutcome::Fail) result.Add("message", FailMessage("init", "SDK initialisation failed"));
  PostResult(result.Take());
  return {};
}

PlatformResult DesktopSdk::InitGoods(Args args) {
  // Registering an id again replaces its earlier goods. No result is posted.
  m_Goods[IntArg(args, 0)] = SdkGoods{StringArg(args, 1), StringArg(args, 2), IntArg(args, 3), StringArg(args, 4)};
  return {};
}

PlatformResult DesktopSdk::Login(Args args) {
  std::int32_t loginType = IntArg(args, 0);
  SdkOutcome outcome = m_Config.Outcome("login.result");
  SdkResultText result(SdkFunctionType::LOGIN, CodeOf(outcome));
  // Only success records the account; a cancelled or failed login leaves an earlier one of this
  // type in place.
  if (outcome == SdkOutcome::Success) {
    std::string account = m_Config.Text("login.account", kDefaultAccount);
    m_Accounts[loginType] = account;
    result.Add("account", account);
  }
  // Added for every outcome, so the receiver can tell which login type the answer belongs to.
  result.Add("loginType", loginType);
  if (outcome == SdkOutcome::Fail) result.Add("message", FailMessage("login", "Login failed"));
  PostResult(result.Take());
  return {};
}

PlatformResult DesktopSdk::BindAccount(Args args) {
  std::int32_t loginType = IntArg(args, 0);
  SdkOutcome outcome = m_Config.Outcome("bind.result");
  std::string message = FailMessage("bind", "Binding the account failed");
  // Any recorded login will do, not just one of the type being bound. A configured Cancel or Fail
  // is left alone, so it keeps its own code and message.
  if (m_Accounts.empty() && outcome == SdkOutcome::Success) {
    outcome = SdkOutcome::Fail;  // binding needs an account to bind
    message = "Not logged in";
  }
  // Built after the check above, because the code is fixed here and must reflect a changed
  // outcome.
  SdkResultText result(SdkFunctionType::AccountBind, CodeOf(outcome));
  if (outcome == SdkOutcome::Success) {
    std::string name = m_Config.Text("bind.account", kDefaultAccount);
    m_BindStatus[loginType] = true;
    m_BindAccounts[loginType] = name;
    result.Add("account", name);
  }
  result.Add("loginType", loginType);
  if (outcome == SdkOutcome::Fail) result.Add("message", message);
  PostResult(result.Take());
  return {};
}

PlatformResult DesktopSdk::SwitchAccount(Args args) {
  std::int32_t loginType = IntArg(args, 0);
  SdkOutcome outcome = m_Config.Outcome("switchAccount.result");
  SdkResultText result(SdkFunctionType::SwitchAccount, CodeOf(outcome));
  if (outcome == SdkOutcome::Success) {
    // Switching signs in with an account of that login type, so it is bound.
    std::string account = m_Config.Text("switchAccount.account", kDefaultSwitchedAccount);
    // Unlike binding, this needs no earlier login. All three maps are updated together, so later
    // status and name queries agree with the new account.
    m_Accounts[loginType] = account;
    m_BindStatus[loginType] = true;
    m_BindAccounts[loginType] = account;
    result.Add("account", account);
  }
  result.Add("loginType", loginType);
  if (outcome == SdkOutcome::Fail) result.Add("message", FailMessage("switchAccount", "Switching the account failed"));
  PostResult(result.Take());
  return {};
}

PlatformResult DesktopSdk::GetBindStatus(Args args) { return IsBound(IntArg(args, 0)); }

PlatformResult DesktopSdk::GetBindAccountName(Args args) {
  std::int32_t loginType = IntArg(args, 0);
  auto it = m_BindAccounts.find(loginType);
  // The binding flag is tested as well as the name, because a configuration can mark a type
  // unbound while its name is still in the map. A bound type without a name also gives null.
  if (!IsBound(loginType) || it == m_BindAccounts.end()) return std::monostate{};  // Java null
  return it->second;
}

// Answers directly with JSON instead of posting. For an unbound login type 3 the text is
// {"loginType":3,"bound":false}; the account is added only when the type is bound and has a name.
PlatformResult DesktopSdk::GetGooglePlayBindInfo(Args) {
  std::int32_t loginType = m_Config.googlePlayLoginType;
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  writer.StartObject();
  writer.Key("loginType");
  writer.Int(loginType);
  writer.Key("bound");
  bool bound = IsBound(loginType);
  writer.Bool(bound);
  if (auto it = m_BindAccounts.find(loginType); bound && it != m_BindAccounts.end()) {
    writer.Key("account");
    writer.String(it->second.data(), static_cast<rapidjson::SizeType>(it->second.size()));
  }
  writer.EndObject();
  return std::string(buffer.GetString(), buffer.GetSize());
}

PlatformResult DesktopSdk::GetCountryCode(Args) { return m_CountryCode; }

PlatformResult DesktopSdk::OpenReview(Args) {
  // The request is only counted and logged; no result is posted.
  ++m_ReviewRequests;
  LogInfo("Desktop SDK: store review prompt requested");
  return {};
}

// ---- analytics ----

void DesktopSdk::RecordAnalytics(AnalyticsEvent event) {
  if (!m_Options.analyticsLogPath.empty()) {
    // Opened in append mode for each event, so earlier lines are kept.
    std::ofstream out(m_Options.analyticsLogPath, std::ios::binary | std::ios::app);
    out << AnalyticsLine(event) << '\n';
    // Pushes the buffered line out now, so that a failed write shows in the stream state tested
    // next.
    out.flush();
    // Warns about the first failure only. Later events still try the file, so writing resumes if
    // the cause goes away.
    if (!out && !m_AnalyticsFileFailed) {
      m_AnalyticsFileFailed = true;
      LogWarning("Failed to append analytics event to '{}'; events stay in memory only",
                 m_Options.analyticsLogPath.string());
    }
  }
  // Runs whether or not the file was written. The move must stay last, since AnalyticsLine still
  // reads the event above.
  m_Analytics.push_back(std::move(event));
}

PlatformResult DesktopSdk::DataReport(Args args) {
  // The two empty optionals are keyId and level, so neither appears in the logged line.
  RecordAnalytics({"DataReport", StringArg(args, 0), StringArg(args, 1), std::nullopt, std::nullopt});
  return {};
}

PlatformResult DesktopSdk::DataReportFirebase(Args args) {
  // The braces leave eventContent empty, and AnalyticsLine omits it for this method.
  RecordAnalytics({"DataReportFirebase", StringArg(args, 0), {}, IntArg(args, 1), std::nullopt});
  return {};
}

PlatformResult DesktopSdk::DataReportFirebaseLevel(Args args) {
  RecordAnalytics({"DataReportFirebase_Level", StringArg(args, 0), {}, IntArg(args, 1), IntArg(args, 2)});
  return {};
}

// ---- adverts ----

PlatformResult DesktopSdk::ReLoadAd(Args) {
  // Loading and showing have separate outcomes, "ad.load" and "ad.result", but share the failure
  // text "ad.message". The outcome of a load is not remembered, so ShowAd does not depend on it.
  SdkOutcome outcome = m_Config.Outcome("ad.load");
  SdkResultText result(SdkFunctionType::ADReLoad, CodeOf(outcome));
  if (outcome == SdkOutcome::Fail) result.Add("message", FailMessage("ad", "Loading the advert failed"));
  PostResult(result.Take());
  return {};
}

PlatformResult DesktopSdk::ShowAd(Args) {
  SdkOutcome outcome = m_Config.Outcome("ad.result");
  // A video watched to the end is reported under its own function type. Every other outcome,
  // including a plain Success, goes out as SHOWAD with its code.
  if (outcome == SdkOutcome::Complete) {
    PostResult(SdkResultText(SdkFunctionType::VIDEOCOMPLETE, SdkResultCode::Success).Take());
    return {};
  }
  SdkResultText result(SdkFunctionType::SHOWAD, CodeOf(outcome));
  if (outcome == SdkOutcome::Fail) result.Add("message", FailMessage("ad", "Showing the advert failed"));
  PostResult(result.Take());
  return {};
}

PlatformResult DesktopSdk::LoadBannerAd(Args) {
  SdkOutcome outcome = m_Config.Outcome("banner.load");
  // Any outcome but Success also forgets a banner loaded earlier. One that is already visible
  // stays so until the next show or close.
  m_BannerLoaded = outcome == SdkOutcome::Success;
  SdkResultText result(SdkFunctionType::BannerAdLoad, CodeOf(outcome));
  if (outcome == SdkOutcome::Fail) result.Add("message", FailMessage("banner", "Loading the banner failed"));
  PostResult(result.Take());
  return {};
}

PlatformResult DesktopSdk::ShowBannerAd(Args) {
  if (!m_BannerLoaded) LogDebug("Desktop SDK: banner shown before one was loaded; nothing to show");
  // Showing with nothing loaded therefore hides a banner that was still visible. The caller gets
  // no result either way.
  m_BannerVisible = m_BannerLoaded;
  return {};
}

PlatformResult DesktopSdk::CloseBannerAd(Args) {
  // The loaded flag is kept, so the banner can be shown again without another load.
  m_BannerVisible = false;
  return {};
}

PlatformResult DesktopSdk::LoadInterstitialAd(Args) {
  SdkOutcome outcome = m_Config.Outcome("interstitial.load");
  // As with banners, a failed or cancelled load discards an interstitial that was ready.
  m_InterstitialLoaded = outcome == SdkOutcome::Success;
  SdkResultText result(SdkFunctionType::InterstitialAdLoad, CodeOf(outcome));
  if (outcome == SdkOutcome::Fail) result.Add("message", FailMessage("interstitial", "Loading the interstitial failed"));
  PostResult(result.Take());
  return {};
}

PlatformResult DesktopSdk::ShowInterstitialAd(Args) {
  SdkOutcome outcome = m_Config.Outcome("interstitial.show");
  // The missing advert is checked before the configured outcome, so even a configured success is
  // reported as a failure until a load has succeeded.
  if (!m_InterstitialLoaded) {
    PostResult(SdkResultText(SdkFunctionType::InterstitialAdDisplay, SdkResultCode::Fail)
                   .Add("message", "No interstitial advert is loaded")
                   .Take());
  } else if (outcome == SdkOutcome::Fail) {
    // The loaded flag stays set after a failed show, so the caller can try again without
    // reloading.
    PostResult(SdkResultText(SdkFunctionType::InterstitialAdDisplay, SdkResultCode::Fail)
                   .Add("message", FailMessage("interstitial", "Showing the interstitial failed"))
                   .Take());
  } else {
    m_InterstitialLoaded = false;  // shown once, then a new one must be loaded
    // Success is reported as the advert being closed, not displayed. Outcomes other than Fail, a
    // cancel included, end here too.
    PostResult(SdkResultText(SdkFunctionType::InterstitialAdClosed, SdkResultCode::Success).Take());
  }
  return {};
}

// ---- purchases ----

PlatformResult DesktopSdk::Pay(Args args) {
  std::int32_t goodsId = IntArg(args, 0);
  auto goods = m_Goods.find(goodsId);
  // An id never passed to InitGoods fails before "pay.result" is read, so no configured outcome
  // can make it succeed.
  if (goods == m_Goods.end()) {
    PostResult(SdkResultText(SdkFunctionType::PayCallBack, SdkResultCode::Fail)
                   .Add("goodsId", goodsId)
                   .Add("message", fmt::format("Goods id {} is not registered", goodsId))
                   .Take());
    return {};
  }
  SdkOutcome outcome = m_Config.Outcome("pay.result");
  SdkResultText result(SdkFunctionType::PayCallBack, CodeOf(outcome));
  result.Add("goodsId", goodsId);
  if (outcome == SdkOutcome::Success) {
    // The counter moves only on success, so cancelled and failed payments leave no gaps: with
    // m_NextOrder at 7 this order is "desktop-order-7" and the next successful one ends in 8.
    // Point, amount and currency come from the registered goods.
    result.Add("orderId", fmt::format("desktop-order-{}", m_NextOrder++))
        .Add("goodsPoint", goods->second.goodsPoint)
        .Add("amount", goods->second.amount)
        .Add("currency", goods->second.suggestCurrency);
  }
  if (outcome == SdkOutcome::Fail) result.Add("message", FailMessage("pay", "Payment failed"));
  PostResult(result.Take());
  return {};
}

// Hands back the caller's own order id and goods point for every outcome. Neither the registered
// goods nor the local order counter is used, so an unregistered id is accepted. The outcome and
// failure text are shared with Pay.
PlatformResult DesktopSdk::PayServerVersion(Args args) {
  SdkOutcome outcome = m_Config.Outcome("pay.result");
  SdkResultText result(SdkFunctionType::PayCallBack_ServerVersion, CodeOf(outcome));
  result.Add("goodsId", IntArg(args, 0)).Add("orderId", StringArg(args, 1)).Add("goodsPoint", StringArg(args, 2));
  if (outcome == SdkOutcome::Fail) result.Add("message", FailMessage("pay", "Payment failed"));
  PostResult(result.Take());
  return {};
}

// ---- cloud saves ----

PlatformResult DesktopSdk::SaveCloud(Args args) {
  // No result is posted: a refused name or a failed write reaches the caller as an exception from
  // the call itself.
  m_Cloud.Save(StringArg(args, 0), StringArg(args, 1));
  return {};
}

PlatformResult DesktopSdk::LoadCloud(Args args) {
  const std::string& name = StringArg(args, 0);
  // Called only for its checks, and outside the try block below, so that the exception is not
  // turned into a posted result.
  CloudSaveStore::FileNameFor(name);  // a refused name fails the call itself
  SdkOutcome outcome = m_Config.Outcome("cloud.load");
  std::optional<std::string> data;
  std::string message;
  // A configured failure skips the disk altogether. Every other outcome, a cancel included, goes
  // on to load the file.
  if (outcome == SdkOutcome::Fail) {
    message = FailMessage("cloud", "Loading the cloud save failed");
  } else {
    try {
      data = m_Cloud.Load(name);
      // Tests whether a save exists, not whether it has content: an empty save file still counts
      // as loaded.
      if (!data) message = fmt::format("Cloud save '{}' not found", name);
    } catch (const PlatformException& error) {
      // A read error ends here, so the script receives a Fail result with the reason instead of an
      // exception.
      LogError("{}", error.what());
      message = error.what();
    }
  }
  // The code follows from whether data was obtained, not from the configured outcome, so it
  // matches the field added below: data on success, message on failure.
  SdkResultText result(SdkFunctionType::LoadSDKSaveInfo, data ? SdkResultCode::Success : SdkResultCode::Fail);
  result.Add("fileName", name);
  if (data) {
    result.Add("data", *data);
  } else {
    result.Add("message", message);
  }
  PostResult(result.Take());
  return {};
}

}  // namespace engine
