// A named TCP channel: connects to one peer at a time, frames packets with
// its helper, drives heart beats, and reports what happens as events.
#pragma once

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "framework/network/memory_stream.h"
#include "framework/network/network_channel_helper.h"
#include "framework/network/network_types.h"
#include "framework/network/packet.h"

namespace asio {
class io_context;
}

namespace framework {

class EventPool;
class GameEventArgs;

namespace detail {
class TcpSession;
struct NetworkNotification;
}  // namespace detail

// Main-thread only. Made and owned by NetworkManager. Events are fired with
// FireNow from the manager's Update (never later), so no event names a
// channel that has been destroyed.
class NetworkChannel {
 public:
  NetworkChannel(std::string name, ServiceType serviceType, std::unique_ptr<INetworkChannelHelper> helper,
                 asio::io_context& io, EventPool* eventPool);
  ~NetworkChannel();
  NetworkChannel(const NetworkChannel&) = delete;
  NetworkChannel& operator=(const NetworkChannel&) = delete;

  const std::string& Name() const { return m_Name; }
  ServiceType GetServiceType() const { return m_ServiceType; }
  // Address family of the latest Connect; Unknown before.
  AddressFamily GetAddressFamily() const { return m_AddressFamily; }
  INetworkChannelHelper& Helper() const { return *m_Helper; }

  // True from the delivery of NetworkConnected until the connection ends or Close.
  bool Connected() const { return m_Connected; }
  // Packets handed to Send and not yet serialized.
  int SendPacketCount() const { return static_cast<int>(m_SendQueue.size()); }
  // Packets written to the socket by every connection so far.
  int SentPacketCount() const;
  // Frames read by every connection so far.
  int ReceivedPacketCount() const;

  int PacketHeaderLength() const { return m_PacketHeaderLength; }
  // Largest body a peer may announce; a larger one closes the connection
  // with an error instead of allocating it. Default 16 MiB; applies from
  // the next Connect.
  int MaxPacketLength() const { return m_MaxPacketLength; }
  void SetMaxPacketLength(int bytes);

  // Socket buffer sizes applied when the next connection opens; 0 keeps the system's.
  int ReceiveBufferSize() const { return m_ReceiveBufferSize; }
  void SetReceiveBufferSize(int bytes);
  int SendBufferSize() const { return m_SendBufferSize; }
  void SetSendBufferSize(int bytes);

  // Seconds between heart beats; 0 turns them off. Default 30.
  float HeartBeatInterval() const { return m_HeartBeatInterval; }
  void SetHeartBeatInterval(float seconds);
  // Whether a received packet restarts the heart-beat timer. Default true.
  bool ResetHeartBeatElapseSecondsWhenReceivePacket() const { return m_ResetHeartBeatElapseSecondsWhenReceivePacket; }
  void SetResetHeartBeatElapseSecondsWhenReceivePacket(bool value) {
    m_ResetHeartBeatElapseSecondsWhenReceivePacket = value;
  }
  // Heart beats sent in a row without any packet received in between, minus one.
  int MissHeartBeatCount() const { return m_MissHeartBeatCount; }
  float HeartBeatElapseSeconds() const { return m_HeartBeatElapseSeconds; }

  // Connects to a numeric IPv4 or IPv6 address (no name lookup); a connection
  // in place is closed first. NetworkConnected or NetworkError follows in a
  // later Update. Throws FrameworkException for an address that is not
  // numeric or a port outside 0..65535.
  void Connect(const std::string& ipAddress, int port, std::any userData = {});

  // Ends the connection; NetworkClosed follows at the next Update when it was
  // connected. Nothing happens when there is no connection.
  void Close();

  // Queues `packet` (the channel owns it from now on); the next Update hands
  // it to the helper's Serialize and the I/O thread sends the frame. Without
  // a connection the packet is released and NetworkError (SendError) follows.
  void Send(Packet* packet);

  // Handlers for packets that DeserializePacket returns, by packet id; the
  // default handler takes the rest. Throws for null or a duplicate id.
  void RegisterHandler(std::unique_ptr<IPacketHandler> handler);
  void SetDefaultHandler(std::function<void(const void* sender, Packet& packet)> handler);

  // Manager only: delivers events and packets, drives heart beats, sends.
  void Update(float elapseSeconds, float realElapseSeconds);
  // Manager only: closes without events, shuts the helper down; nothing is
  // reported afterwards.
  void Shutdown();
  bool IsShutdown() const { return m_Shutdown; }

 private:
  void DropSession();
  bool Deliver(GameEventArgs* e);  // false when the channel was shut down or reconnected meanwhile
  void DeliverNotifications();
  void DispatchPackets();
  void DriveHeartBeat(float realElapseSeconds);
  void SendQueued();
  void FireError(NetworkErrorCode code, int socketErrorCode, const std::string& message);

  const std::string m_Name;
  const ServiceType m_ServiceType;
  std::unique_ptr<INetworkChannelHelper> m_Helper;
  asio::io_context& m_Io;
  EventPool* m_EventPool;
  const int m_PacketHeaderLength;

  std::shared_ptr<detail::TcpSession> m_Session;  // current connection, or null
  std::uint64_t m_Generation = 0;                // bumped by Connect, Close and Shutdown
  AddressFamily m_AddressFamily = AddressFamily::Unknown;
  std::any m_ConnectUserData;
  bool m_Connected = false;
  bool m_Shutdown = false;
  bool m_ClosedPending = false;  // Close() of a connected channel: NetworkClosed at the next Update
  std::vector<std::tuple<NetworkErrorCode, int, std::string>> m_LocalErrors;

  int m_MaxPacketLength = 16 * 1024 * 1024;
  int m_ReceiveBufferSize = 0;
  int m_SendBufferSize = 0;
  int m_SentBefore = 0;      // counts of earlier connections
  int m_ReceivedBefore = 0;

  float m_HeartBeatInterval = 30.0F;
  float m_HeartBeatElapseSeconds = 0.0F;
  bool m_ResetHeartBeatElapseSecondsWhenReceivePacket = true;
  int m_MissHeartBeatCount = 0;
  bool m_AwaitingHeartBeatReply = false;
  int m_ReceivedAtLastCheck = 0;

  std::vector<Packet*> m_SendQueue;
  MemoryStream m_SendStream;
  std::vector<detail::NetworkNotification> m_Notifications;  // scratch, reused every Update
  std::vector<Packet*> m_Received;
  std::map<int, std::unique_ptr<IPacketHandler>> m_Handlers;
  std::function<void(const void*, Packet&)> m_DefaultHandler;
};

}  // namespace framework
