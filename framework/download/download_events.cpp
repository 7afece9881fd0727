/*
 * Builds the four download events from plain field records through AcquireEventArgs, and checks
 * their ids against each other at compile time.
 */
#include "framework/download/download_events.h"

#include "framework/event/event_args_record.h"

namespace framework {

// Two equal ids would stop the build here. Only these four events are compared with one another.
static_assert(EventIdsAreDistinct({DownloadStartEventArgs::EventId, DownloadUpdateEventArgs::EventId,
                                   DownloadSuccessEventArgs::EventId, DownloadFailureEventArgs::EventId}));

DownloadStartEventArgs* DownloadStartEventArgs::Create(const DownloadEventFields& fields) {
  return AcquireEventArgs<DownloadStartEventArgs>(fields);
}

DownloadUpdateEventArgs* DownloadUpdateEventArgs::Create(const DownloadEventFields& fields) {
  return AcquireEventArgs<DownloadUpdateEventArgs>(fields);
}

DownloadSuccessEventArgs* DownloadSuccessEventArgs::Create(const DownloadEventFields& fields) {
  return AcquireEventArgs<DownloadSuccessEventArgs>(fields);
}

DownloadFailureEventArgs* DownloadFailureEventArgs::Create(const DownloadEventFields& fields,
                                                           const std::string& errorMessage) {
  // The first initializer fills the shared base record, the second the added message.
  return AcquireEventArgs<DownloadFailureEventArgs>(DownloadFailureFields{fields, errorMessage});
}

}  // namespace framework
