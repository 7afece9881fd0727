#include "framework/resource/resource_update_events.h"

#include "framework/pool/reference_pool.h"

namespace framework {
namespace {

template <class T>
T* Make(const ResourceUpdateFields& fields) {
  T* e = ReferencePool::Acquire<T>();
  static_cast<ResourceUpdateFields&>(*e) = fields;
  return e;
}

}  // namespace

void ResourceUpdateFields::Reset() { *this = ResourceUpdateFields(); }

ResourceUpdateStartEventArgs* ResourceUpdateStartEventArgs::Create(const ResourceUpdateFields& fields) {
  return Make<ResourceUpdateStartEventArgs>(fields);
}
ResourceUpdateChangedEventArgs* ResourceUpdateChangedEventArgs::Create(const ResourceUpdateFields& fields) {
  return Make<ResourceUpdateChangedEventArgs>(fields);
}
ResourceUpdateSuccessEventArgs* ResourceUpdateSuccessEventArgs::Create(const ResourceUpdateFields& fields) {
  return Make<ResourceUpdateSuccessEventArgs>(fields);
}
ResourceUpdateFailureEventArgs* ResourceUpdateFailureEventArgs::Create(const ResourceUpdateFields& fields,
                                                                       int retryCount, int totalRetryCount,
                                                                       const std::string& errorMessage) {
  auto* e = Make<ResourceUpdateFailureEventArgs>(fields);
  e->RetryCount = retryCount;
  e->TotalRetryCount = totalRetryCount;
  e->ErrorMessage = errorMessage;
  return e;
}

}  // namespace framework
