#include "framework/sound/sound_events.h"

#include <initializer_list>

#include "framework/pool/reference_pool.h"

namespace framework {
namespace {

constexpr bool AllDistinct(std::initializer_list<int> ids) {
  for (const int* a = ids.begin(); a != ids.end(); ++a) {
    for (const int* b = a + 1; b != ids.end(); ++b) {
      if (*a == *b) return false;
    }
  }
  return true;
}

// Handlers tell the events apart by id alone; a clash must not compile.
static_assert(AllDistinct({PlaySoundSuccessEventArgs::EventId, PlaySoundFailureEventArgs::EventId,
                           PlaySoundDependencyAssetEventArgs::EventId}));

}  // namespace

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
