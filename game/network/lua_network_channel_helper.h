// The channel helper of every channel the scripts create: writes frames
// (10-byte header, then the body) on the main thread, reads headers and
// bodies on the network I/O thread into the Lua network helper's queue, and
// passes the channel's events on to the scripts as channel messages.
#pragma once

#include <any>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "framework/event/event_pool.h"
#include "framework/network/network_channel_helper.h"

namespace framework {
class EventComponent;
}

namespace Brackenly::Network {

class DispatchPacketQueue;
class LuaNetworkHelper;
enum class MessagersTpye : std::int32_t;

class LuaNetworkChannelHelper final : public framework::INetworkChannelHelper {
 public:
  static constexpr int mPacketHeaderLength = 10;
  // Heartbeats missed in a row before the scripts hear of it.
  static constexpr int mMaxMissCount = 3;
  // Socket buffer sizes set before every connection.
  static constexpr int kSocketBufferSize = 8192;

  // `luaNetworkHelper` is the helper that created the channel: its queue
  // receives the packets, its channel-message callback the events.
  explicit LuaNetworkChannelHelper(LuaNetworkHelper& luaNetworkHelper);
  ~LuaNetworkChannelHelper() override;

  int PacketHeaderLength() const override { return mPacketHeaderLength; }
  // Stores the channel and subscribes to the five channel events.
  void Initialize(framework::NetworkChannel& networkChannel) override;
  // Unsubscribes and forgets the channel.
  void Shutdown() override;
  void PrepareForConnecting() override;
  // Tells the scripts (channel name, SendHeartBeat); they send the heartbeat.
  bool SendHeartBeat() override;
  bool Serialize(framework::Packet* packet, framework::MemoryStream& destination) override;
  framework::IPacketHeader* DeserializePacketHeader(framework::MemoryStream& source,
                                                    std::any& customErrorData) override;
  // Queues a valid body for the scripts; frames with an id of 0 or less are
  // dropped. Throws when the queue is full, which closes the connection with
  // an error. Never returns a packet to the channel.
  framework::Packet* DeserializePacket(framework::IPacketHeader* packetHeader, framework::MemoryStream& source,
                                       std::any& customErrorData) override;

  framework::NetworkChannel* Channel() const { return m_NetworkChannel; }
  // Received frames dropped for an id of 0 or less, or because the scripts' queue was closed.
  int DroppedPacketCount() const { return m_DroppedPackets.load(); }

 private:
  void Subscribe(framework::EventComponent& events);
  void Unsubscribe();
  void Tell(MessagersTpye type) const;

  framework::NetworkChannel* m_NetworkChannel = nullptr;
  std::weak_ptr<LuaNetworkHelper> mLuaNetworkHelper;  // main thread only
  std::shared_ptr<DispatchPacketQueue> m_Queue;       // shared with the I/O thread
  std::array<std::uint8_t, mPacketHeaderLength> m_ReceiveCachedPacketHeaderBytes{};
  std::array<std::uint8_t, mPacketHeaderLength> m_SendCachedPacketHeaderBytes{};
  std::weak_ptr<framework::EventComponent> m_EventComponent;
  std::array<framework::EventToken, 5> m_Tokens{};
  std::atomic<int> m_DroppedPackets{0};
};

}  // namespace Brackenly::Network
