/*
 * Turns a web request into an HTTP transfer, taking the method and body from the post data and the
 * attached CustomSendMessageData. The authorization text is fetched anew for each transfer, so a
 * changed text applies from the next one on. Agents made by the factory in Register use the
 * default source, GameEntry's component.
 */
#include "game/webrequest/brk_web_request_agent_helper.h"

#include <any>
#include <memory>
#include <utility>

#include "framework/components/web_request_component.h"
#include "framework/core/exception.h"
#include "game/entry/game_entry.h"
#include "game/webrequest/custom_send_message_data.h"

namespace Brackenly {

BRKWebRequestAgentHelper::BRKWebRequestAgentHelper(std::function<std::string()> authorization)
    : m_Authorization(std::move(authorization)) {
  // Calling an empty std::function would throw, so a default takes its place. It looks the
  // component up at call time and gives an empty text while there is none.
  if (!m_Authorization) {
    m_Authorization = [] {
      const framework::WebRequestComponent* component = GameEntry::WebRequest();
      return component ? component->Authorization() : std::string();
    };
  }
}

framework::HttpTransferRequest BRKWebRequestAgentHelper::PrepareTransfer(const framework::WebRequestParams& request,
                                                                         float timeoutSeconds) {
  // The pointer form of any_cast returns null for missing or differently typed data, which allows
  // an error naming the address.
  const auto* data = std::any_cast<CustomSendMessageData>(&request.UserData);
  if (!data) {
    throw framework::FrameworkException("The web request to '" + request.WebRequestUri +
                                        "' carries no CustomSendMessageData as its user data.");
  }
  framework::HttpTransferRequest transfer;
  transfer.Uri = request.WebRequestUri;
  transfer.TimeoutSeconds = timeoutSeconds;
  transfer.Headers = request.Headers;
  // Tests presence, not content: empty post data is still a PUT, and post data wins over both
  // FrameSystem and jsonContent.
  if (request.PostData) {
    transfer.Method = framework::HttpMethod::Put;
    transfer.Body = *request.PostData;
  } else if (data->webRequestMessageType == WebRequestMessageType::FrameSystem) {
    transfer.Method = framework::HttpMethod::Get;
  } else if (data->jsonContent.empty()) {
    transfer.Method = framework::HttpMethod::Put;
  } else {
    transfer.Method = framework::HttpMethod::Post;
    transfer.Body = data->jsonContent;
    transfer.ContentType = "application/json;charset=utf-8";
  }
  const std::string authorization = m_Authorization();
  if (!authorization.empty()) {
    transfer.Headers.push_back({"authorization", authorization});
    transfer.Headers.push_back({"Content-Type", "application/octet-stream"});
  }
  return transfer;
}

void BRKWebRequestAgentHelper::Register() {
  framework::WebRequestComponent::RegisterAgentHelperType(kTypeName,
                                                          [] { return std::make_unique<BRKWebRequestAgentHelper>(); });
}

}  // namespace Brackenly
