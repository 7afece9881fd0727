// The Java methods of the game activity that the SDK bridge calls: names,
// parameter lists and result types. Any stand-in for the activity answers
// exactly these.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/platform/activity_bridge.h"

namespace engine {

// One activity method's signature.
struct ActivityMethodSignature {
  std::string_view name;
  std::array<ArgKind, 5> argStorage{};  // first `argCount` entries are used
  std::size_t argCount = 0;
  ReturnKind returns = ReturnKind::Void;

  std::span<const ArgKind> Args() const { return {argStorage.data(), argCount}; }
  // "boolean SDKGetAccountBindStatus(int)".
  std::string Describe() const;
};

// Every SDK method, in the order the bridge documents them.
std::span<const ActivityMethodSignature> SdkMethodSignatures();

// The signature named `name`, or nullptr.
const ActivityMethodSignature* FindSdkMethod(std::string_view name);

// Throws PlatformException unless `name` is a known SDK method taking `args`
// and returning `expected`; returns its signature.
const ActivityMethodSignature& CheckSdkCall(std::string_view name, std::span<const PlatformArg> args,
                                            ReturnKind expected);

// Kinds of SDK results, the "type" field of every result text (the numbers
// scripts know as SDKBridge.FunctionType).
enum class SdkFunctionType : std::int32_t {
  NONE = 0,
  INIT = 1,
  LOGIN = 2,
  RemainingTime = 3,
  ADINIT = 4,
  ADReLoad = 5,
  SHOWAD = 6,
  VIDEOCOMPLETE = 7,
  Reward = 8,
  BannerAdLoad = 9,
  InterstitialAdLoad = 10,
  InterstitialAdDisplay = 11,
  InterstitialAdClosed = 12,
  PayCallBack = 13,
  PayCallBack_ServerVersion = 14,
  LoadSDKSaveInfo = 15,
  AccountBind = 16,
  SwitchAccount = 17,
};

}  // namespace engine
