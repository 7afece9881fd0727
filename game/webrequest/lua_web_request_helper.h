// The scripts' side of the game's web service: sends binary messages (PUT)
// and JSON messages (POST) through the web-request manager and hands every
// reply, decoded, to one Lua callback (code, message id, bytes or nil).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/component_types.h"
#include "framework/components/event_component.h"
#include "lua/binding/lua_ref.h"

namespace framework {
class WebRequestComponent;
}

#include "game/entry/schema_asset_reader.h"

namespace Brackenly::Network {

class LuaWebRequestHelper final : public engine::Component {
 public:
  static constexpr int m_BlockSize = 2048;

  LuaWebRequestHelper();
  ~LuaWebRequestHelper() override;
  const char* TypeName() const override { return "LuaWebRequestHelper"; }
  static engine::ComponentTypeInfo TypeInfo() {
    return engine::DescribeComponent<LuaWebRequestHelper>("LuaWebRequestHelper", {});
  }

  // Takes the web-request component, subscribes to its success and failure
  // events (a repeated call replaces the earlier subscriptions) and stores
  // the callback. Throws framework::FrameworkException without a
  // web-request component.
  void LuaInit(lua::LuaFunction webDeserializePacket);
  // The address template of SendMessage: "{0}" becomes the route name.
  void SetWebRequestUriRoot(const std::string& webRequestUriRoot);
  // The authorization text of every later request of the game (a secret:
  // kept in memory only).
  void SetAuthorization(const std::string& authorization);
  // PUT of `data` to the template's address for route `chnanelNaem`.
  void SendMessage(const std::string& chnanelNaem, std::int32_t handleMessageID, std::int32_t priority,
                   const std::string& data);
  // POST of `jsonContent` to `webRequestUri` (a PUT without body when empty).
  void SendCustomMessage(const std::string& webRequestUri, std::int32_t handleMessageID, std::int32_t priority,
                         const std::string& jsonContent);
  // The schema asset AssetUtility::GetLuaWebPBAsset(fileName), or nothing.
  std::optional<std::string> LoadBinaryFromFileSystemToLua(const std::string& fileName);
  // Drops the callback and the buffer; the subscriptions stay (replies are
  // then received and dropped).
  void Shutdown();

  // State, for the host's tools and tests.
  const std::string& WebRequestUriRoot() const { return _webRequestUriRoot; }
  std::size_t CachedBytesSize() const { return m_CachedBytes.Size(); }

 protected:
  void OnDestroy() override;

 private:
  framework::WebRequestComponent& RequireWebRequest(const char* operation, const std::string& what);
  void OnWebRequestSuccess(const framework::GameEventArgs& e);
  void OnWebRequestFailure(const framework::GameEventArgs& e);
  void EnsureCachedBytesSize(int ensureSize);
  void Unsubscribe();

  std::weak_ptr<framework::WebRequestComponent> mWebRequestComponent;
  lua::LuaFunction mLuaNetworkDeserializePacket;
  std::string _webRequestUriRoot;
  BlockBuffer m_CachedBytes{m_BlockSize, "LuaScriptAsset Ensure size is invalid."};

  std::weak_ptr<framework::EventComponent> m_EventComponent;
  framework::EventToken m_SuccessToken = 0;
  framework::EventToken m_FailureToken = 0;
};

}  // namespace Brackenly::Network
