/*
 * Copies a queued request into the transfer its agent will start, choosing a method when the
 * caller gave none.
 */
#include "framework/webrequest/web_request_agent_helper.h"

namespace framework {

HttpTransferRequest WebRequestAgentHelper::PrepareTransfer(const WebRequestParams& request, float timeoutSeconds) {
  HttpTransferRequest transfer;
  transfer.Uri = request.WebRequestUri;
  // PostData that is set but empty still selects POST: the optional is tested, not its length.
  transfer.Method = request.Method.value_or(request.PostData ? HttpMethod::Post : HttpMethod::Get);
  transfer.Body = request.PostData.value_or(std::string());
  transfer.ContentType = request.ContentType;
  transfer.Headers = request.Headers;
  transfer.TimeoutSeconds = timeoutSeconds;
  return transfer;
}

}  // namespace framework
