/*
 * Holds the fixed table of activity methods and checks calls against it before they are answered.
 * CheckSdkCall finds the row with FindSdkMethod, compares the arguments through ArgsMatch and then
 * the result kind, and quotes the row's Describe() text when one of these differs. The table is
 * constant and lives as long as the process, so the pointers, references and spans handed out stay
 * valid.
 */
#include "engine/platform/sdk_methods.h"

#include <algorithm>

#include <fmt/format.h>

namespace engine {
namespace {

// Short names that let a table row read like a parameter list. A row's count must equal the number
// of kinds in its braces, at most five, because Args() exposes just that many slots: {S, I, I}
// with 3 hides the two unused ones.
constexpr ArgKind I = ArgKind::Int;
constexpr ArgKind S = ArgKind::String;
constexpr ReturnKind V = ReturnKind::Void;

// The activity's methods as the phone build declares them; argument order
// matters, Java has no named arguments.
constexpr std::array kMethods = {
    ActivityMethodSignature{"InitSDK", {S}, 1, V},
    ActivityMethodSignature{"InitGoodsIdToGameGoodsIdMapSDK", {I, S, S, I, S}, 5, V},
    ActivityMethodSignature{"LoginSDK", {I}, 1, V},
    ActivityMethodSignature{"SDKBindAccountWithType", {I}, 1, V},
    ActivityMethodSignature{"SDKSwitchAccountWithType", {I}, 1, V},
    ActivityMethodSignature{"SDKGetAccountBindStatus", {I}, 1, ReturnKind::Boolean},
    ActivityMethodSignature{"SDKGetBindAccountNameForLoginType", {I}, 1, ReturnKind::String},
    ActivityMethodSignature{"SDKOpenReview", {}, 0, V},
    ActivityMethodSignature{"DataReport", {S, S}, 2, V},
    ActivityMethodSignature{"DataReportFirebase", {S, I}, 2, V},
    ActivityMethodSignature{"DataReportFirebase_Level", {S, I, I}, 3, V},
    ActivityMethodSignature{"SDKReLoadAd", {}, 0, V},
    ActivityMethodSignature{"SDKShowAd", {}, 0, V},
    ActivityMethodSignature{"SDKLoadBannerAd", {}, 0, V},
    ActivityMethodSignature{"SDKShowBannerAd", {}, 0, V},
    ActivityMethodSignature{"SDKCLoseBannerAd", {}, 0, V},
    ActivityMethodSignature{"SDKLoadInterstitialAd", {}, 0, V},
    ActivityMethodSignature{"SDKShowInterstitialAd", {}, 0, V},
    ActivityMethodSignature{"SDKGetPlayerCountryCode", {}, 0, ReturnKind::String},
    ActivityMethodSignature{"SDKPay", {I}, 1, V},
    ActivityMethodSignature{"SDKPay_ServerVersion", {I, S, S}, 3, V},
    ActivityMethodSignature{"SDKGetGooglePlayBindInfo", {}, 0, ReturnKind::String},
    ActivityMethodSignature{"SaveGooglePlayCloud", {S, S}, 2, V},
    ActivityMethodSignature{"LoadGooglePlayCloudSave", {S}, 1, V},
};

// The sizes are compared first because the loop indexes both spans by the same i. An argument
// holding an int32 matches Int; one holding anything else matches String.
bool ArgsMatch(std::span<const ArgKind> kinds, std::span<const PlatformArg> args) {
  if (kinds.size() != args.size()) return false;
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    bool isInt = std::holds_alternative<std::int32_t>(args[i]);
    if (isInt != (kinds[i] == ArgKind::Int)) return false;
  }
  return true;
}

}  // namespace

std::string ActivityMethodSignature::Describe() const {
  return fmt::format("{} {}{}", KindName(returns), name, DescribeArgs(Args()));
}

std::span<const ActivityMethodSignature> SdkMethodSignatures() { return kMethods; }

// Exact, case-sensitive match. Names are unique in the table, so the first hit is the only one; a
// second row with the same name would never be found.
const ActivityMethodSignature* FindSdkMethod(std::string_view name) {
  auto it = std::find_if(kMethods.begin(), kMethods.end(),
                         [name](const ActivityMethodSignature& m) { return m.name == name; });
  return it == kMethods.end() ? nullptr : &*it;
}

// The checks run from name to arguments to result, and the first mismatch decides the message.
// DataReportFirebase called with two strings passes the name and count checks but fails on the
// second argument, which must be an int.
const ActivityMethodSignature& CheckSdkCall(std::string_view name, std::span<const PlatformArg> args,
                                            ReturnKind expected) {
  const ActivityMethodSignature* method = FindSdkMethod(name);
  if (method == nullptr) {
    throw PlatformException(
        fmt::format("No such activity method '{}' with signature {}", name, DescribeArgs(args)));
  }
  if (!ArgsMatch(method->Args(), args)) {
    throw PlatformException(fmt::format("No such activity method '{}' with signature {}; the activity has {}",
                                        name, DescribeArgs(args), method->Describe()));
  }
  if (method->returns != expected) {
    throw PlatformException(fmt::format("No such activity method '{}' with signature {} returning {}; the activity has {}",
                                        name, DescribeArgs(args), KindName(expected), method->Describe()));
  }
  return *method;
}

}  // namespace engine
