// The game's web-request agent: picks the HTTP method from the request's
// CustomSendMessageData and adds the authorization header of the
// web-request component. Registered as "BRKWebRequestAgentHelper".
#pragma once

#include <functional>
#include <string>

#include "framework/webrequest/web_request_agent_helper.h"

namespace Brackenly {

class BRKWebRequestAgentHelper final : public framework::WebRequestAgentHelper {
 public:
  static constexpr const char* kTypeName = "BRKWebRequestAgentHelper";

  // `authorization` gives the current authorization text each time a request
  // starts (empty: no authorization header). By default the text of
  // GameEntry's web-request component.
  explicit BRKWebRequestAgentHelper(std::function<std::string()> authorization = {});

  // Post data: PUT of those bytes. Without: FrameSystem is a GET; otherwise a
  // PUT with an empty body when jsonContent is empty, else a POST of the JSON
  // as "application/json;charset=utf-8". With an authorization text the
  // headers "authorization" and "Content-Type: application/octet-stream" are
  // added (the latter replaces the JSON type). Throws when the request
  // carries no CustomSendMessageData.
  framework::HttpTransferRequest PrepareTransfer(const framework::WebRequestParams& request,
                                                 float timeoutSeconds) override;

  // Makes the web-request component build its agents from this type.
  static void Register();

 private:
  std::function<std::string()> m_Authorization;
};

}  // namespace Brackenly
