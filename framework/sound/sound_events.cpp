#include "framework/sound/sound_events.h"

#include "framework/event/event_id.h"
#include "framework/pool/reference_pool.h"

namespace framework {

// Handlers tell the events apart by id alone; a clash must not compile.
static_assert(EventIdsAreDistinct({PlaySoundSuccessEventArgs::EventId, PlaySoundFailureEventArgs::EventId,
                                   PlaySoundDependencyAssetEventArgs::EventId}));

void PlaySoundSuccessEventArgs::Clear() {
  SerialId = 0;
  SoundAssetName.clear();
  SoundGroupName.clear();
  Duration = 0.0F;
  BindingEntity.reset();
  UserData.reset();
}

PlaySoundSuccessEventArgs* PlaySoundSuccessEventArgs::Create(const PlaySoundSuccessArgs& args) {
  auto* e = ReferencePool::Acquire<PlaySoundSuccessEventArgs>();
  e->SerialId = args.SerialId;
  e->SoundAssetName = args.SoundAssetName;
  e->SoundGroupName = args.SoundGroupName;
  e->Duration = args.Duration;
  e->BindingEntity = args.BindingEntity;
  e->UserData = args.UserData;
  return e;
}

void PlaySoundFailureEventArgs::Clear() {
  SerialId = 0;
  SoundAssetName.clear();
  SoundGroupName.clear();
  Params = {};
  ErrorCode = PlaySoundErrorCode::LoadAssetFailure;
  ErrorMessage.clear();
  UserData.reset();
}

PlaySoundFailureEventArgs* PlaySoundFailureEventArgs::Create(const PlaySoundFailureArgs& args) {
  auto* e = ReferencePool::Acquire<PlaySoundFailureEventArgs>();
  e->SerialId = args.SerialId;
  e->SoundAssetName = args.SoundAssetName;
  e->SoundGroupName = args.SoundGroupName;
  e->Params = args.Params;
  e->ErrorCode = args.ErrorCode;
  e->ErrorMessage = args.ErrorMessage;
  e->UserData = args.UserData;
  return e;
}

void PlaySoundDependencyAssetEventArgs::Clear() {
  SerialId = 0;
  SoundAssetName.clear();
  SoundGroupName.clear();
  DependencyAssetName.clear();
  LoadedCount = 0;
  TotalCount = 0;
  UserData.reset();
}

PlaySoundDependencyAssetEventArgs* PlaySoundDependencyAssetEventArgs::Create(const PlaySoundDependencyAssetArgs& args) {
  auto* e = ReferencePool::Acquire<PlaySoundDependencyAssetEventArgs>();
  e->SerialId = args.SerialId;
  e->SoundAssetName = args.SoundAssetName;
  e->SoundGroupName = args.SoundGroupName;
  e->DependencyAssetName = args.DependencyAssetName;
  e->LoadedCount = args.LoadedCount;
  e->TotalCount = args.TotalCount;
  e->UserData = args.UserData;
  return e;
}

}  // namespace framework
