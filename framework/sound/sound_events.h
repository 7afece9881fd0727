// Event-pool events of the sound manager: play success, failure and
// dependency asset, made from its notifications.
#pragma once

#include <any>
#include <string>

#include "framework/event/event_id.h"
#include "framework/event/game_event_args.h"
#include "framework/sound/play_sound_params.h"

namespace framework {

// Every record comes from ReferencePool through its Create(); the event pool
// gives it back after delivery.
class PlaySoundSuccessEventArgs final : public GameEventArgs {
 public:
  static constexpr int EventId = EventIdOf("framework::PlaySoundSuccessEventArgs");
  int Id() const override { return EventId; }
  void Clear() override;
  static PlaySoundSuccessEventArgs* Create(const PlaySoundSuccessArgs& args);

  int SerialId = 0;
  std::string SoundAssetName;
  std::string SoundGroupName;
  float Duration = 0.0F;  // real seconds from PlaySound to playback
  std::any BindingEntity;
  std::any UserData;
};

class PlaySoundFailureEventArgs final : public GameEventArgs {
 public:
  static constexpr int EventId = EventIdOf("framework::PlaySoundFailureEventArgs");
  int Id() const override { return EventId; }
  void Clear() override;
  static PlaySoundFailureEventArgs* Create(const PlaySoundFailureArgs& args);

  int SerialId = 0;
  std::string SoundAssetName;
  std::string SoundGroupName;
  PlaySoundParams Params;
  PlaySoundErrorCode ErrorCode = PlaySoundErrorCode::LoadAssetFailure;
  std::string ErrorMessage;  // names the asset, and the group where it matters
  std::any UserData;
};

class PlaySoundDependencyAssetEventArgs final : public GameEventArgs {
 public:
  static constexpr int EventId = EventIdOf("framework::PlaySoundDependencyAssetEventArgs");
  int Id() const override { return EventId; }
  void Clear() override;
  static PlaySoundDependencyAssetEventArgs* Create(const PlaySoundDependencyAssetArgs& args);

  int SerialId = 0;
  std::string SoundAssetName;
  std::string SoundGroupName;
  std::string DependencyAssetName;
  int LoadedCount = 0;
  int TotalCount = 0;
  std::any UserData;
};

}  // namespace framework
