#include "framework/webrequest/web_request_events.h"

#include <utility>

#include "framework/pool/reference_pool.h"

namespace framework {

static_assert(WebRequestStartEventArgs::EventId != WebRequestSuccessEventArgs::EventId &&
              WebRequestStartEventArgs::EventId != WebRequestFailureEventArgs::EventId &&
              WebRequestSuccessEventArgs::EventId != WebRequestFailureEventArgs::EventId);

void WebRequestStartEventArgs::Clear() {
  SerialId = 0;
  WebRequestUri.clear();
  UserData.reset();
}

WebRequestStartEventArgs* WebRequestStartEventArgs::Create(int serialId, const std::string& webRequestUri,
                                                           const std::any& userData) {
  auto* e = ReferencePool::Acquire<WebRequestStartEventArgs>();
  e->SerialId = serialId;
  e->WebRequestUri = webRequestUri;
  e->UserData = userData;
  return e;
}

void WebRequestSuccessEventArgs::Clear() {
  SerialId = 0;
  WebRequestUri.clear();
  StatusCode = 0;
  WebResponseBytes.clear();
  UserData.reset();
}

WebRequestSuccessEventArgs* WebRequestSuccessEventArgs::Create(int serialId, const std::string& webRequestUri,
                                                               long statusCode, std::string webResponseBytes,
                                                               const std::any& userData) {
  auto* e = ReferencePool::Acquire<WebRequestSuccessEventArgs>();
  e->SerialId = serialId;
  e->WebRequestUri = webRequestUri;
  e->StatusCode = statusCode;
  e->WebResponseBytes = std::move(webResponseBytes);
  e->UserData = userData;
  return e;
}

void WebRequestFailureEventArgs::Clear() {
  SerialId = 0;
  WebRequestUri.clear();
  StatusCode = 0;
  ErrorMessage.clear();
  UserData.reset();
}

WebRequestFailureEventArgs* WebRequestFailureEventArgs::Create(int serialId, const std::string& webRequestUri,
                                                               long statusCode, const std::string& errorMessage,
                                                               const std::any& userData) {
  auto* e = ReferencePool::Acquire<WebRequestFailureEventArgs>();
  e->SerialId = serialId;
  e->WebRequestUri = webRequestUri;
  e->StatusCode = statusCode;
  e->ErrorMessage = errorMessage;
  e->UserData = userData;
  return e;
}

}  // namespace framework
