/*
 * Sends the scripts' web requests and passes the replies to one Lua function. LuaInit finds the
 * components and subscribes to the success and failure events, so it has to run before anything is
 * sent. The message id travels as the request's user data and comes back with the event, which
 * lets a script match a reply to its request.
 */
#include "game/webrequest/lua_web_request_helper.h"

#include <any>
#include <exception>
#include <fstream>
#include <iterator>
#include <utility>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "framework/components/base_component.h"
#include "framework/components/resource_component.h"
#include "framework/components/web_request_component.h"
#include "framework/core/exception.h"
#include "framework/registry/component_registry.h"
#include "framework/webrequest/web_request_events.h"
#include "game/entry/asset_utility.h"
#include "game/entry/game_entry.h"
#include "game/entry/schema_asset_reader.h"
#include "game/webrequest/custom_send_message_data.h"

namespace Brackenly::Network {
namespace {

// Gives null when the component is gone or no longer alive. The lock ends on return, so the
// pointer keeps nothing alive: use it at once and look it up again next time.
template <class T>
T* Live(const std::weak_ptr<T>& ref) {
  auto locked = ref.lock();
  return locked && locked->IsAlive() ? locked.get() : nullptr;
}

// "{0}" in `root` replaced by `route` (every occurrence; no other braces
// are read, so a route can not inject format fields).
std::string FillRoute(const std::string& root, const std::string& route) {
  std::string out;
  out.reserve(root.size() + route.size());
  for (std::size_t i = 0; i < root.size();) {
    // The inserted route is not scanned again, so a "{0}" inside it stays as it is. "api/{0}/v"
    // with route "login" gives "api/login/v".
    if (root.compare(i, 3, "{0}") == 0) {
      out += route;
      i += 3;
    } else {
      out += root[i++];
    }
  }
  return out;
}

}  // namespace

LuaWebRequestHelper::LuaWebRequestHelper() = default;

// The event handlers capture `this`, so no subscription may outlive the object. After OnDestroy
// this finds nothing left to undo.
LuaWebRequestHelper::~LuaWebRequestHelper() { Unsubscribe(); }

void LuaWebRequestHelper::OnDestroy() {
  Unsubscribe();
  mLuaNetworkDeserializePacket = {};
  engine::Component::OnDestroy();
}

// Looks the component up on each call, as it may have gone since LuaInit. `operation` and `what`
// serve the error message alone.
framework::WebRequestComponent& LuaWebRequestHelper::RequireWebRequest(const char* operation,
                                                                       const std::string& what) {
  if (framework::WebRequestComponent* component = Live(mWebRequestComponent)) return *component;
  throw framework::FrameworkException(fmt::format(
      "LuaWebRequestHelper.{} of '{}' failed: there is no web-request component (call LuaInit first).", operation,
      what));
}

void LuaWebRequestHelper::LuaInit(lua::LuaFunction webDeserializePacket) {
  // Drops the subscriptions of an earlier LuaInit; otherwise a second call would deliver each
  // reply twice.
  Unsubscribe();
  mWebRequestComponent = framework::ComponentRegistry::Get<framework::WebRequestComponent>();
  if (!Live(mWebRequestComponent)) {
    throw framework::FrameworkException("LuaWebRequestHelper.LuaInit failed: no web-request component is registered.");
  }
  m_EventComponent = framework::ComponentRegistry::Get<framework::EventComponent>();
  if (framework::EventComponent* events = Live(m_EventComponent)) {
    m_SuccessToken = events->Subscribe(framework::WebRequestSuccessEventArgs::EventId,
                                       [this](const void*, const framework::GameEventArgs& e) { OnWebRequestSuccess(e); });
    m_FailureToken = events->Subscribe(framework::WebRequestFailureEventArgs::EventId,
                                       [this](const void*, const framework::GameEventArgs& e) { OnWebRequestFailure(e); });
  } else {
    engine::LogWarning("LuaWebRequestHelper: there is no event component; web replies are not reported.");
  }
  // Stored last, so when the lookup above throws, the previous function is kept, though its
  // subscriptions are already gone.
  mLuaNetworkDeserializePacket = std::move(webDeserializePacket);
}

void LuaWebRequestHelper::SetWebRequestUriRoot(const std::string& webRequestUriRoot) {
  _webRequestUriRoot = webRequestUriRoot;
}

void LuaWebRequestHelper::SetAuthorization(const std::string& authorization) {
  // The text itself is never part of a message: it is a secret.
  RequireWebRequest("SetAuthorization", "authorization").SetAuthorization(authorization);
}

void LuaWebRequestHelper::SendMessage(const std::string& chnanelNaem, std::int32_t handleMessageID,
                                      std::int32_t priority, const std::string& data) {
  framework::WebRequestComponent& web = RequireWebRequest("SendMessage", chnanelNaem);
  framework::WebRequestParams request;
  request.WebRequestUri = FillRoute(_webRequestUriRoot, chnanelNaem);
  // Set even when `data` is empty, which makes BRKWebRequestAgentHelper send a PUT. The JSON in
  // the user data stays empty, as post data takes precedence.
  request.PostData = data;
  request.Priority = priority;
  request.UserData = CustomSendMessageData{WebRequestMessageType::GameBusiness, handleMessageID, {}};
  web.AddWebRequest(std::move(request));
}

// Uses the address as given, without the root that SendMessage fills in. Post data stays unset, so
// jsonContent decides: a POST when it has text, a PUT when it is empty.
void LuaWebRequestHelper::SendCustomMessage(const std::string& webRequestUri, std::int32_t handleMessageID,
                                            std::int32_t priority, const std::string& jsonContent) {
  framework::WebRequestComponent& web = RequireWebRequest("SendCustomMessage", webRequestUri);
  framework::WebRequestParams request;
  request.WebRequestUri = webRequestUri;
  request.Priority = priority;
  request.UserData = CustomSendMessageData{WebRequestMessageType::GameBusiness, handleMessageID, jsonContent};
  web.AddWebRequest(std::move(request));
}

// Runs for all web-request successes, not just those of this object, so events with other user
// data are passed over.
void LuaWebRequestHelper::OnWebRequestSuccess(const framework::GameEventArgs& e) {
  const auto& args = static_cast<const framework::WebRequestSuccessEventArgs&>(e);
  const auto* data = std::any_cast<CustomSendMessageData>(&args.UserData);
  if (!data || !mLuaNetworkDeserializePacket.IsValid()) return;
  const std::int32_t id = data->handleMessageID;
  PostCallbackMassage reply;
  // A malformed reply is logged here instead of throwing into the event dispatch; the Lua function
  // is not called for it.
  try {
    reply = ParsePostCallbackMassage(args.WebResponseBytes);
  } catch (const std::exception& error) {
    engine::LogError("LuaWebRequestHelper: the reply to message {} from '{}' is not a {{code, data}} JSON object: {}",
                     id, args.WebRequestUri, error.what());
    return;
  }
  // The service's own error code goes to the script unchanged, with no bytes; any data in such a
  // reply is not decoded.
  if (reply.code != 0) {
    mLuaNetworkDeserializePacket.Call(reply.code, id, std::optional<std::string>());
    return;
  }
  // An empty `data` decodes to an empty string, so a success without payload still differs from
  // the missing bytes of an error.
  std::optional<std::string> bytes = DecodeBase64(reply.data);
  if (!bytes) {
    engine::LogError("LuaWebRequestHelper: the 'data' of the reply to message {} from '{}' is not Base64.", id,
                     args.WebRequestUri);
    return;
  }
  mLuaNetworkDeserializePacket.Call(std::int32_t{0}, id, bytes);
}

// A request that failed has no service code, so -1 stands in, in the same form as a service error:
// code, id, no bytes.
void LuaWebRequestHelper::OnWebRequestFailure(const framework::GameEventArgs& e) {
  const auto& args = static_cast<const framework::WebRequestFailureEventArgs&>(e);
  const auto* data = std::any_cast<CustomSendMessageData>(&args.UserData);
  if (!data || !mLuaNetworkDeserializePacket.IsValid()) return;
  mLuaNetworkDeserializePacket.Call(std::int32_t{-1}, data->handleMessageID, std::optional<std::string>());
}

// Lends m_CachedBytes to the reader, the same buffer that EnsureCachedBytesSize sizes and Shutdown
// releases.
std::optional<std::string> LuaWebRequestHelper::LoadBinaryFromFileSystemToLua(const std::string& fileName) {
  return ReadSchemaAsset(AssetUtility::GetLuaWebPBAsset(fileName), "web schema", &m_CachedBytes);
}

void LuaWebRequestHelper::EnsureCachedBytesSize(int ensureSize) { m_CachedBytes.Ensure(ensureSize); }

// Leaves the event subscriptions in place; the handlers return early once the function is cleared.
// LuaInit has to run again before replies reach a script.
void LuaWebRequestHelper::Shutdown() {
  mLuaNetworkDeserializePacket = {};
  m_CachedBytes.Release();
}

// Token 0 means not subscribed. Clearing the tokens and the reference makes repeated calls
// harmless, and if the event component is already gone, just this local state is reset.
void LuaWebRequestHelper::Unsubscribe() {
  if (framework::EventComponent* events = Live(m_EventComponent)) {
    if (m_SuccessToken) events->Unsubscribe(framework::WebRequestSuccessEventArgs::EventId, m_SuccessToken);
    if (m_FailureToken) events->Unsubscribe(framework::WebRequestFailureEventArgs::EventId, m_FailureToken);
  }
  m_SuccessToken = 0;
  m_FailureToken = 0;
  m_EventComponent.reset();
}

}  // namespace Brackenly::Network
