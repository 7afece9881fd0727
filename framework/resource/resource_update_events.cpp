/*
 * Builds the four events of a resource update: each Create hands its fields to AcquireEventArgs
 * for its own type, and the failure event adds the retry counts and the error message.
 */
#include "framework/resource/resource_update_events.h"

#include "framework/event/event_args_record.h"

namespace framework {

// Ids are computed by EventIdOf from the class name, so two names could give the same number; the
// build stops here rather than let handlers take one event for another.
static_assert(EventIdsAreDistinct({ResourceUpdateStartEventArgs::EventId, ResourceUpdateChangedEventArgs::EventId,
                                   ResourceUpdateSuccessEventArgs::EventId, ResourceUpdateFailureEventArgs::EventId}));

ResourceUpdateStartEventArgs* ResourceUpdateStartEventArgs::Create(const ResourceUpdateFields& fields) {
  return AcquireEventArgs<ResourceUpdateStartEventArgs>(fields);
}
ResourceUpdateChangedEventArgs* ResourceUpdateChangedEventArgs::Create(const ResourceUpdateFields& fields) {
  return AcquireEventArgs<ResourceUpdateChangedEventArgs>(fields);
}
ResourceUpdateSuccessEventArgs* ResourceUpdateSuccessEventArgs::Create(const ResourceUpdateFields& fields) {
  return AcquireEventArgs<ResourceUpdateSuccessEventArgs>(fields);
}
ResourceUpdateFailureEventArgs* ResourceUpdateFailureEventArgs::Create(const ResourceUpdateFields& fields,
                                                                       int retryCount, int totalRetryCount,
                                                                       const std::string& errorMessage) {
  return AcquireEventArgs<ResourceUpdateFailureEventArgs>(
      ResourceUpdateFailureFields{fields, retryCount, totalRetryCount, errorMessage});
}

}  // namespace framework
