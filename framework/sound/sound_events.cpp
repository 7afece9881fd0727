#include "framework/sound/sound_events.h"

#include "framework/event/event_id.h"
#include "framework/pool/reference_pool.h"

namespace framework {

// Handlers tell the events apart by id alone; a clash must not compile.
static_assert(EventIdsAreDistinct({PlaySoundSuccessEventArgs::EventId, PlaySoundFailureEventArgs::EventId,
                                   PlaySoundDependencyAssetEventArgs::EventId}));

namespace {

// A pooled record of event E filled with `args`.
template <class E, class Args>
E* Make(const Args& args) {
  E* e = ReferencePool::Acquire<E>();
  static_cast<Args&>(*e) = args;
  return e;
}

}  // namespace

void PlaySoundSuccessEventArgs::Clear() { static_cast<PlaySoundSuccessArgs&>(*this) = {}; }
PlaySoundSuccessEventArgs* PlaySoundSuccessEventArgs::Create(const PlaySoundSuccessArgs& args) {
  return Make<PlaySoundSuccessEventArgs>(args);
}

void PlaySoundFailureEventArgs::Clear() { static_cast<PlaySoundFailureArgs&>(*this) = {}; }
PlaySoundFailureEventArgs* PlaySoundFailureEventArgs::Create(const PlaySoundFailureArgs& args) {
  return Make<PlaySoundFailureEventArgs>(args);
}

void PlaySoundDependencyAssetEventArgs::Clear() { static_cast<PlaySoundDependencyAssetArgs&>(*this) = {}; }
PlaySoundDependencyAssetEventArgs* PlaySoundDependencyAssetEventArgs::Create(const PlaySoundDependencyAssetArgs& args) {
  return Make<PlaySoundDependencyAssetEventArgs>(args);
}

}  // namespace framework
