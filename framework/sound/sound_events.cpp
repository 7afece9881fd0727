/*
 * Supplies the Create and Clear halves of the sound manager's pooled events. Create takes a record
 * from the pool and fills it with a copy of the plain arguments; Clear resets that part again, so
 * a reused record carries nothing over.
 */
#include "framework/sound/sound_events.h"

#include "framework/event/event_id.h"
#include "framework/event/event_args_record.h"

namespace framework {

// Handlers tell the events apart by id alone; a clash must not compile.
static_assert(EventIdsAreDistinct({PlaySoundSuccessEventArgs::EventId, PlaySoundFailureEventArgs::EventId,
                                   PlaySoundDependencyAssetEventArgs::EventId}));

// Assigning through the base reference resets the arguments alone, and drops whatever the std::any
// members held.
void PlaySoundSuccessEventArgs::Clear() { static_cast<PlaySoundSuccessArgs&>(*this) = {}; }
PlaySoundSuccessEventArgs* PlaySoundSuccessEventArgs::Create(const PlaySoundSuccessArgs& args) {
  return AcquireEventArgs<PlaySoundSuccessEventArgs>(args);
}

void PlaySoundFailureEventArgs::Clear() { static_cast<PlaySoundFailureArgs&>(*this) = {}; }
PlaySoundFailureEventArgs* PlaySoundFailureEventArgs::Create(const PlaySoundFailureArgs& args) {
  return AcquireEventArgs<PlaySoundFailureEventArgs>(args);
}

void PlaySoundDependencyAssetEventArgs::Clear() { static_cast<PlaySoundDependencyAssetArgs&>(*this) = {}; }
PlaySoundDependencyAssetEventArgs* PlaySoundDependencyAssetEventArgs::Create(const PlaySoundDependencyAssetArgs& args) {
  return AcquireEventArgs<PlaySoundDependencyAssetEventArgs>(args);
}

}  // namespace framework
