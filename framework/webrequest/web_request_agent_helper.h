// How one agent turns a queued web request into an HTTP transfer. The
// default serves plain requests; derive to choose the method and headers
// from the request's user data (e.g. to add an authorization header).
#pragma once

#include <any>
#include <optional>
#include <string>
#include <vector>

#include "framework/webrequest/http_transfers.h"

namespace framework {

// A request as the caller added it.
struct WebRequestParams {
  std::string WebRequestUri;
  std::optional<std::string> PostData;  // body bytes; none: no body
  std::optional<HttpMethod> Method;     // none: POST with post data, GET without
  std::string ContentType;              // empty: none of ours
  std::vector<HttpHeader> Headers;
  int Priority = 0;                     // higher runs first
  std::string Tag;
  std::any UserData;                    // handed back in every event
};

class WebRequestAgentHelper {
 public:
  virtual ~WebRequestAgentHelper() = default;

  // The transfer for `request`, started by the agent. The default takes the
  // method, body, content type and headers as given and `timeoutSeconds`.
  // Main thread; a std::exception fails the request with its message.
  virtual HttpTransferRequest PrepareTransfer(const WebRequestParams& request, float timeoutSeconds);
};

}  // namespace framework
