/*
 * Forwards game calls to methods of the native activity by name and carries the SDK's result texts
 * back to one Lua function. A public operation passes through its private twin to CallVoid,
 * CallBoolean or CallString, which share CallActivity and its check of the activity. Results
 * travel the other way: the platform message queue invokes the receiver registered by Init, which
 * hands the text to OnSDKCallback. Init must come first, since it supplies the activity, the
 * receiver and the callback. Shutdown drops only the callback, while destruction also gives the
 * receiver back.
 */
#include "game/sdk/sdk_bridge.h"

#include <array>
#include <memory>
#include <span>
#include <utility>

#include "engine/core/log.h"
#include "engine/platform/desktop_sdk.h"
#include "engine/platform/platform_services.h"
#include "engine/scene/scene_object.h"
#include "lua/binding/callback_errors.h"

namespace Brackenly {
namespace {

using FT = SDKBridge::FunctionType;
// The size is spelled out and must follow the list: an extra entry does not compile, but a size
// larger than the list would leave trailing entries with an empty name and value zero, which the
// Lua registration would then publish. The names become the Lua keys, so their mixed spelling is
// part of what scripts see.
constexpr std::array<SDKBridge::FunctionTypeName, 18> kFunctionTypes{{
    {"NONE", FT::NONE},
    {"INIT", FT::INIT},
    {"LOGIN", FT::LOGIN},
    {"RemainingTime", FT::RemainingTime},
    {"ADINIT", FT::ADINIT},
    {"ADReLoad", FT::ADReLoad},
    {"SHOWAD", FT::SHOWAD},
    {"VIDEOCOMPLETE", FT::VIDEOCOMPLETE},
    {"Reward", FT::Reward},
    {"BannerAdLoad", FT::BannerAdLoad},
    {"InterstitialAdLoad", FT::InterstitialAdLoad},
    {"InterstitialAdDisplay", FT::InterstitialAdDisplay},
    {"InterstitialAdClosed", FT::InterstitialAdClosed},
    {"PayCallBack", FT::PayCallBack},
    {"PayCallBack_ServerVersion", FT::PayCallBack_ServerVersion},
    {"LoadSDKSaveInfo", FT::LoadSDKSaveInfo},
    {"AccountBind", FT::AccountBind},
    {"SwitchAccount", FT::SwitchAccount},
}};

// Wording for the type-mismatch errors below: a text where CallBoolean wanted a flag reads
// "returned a String instead of a boolean".
const char* KindOf(const engine::PlatformResult& result) {
  if (std::holds_alternative<bool>(result)) return "a boolean";
  if (std::holds_alternative<std::string>(result)) return "a String";
  // What is left is the empty alternative, which CallString takes as a Java null.
  return "nothing";
}

}  // namespace

std::span<const SDKBridge::FunctionTypeName> SDKBridge::FunctionTypeNames() { return kFunctionTypes; }

engine::ComponentTypeInfo SDKBridge::TypeInfo() { return engine::DescribeComponent<SDKBridge>("SDKBridge", {}); }

// Covers a bridge that goes away without OnDestroy; after OnDestroy the token is already zero and
// this does nothing.
SDKBridge::~SDKBridge() { UnregisterReceiver(); }

void SDKBridge::OnDestroy() {
  // The receiver goes first, so the queue has no registration left for this bridge when its Lua
  // reference is released; the base class is torn down last.
  UnregisterReceiver();
  m_LuaSDKResultCallback = {};
  framework::FrameworkComponent::OnDestroy();
}

// --- Callback side ---------------------------------------------------------

void SDKBridge::Init(lua::LuaFunction sdkResultCallback) {
  // The activity is looked up before anything changes, so without one an earlier Init stays fully
  // in force.
  engine::ActivityBridge* activity = engine::Platform().Activity();
  if (!activity) {
    throw engine::PlatformException(
        "Failed to initialise the SDK bridge: no native activity is set (the platform services have none).");
  }
  // This can throw, for example when the bridge has no scene object. The activity and callback are
  // assigned only afterwards, so a failed first Init leaves SDK calls refused instead of running
  // with no way to deliver results.
  RegisterReceiver(*activity);
  m_AndroidJava = activity;
  // Replaces any earlier callback; a nil one is accepted, and results are then dropped while SDK
  // calls still work.
  m_LuaSDKResultCallback = std::move(sdkResultCallback);
}

void SDKBridge::OnSDKCallback(const std::string& result) {
  // Only the size of a dropped result is logged, so its content stays out of the log.
  if (!m_LuaSDKResultCallback.IsValid()) {
    engine::LogDebug("SDK result dropped: no Lua result callback is set ({} bytes).", result.size());
    return;
  }
  // Call logs a Lua error with its traceback; the next result still arrives.
  lua::CallbackRole role("result callback of the SDK bridge");
  m_LuaSDKResultCallback.Call(result);
}

// SDK calls keep working after this. A later Init on the same queue finds the receiver still
// registered and merely stores the activity and the new callback.
void SDKBridge::Shutdown() { m_LuaSDKResultCallback = {}; }

void SDKBridge::RegisterReceiver(engine::ActivityBridge& activity) {
  // Results are addressed by object name plus kCallbackMethod, so the owner's name is part of the
  // contract with the native side.
  engine::PlatformMessageQueue& queue = engine::Platform().Messages();
  if (m_Receiver != 0 && m_Queue == &queue) return;  // a repeated Init keeps its registration
  // Reached on the first Init or when the platform now has another queue. The old token belongs to
  // the old queue, so it is returned there before both fields are overwritten; if a step below
  // throws, the fields already say that nothing is registered.
  UnregisterReceiver();
  engine::SceneObject* owner = GetSceneObject();
  if (!owner) throw engine::PlatformException("Failed to initialise the SDK bridge: it is not attached to an object.");
  const std::string& objectName = owner->GetName();
  // Weak, so a delivery never reaches a bridge torn down by an earlier result.
  std::weak_ptr<engine::Object> self = weak_from_this();
  // The handler captures the weak reference and not this. Locking it holds the bridge for the
  // whole delivery, even if the Lua callback destroys the bridge's object meanwhile.
  m_Receiver = queue.RegisterReceiver(objectName, std::string(kCallbackMethod), [self](const std::string& text) {
    std::shared_ptr<engine::Object> alive = self.lock();
    // A strong reference alone is not enough, since a destroyed object may still be held
    // elsewhere; IsAlive rejects that case. The downcast is valid because the reference was taken
    // from this very bridge.
    if (alive && alive->IsAlive()) static_cast<SDKBridge*>(alive.get())->OnSDKCallback(text);
  });
  m_Queue = &queue;
  // The desktop stand-in posts to a fixed object; point it at ours.
  if (auto* desktop = dynamic_cast<engine::DesktopSdk*>(&activity)) {
    // On a device the cast yields null and this block is skipped. On the desktop the target is set
    // only when the object name or the method differs.
    if (desktop->ResultObject() != objectName || desktop->ResultMethod() != kCallbackMethod) {
      desktop->SetResultTarget(objectName, std::string(kCallbackMethod));
    }
  }
}

void SDKBridge::UnregisterReceiver() {
  // Zero stands for no registration. Clearing both fields makes a second call harmless, which
  // OnDestroy followed by the destructor relies on.
  if (m_Queue && m_Receiver != 0) m_Queue->Unregister(m_Receiver);
  m_Queue = nullptr;
  m_Receiver = 0;
}

// --- Calling the activity --------------------------------------------------

engine::ActivityBridge& SDKBridge::Activity(std::string_view method) const {
  // The method name serves only the error text, so a script error shows which SDK call came too
  // early.
  if (!m_AndroidJava) {
    throw engine::PlatformException("SDKBridge.Init must be called before calling the activity method '" +
                                    std::string(method) + "'.");
  }
  // Only the addresses are compared and the stored pointer is not dereferenced, so the check holds
  // even when the old activity no longer exists.
  if (engine::Platform().Activity() != m_AndroidJava) {
    throw engine::PlatformException("The native activity was replaced or removed since SDKBridge.Init; call Init "
                                    "again before calling '" + std::string(method) + "'.");
  }
  return *m_AndroidJava;
}

// The single route to the activity. The arguments live in a temporary array that lasts until the
// caller's statement ends, so the span is valid during the call but must not be kept beyond it.
engine::PlatformResult SDKBridge::CallActivity(std::string_view method, Args args, engine::ReturnKind expected) {
  engine::ActivityBridge& activity = Activity(method);
  return activity.CallMethod(method, std::span<const engine::PlatformArg>(args.begin(), args.size()), expected);
}

// Whatever the activity returns is discarded; failures still surface as exceptions.
void SDKBridge::CallVoid(std::string_view method, Args args) {
  CallActivity(method, args, engine::ReturnKind::Void);
}

// A boolean has no null form here, so an empty result throws "returned nothing instead of a
// boolean" and is not read as false.
bool SDKBridge::CallBoolean(std::string_view method, Args args) {
  engine::PlatformResult result = CallActivity(method, args, engine::ReturnKind::Boolean);
  if (const bool* value = std::get_if<bool>(&result)) return *value;
  throw engine::PlatformException("Activity method '" + std::string(method) + "' returned " + KindOf(result) +
                                  " instead of a boolean.");
}

// Keeps three outcomes apart: a text, even an empty one, is returned as a value, a Java null
// becomes nullopt, and a boolean throws. The text is moved out because the result is a local about
// to go.
std::optional<std::string> SDKBridge::CallString(std::string_view method, Args args) {
  engine::PlatformResult result = CallActivity(method, args, engine::ReturnKind::String);
  if (auto* text = std::get_if<std::string>(&result)) return std::move(*text);
  if (std::holds_alternative<std::monostate>(result)) return std::nullopt;  // Java null
  throw engine::PlatformException("Activity method '" + std::string(method) + "' returned " + KindOf(result) +
                                  " instead of a String.");
}

// --- Public operations: each forwards to its activity call -----------------

void SDKBridge::InitSDK(const std::string& rechargeCallbackUrl) { AndroidInitSDK(rechargeCallbackUrl); }
// The two integers and the three texts can be swapped without a compile error, so keep the order
// identical here, in the twin below and on the native side.
void SDKBridge::InitGoodsIdToGameGoodsIdMap(std::int32_t goodsId, const std::string& goodsPoint,
                                            const std::string& orderSubject, std::int32_t amount,
                                            const std::string& suggestCurrency) {
  InitGoodsIdToGameGoodsIdMapSDK(goodsId, goodsPoint, orderSubject, amount, suggestCurrency);
}
// Returns once the activity method has returned; the outcome of the login comes separately, as a
// text through OnSDKCallback. Binding and switching work the same way.
void SDKBridge::Login(std::int32_t loginType) { LoginSDK(loginType); }
void SDKBridge::BindAccountWithType(std::int32_t loginType) { SDKBindAccountWithType(loginType); }
void SDKBridge::SwitchAccountWithType(std::int32_t loginType) { SDKSwitchAccountWithType(loginType); }
// Unlike the login calls, this answers at once through the return value.
bool SDKBridge::GetAccountBindStatus(std::int32_t loginType) { return SDKGetAccountBindStatus(loginType); }
std::optional<std::string> SDKBridge::GetBindAccountNameForLoginType(std::int32_t loginType) {
  return SDKGetBindAccountNameForLoginType(loginType);
}
void SDKBridge::OpenReview() { SDKOpenReview(); }
void SDKBridge::DataReport(const std::string& eventKey, const std::string& eventContent) {
  DataReportSDK(eventKey, eventContent);
}
void SDKBridge::DataReportFirebase(const std::string& eventKey, std::int32_t keyId) {
  DataReportFirebaseSDK(eventKey, keyId);
}
void SDKBridge::DataReportFirebase_Level(const std::string& eventKey, std::int32_t keyId, std::int32_t level) {
  DataReportFirebase_LevelSDK(eventKey, keyId, level);
}
void SDKBridge::ReLoadAd() { SDKReLoadAd(); }
void SDKBridge::ShowAd() { SDKShowAd(); }
void SDKBridge::LoadBannerAd() { SDKLoadBannerAd(); }
void SDKBridge::ShowBannerAd() { SDKShowBannerAd(); }
void SDKBridge::CLoseBannerAd() { SDKCLoseBannerAd(); }
void SDKBridge::LoadInterstitialAd() { SDKLoadInterstitialAd(); }
void SDKBridge::ShowInterstitialAd() { SDKShowInterstitialAd(); }
std::optional<std::string> SDKBridge::GetPlayerCountryCode() { return SDKGetPlayerCountryCode(); }
void SDKBridge::Pay(std::int32_t goodsId) { SDKPay(goodsId); }
// The order id comes before the goods point, both being texts; the other goods call passes the
// goods point straight after the goods id.
void SDKBridge::Pay_ServerVersion(std::int32_t goodsId, const std::string& orderId, const std::string& goodsPoint) {
  SDKPay_ServerVersion(goodsId, orderId, goodsPoint);
}
std::optional<std::string> SDKBridge::GetGooglePlayBindInfo() { return SDKGetGooglePlayBindInfo(); }
void SDKBridge::SaveGooglePlayCloud(const std::string& fileName, const std::string& jsonData) {
  SaveGooglePlayCloudSDK(fileName, jsonData);
}
void SDKBridge::LoadGooglePlayCloudSave(const std::string& fileName) { LoadGooglePlayCloudSaveSDK(fileName); }

// --- Activity calls: method names, argument order and result types are the
// activity's, fixed on both sides ---------------------------------------------

void SDKBridge::AndroidInitSDK(const std::string& rechargeCallbackUrl) { CallVoid("InitSDK", {rechargeCallbackUrl}); }
// The braces turn each value into a PlatformArg in this exact order. With goods id 7 and amount
// 100, 7 travels first and 100 fourth, between the subject and the currency.
void SDKBridge::InitGoodsIdToGameGoodsIdMapSDK(std::int32_t goodsId, const std::string& goodsPoint,
                                               const std::string& orderSubject, std::int32_t amount,
                                               const std::string& suggestCurrency) {
  CallVoid("InitGoodsIdToGameGoodsIdMapSDK", {goodsId, goodsPoint, orderSubject, amount, suggestCurrency});
}
void SDKBridge::LoginSDK(std::int32_t loginType) { CallVoid("LoginSDK", {loginType}); }
void SDKBridge::SDKBindAccountWithType(std::int32_t loginType) { CallVoid("SDKBindAccountWithType", {loginType}); }
void SDKBridge::SDKSwitchAccountWithType(std::int32_t loginType) { CallVoid("SDKSwitchAccountWithType", {loginType}); }
// False comes only from the activity itself; a missing Init or a result of the wrong type throws.
bool SDKBridge::SDKGetAccountBindStatus(std::int32_t loginType) {
  return CallBoolean("SDKGetAccountBindStatus", {loginType});
}
std::optional<std::string> SDKBridge::SDKGetBindAccountNameForLoginType(std::int32_t loginType) {
  return CallString("SDKGetBindAccountNameForLoginType", {loginType});
}
void SDKBridge::SDKOpenReview() { CallVoid("SDKOpenReview"); }
// The activity's name here is "DataReport", without the SDK suffix of the C++ method. The two
// Firebase reports and the two cloud-save calls differ in the same way, so do not derive the
// string from the method name.
void SDKBridge::DataReportSDK(const std::string& eventKey, const std::string& eventContent) {
  CallVoid("DataReport", {eventKey, eventContent});
}
void SDKBridge::DataReportFirebaseSDK(const std::string& eventKey, std::int32_t keyId) {
  CallVoid("DataReportFirebase", {eventKey, keyId});
}
void SDKBridge::DataReportFirebase_LevelSDK(const std::string& eventKey, std::int32_t keyId, std::int32_t level) {
  CallVoid("DataReportFirebase_Level", {eventKey, keyId, level});
}
void SDKBridge::SDKReLoadAd() { CallVoid("SDKReLoadAd"); }
void SDKBridge::SDKShowAd() { CallVoid("SDKShowAd"); }
void SDKBridge::SDKLoadBannerAd() { CallVoid("SDKLoadBannerAd"); }
void SDKBridge::SDKShowBannerAd() { CallVoid("SDKShowBannerAd"); }
// The odd capital L is part of the name sent to the activity; correcting it on one side alone
// would make the call an unknown method.
void SDKBridge::SDKCLoseBannerAd() { CallVoid("SDKCLoseBannerAd"); }
void SDKBridge::SDKLoadInterstitialAd() { CallVoid("SDKLoadInterstitialAd"); }
void SDKBridge::SDKShowInterstitialAd() { CallVoid("SDKShowInterstitialAd"); }
std::optional<std::string> SDKBridge::SDKGetPlayerCountryCode() { return CallString("SDKGetPlayerCountryCode"); }
void SDKBridge::SDKPay(std::int32_t goodsId) { CallVoid("SDKPay", {goodsId}); }
void SDKBridge::SDKPay_ServerVersion(std::int32_t goodsId, const std::string& orderId, const std::string& goodsPoint) {
  CallVoid("SDKPay_ServerVersion", {goodsId, orderId, goodsPoint});
}
std::optional<std::string> SDKBridge::SDKGetGooglePlayBindInfo() { return CallString("SDKGetGooglePlayBindInfo"); }
void SDKBridge::SaveGooglePlayCloudSDK(const std::string& fileName, const std::string& jsonData) {
  CallVoid("SaveGooglePlayCloud", {fileName, jsonData});
}
void SDKBridge::LoadGooglePlayCloudSaveSDK(const std::string& fileName) {
  CallVoid("LoadGooglePlayCloudSave", {fileName});
}

}  // namespace Brackenly
