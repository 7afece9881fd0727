#include "framework/download/download_events.h"

#include "framework/pool/reference_pool.h"

namespace framework {

static_assert(DownloadStartEventArgs::EventId != DownloadUpdateEventArgs::EventId &&
              DownloadSuccessEventArgs::EventId != DownloadFailureEventArgs::EventId &&
              DownloadStartEventArgs::EventId != DownloadSuccessEventArgs::EventId &&
              DownloadUpdateEventArgs::EventId != DownloadFailureEventArgs::EventId);

void DownloadEventFields::Reset() {
  SerialId = 0;
  DownloadPath.clear();
  DownloadUri.clear();
  CurrentLength = 0;
  UserData.reset();
}

namespace {

template <class T>
T* Make(const DownloadEventFields& fields) {
  T* e = ReferencePool::Acquire<T>();
  static_cast<DownloadEventFields&>(*e) = fields;
  return e;
}

}  // namespace

DownloadStartEventArgs* DownloadStartEventArgs::Create(const DownloadEventFields& fields) {
  return Make<DownloadStartEventArgs>(fields);
}

DownloadUpdateEventArgs* DownloadUpdateEventArgs::Create(const DownloadEventFields& fields) {
  return Make<DownloadUpdateEventArgs>(fields);
}

DownloadSuccessEventArgs* DownloadSuccessEventArgs::Create(const DownloadEventFields& fields) {
  return Make<DownloadSuccessEventArgs>(fields);
}

DownloadFailureEventArgs* DownloadFailureEventArgs::Create(const DownloadEventFields& fields,
                                                           const std::string& errorMessage) {
  auto* e = Make<DownloadFailureEventArgs>(fields);
  e->ErrorMessage = errorMessage;
  return e;
}

}  // namespace framework
