// The scripts' TCP channels: they create named channels, set heartbeats,
// connect, send bodies and close; received bodies reach them one per frame
// and channel events as channel messages. Also reads message schemas.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/scene/component.h"
#include "engine/scene/component_types.h"
#include "lua/binding/lua_ref.h"

namespace framework {
class NetworkChannel;
class NetworkComponent;
}  // namespace framework

namespace Brackenly::Network {

class DispatchPacketQueue;

class LuaNetworkHelper final : public engine::Component {
 public:
  // Settings (component fields "maxPacketLength", "maxQueuedPackets",
  // "maxQueuedBytes"): the largest body a server may announce (a larger one
  // closes the channel with an error before anything is allocated), and how
  // many received packets and bytes may wait for the scripts.
  static constexpr int kDefaultMaxPacketLength = 4 * 1024 * 1024;
  static constexpr int kDefaultMaxQueuedPackets = 4096;
  static constexpr int kDefaultMaxQueuedBytes = 32 * 1024 * 1024;

  LuaNetworkHelper();
  ~LuaNetworkHelper() override;
  const char* TypeName() const override { return "LuaNetworkHelper"; }
  static engine::ComponentTypeInfo TypeInfo();

  // Takes the network component from GameEntry, opens an empty queue and
  // stores the callbacks: deserializePacket(id, body) and
  // sendNetworkChannelMessages(channelName, code). Comes before every other
  // operation; a later call starts afresh.
  void LuaSetInit(lua::LuaFunction deserializePacket, lua::LuaFunction sendNetworkChannelMessages);
  // A TCP channel of that name served by a new channel helper. Throws for a
  // name in use and before LuaSetInit.
  void CreateNetworkChannel(const std::string& channelName);
  // Heartbeat interval in seconds (0: none) and whether a received packet
  // restarts its timer; an unknown name does nothing.
  void SettingNetworkChannel(const std::string& channelName, float heartBeatInterval,
                             bool resetHeartBeatElapseSecondsWhenReceivePacket);
  // Connects to a numeric IPv4 or IPv6 address; an unknown name does
  // nothing, a host name or a bad port throws.
  void Connect(const std::string& channelName, const std::string& ip, std::int32_t port);
  // Ends the channel's connection; an unknown name does nothing.
  void Close(const std::string& channelName);
  // Queues the body for sending under the id's low 16 bits; an unknown name throws.
  void SendMessage(const std::string& chnanelNaem, std::int32_t handleMessageID, const std::string& data);
  // Calls the channel-message callback, when set.
  void SendNetworkChannelMessages(const std::string& channelNaem, std::int32_t messagersTpye);
  // Called by the channel helpers on the I/O thread; see DispatchPacketQueue.
  std::shared_ptr<DispatchPacketQueue> DispatchQueue() const { return m_Queue; }
  // The schema asset GetLuaPBAsset(fileName) as bytes; nothing when it is
  // missing or empty. Throws on a short read.
  std::optional<std::string> LoadBinaryFromFileSystemToLua(const std::string& fileName) const;
  // Drops both callbacks, empties the queue and refuses further packets.
  void Shutdown();

  // Packets waiting for the scripts.
  int DispatchPacketCount() const;
  int MaxPacketLength() const { return m_MaxPacketLength; }
  bool IsInitialized() const { return m_Initialized; }

 protected:
  // Delivers the oldest waiting packet, at most one per frame.
  void Update() override;
  void OnDestroy() override;

 private:
  framework::NetworkComponent& RequireNetwork(const char* operation, const std::string& channelName) const;
  framework::NetworkChannel* FindChannel(const char* operation, const std::string& channelName) const;

  std::weak_ptr<framework::NetworkComponent> mNetworkComponent;
  // Made once and shared with the channel helpers, so a channel that
  // outlives this helper never touches a freed queue.
  std::shared_ptr<DispatchPacketQueue> m_Queue;
  lua::LuaFunction mLuaNetworkDeserializePacket;
  lua::LuaFunction mLuaNetworkChannelMessages;
  bool m_Initialized = false;

  int m_MaxPacketLength = kDefaultMaxPacketLength;
  int m_MaxQueuedPackets = kDefaultMaxQueuedPackets;
  int m_MaxQueuedBytes = kDefaultMaxQueuedBytes;
};

}  // namespace Brackenly::Network
