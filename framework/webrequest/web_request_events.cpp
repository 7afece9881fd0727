/*
 * Creates and resets the pooled start, success and failure events of web requests. Each event
 * class also derives from a plain struct of values: Create fills such a struct and passes it to
 * AcquireEventArgs, and Clear overwrites that base with a default one.
 */
#include "framework/webrequest/web_request_events.h"

#include <utility>

#include "framework/event/event_args_record.h"
#include "framework/pool/reference_pool.h"

namespace framework {

// Ids are computed from the class names at compile time, so a clash among these three stops the
// build.
static_assert(WebRequestStartEventArgs::EventId != WebRequestSuccessEventArgs::EventId &&
              WebRequestStartEventArgs::EventId != WebRequestFailureEventArgs::EventId &&
              WebRequestSuccessEventArgs::EventId != WebRequestFailureEventArgs::EventId);

// Assigning through the base resets its fields in one step, including UserData, so a cleared event
// keeps no hold on the caller's object.
void WebRequestStartEventArgs::Clear() { static_cast<WebRequestStartArgs&>(*this) = {}; }

WebRequestStartEventArgs* WebRequestStartEventArgs::Create(int serialId, const std::string& webRequestUri,
                                                           const std::any& userData) {
  return AcquireEventArgs<WebRequestStartEventArgs>(WebRequestStartArgs{serialId, webRequestUri, userData});
}

void WebRequestSuccessEventArgs::Clear() { static_cast<WebRequestSuccessArgs&>(*this) = {}; }

WebRequestSuccessEventArgs* WebRequestSuccessEventArgs::Create(int serialId, const std::string& webRequestUri,
                                                               long statusCode, std::string webResponseBytes,
                                                               const std::any& userData) {
  // The braces fill the struct by position, so this order must follow its declaration. The body is
  // moved rather than copied, as it may be large.
  return AcquireEventArgs<WebRequestSuccessEventArgs>(WebRequestSuccessArgs{
      serialId, webRequestUri, statusCode, std::move(webResponseBytes), userData});
}

void WebRequestFailureEventArgs::Clear() { static_cast<WebRequestFailureArgs&>(*this) = {}; }

WebRequestFailureEventArgs* WebRequestFailureEventArgs::Create(int serialId, const std::string& webRequestUri,
                                                               long statusCode, const std::string& errorMessage,
                                                               const std::any& userData) {
  return AcquireEventArgs<WebRequestFailureEventArgs>(WebRequestFailureArgs{
      serialId, webRequestUri, statusCode, errorMessage, userData});
}

}  // namespace framework
