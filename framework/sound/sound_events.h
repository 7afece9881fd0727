// Event-pool events of the sound manager: play success, failure and
// dependency asset, made from its notifications. Each record is its plain
// argument struct plus an event id, so filling and clearing it are single
// assignments.
#pragma once

#include <any>
#include <string>

#include "framework/event/event_id.h"
#include "framework/event/game_event_args.h"
#include "framework/sound/play_sound_params.h"

namespace framework {

// Every record comes from ReferencePool through its Create(); the event pool
// gives it back after delivery.
class PlaySoundSuccessEventArgs final : public GameEventArgs, public PlaySoundSuccessArgs {
 public:
  static constexpr int EventId = EventIdOf("framework::PlaySoundSuccessEventArgs");
  int Id() const override { return EventId; }
  void Clear() override;
  static PlaySoundSuccessEventArgs* Create(const PlaySoundSuccessArgs& args);
};

class PlaySoundFailureEventArgs final : public GameEventArgs, public PlaySoundFailureArgs {
 public:
  static constexpr int EventId = EventIdOf("framework::PlaySoundFailureEventArgs");
  int Id() const override { return EventId; }
  void Clear() override;
  static PlaySoundFailureEventArgs* Create(const PlaySoundFailureArgs& args);
};

class PlaySoundDependencyAssetEventArgs final : public GameEventArgs, public PlaySoundDependencyAssetArgs {
 public:
  static constexpr int EventId = EventIdOf("framework::PlaySoundDependencyAssetEventArgs");
  int Id() const override { return EventId; }
  void Clear() override;
  static PlaySoundDependencyAssetEventArgs* Create(const PlaySoundDependencyAssetArgs& args);
};

}  // namespace framework
