/*
 * Runs the main-thread side of a TCP connection, while a session object does the socket work on
 * the io_context. Connect and Close swap sessions and post the socket work; Update then collects
 * what the session queued, fires events, hands out packets, drives the heart beat and sends what
 * was queued, in that order. Event and packet handlers run inside Update and may call back into
 * the channel, so m_Generation and m_Shutdown are checked again after such calls. A handler may
 * shut the channel down but must not free it, because members are read afterwards.
 */
#include "framework/network/network_channel.h"

#include <cmath>
#include <exception>
#include <utility>

#include <asio.hpp>
#include <fmt/format.h>

#include "engine/core/log.h"
#include "framework/core/exception.h"
#include "framework/event/event_pool.h"
#include "framework/network/network_events.h"
#include "framework/network/tcp_session.h"
#include "framework/pool/reference_pool.h"

namespace framework {

namespace {

// Runs in the constructor's initializer list, which relies on m_Name and m_Helper being declared
// before m_PacketHeaderLength. A helper rejected here has seen neither Initialize nor Shutdown.
int CheckedHeaderLength(const std::string& name, const INetworkChannelHelper* helper) {
  if (helper == nullptr) throw FrameworkException("Network channel '" + name + "' needs a channel helper.");
  const int length = helper->PacketHeaderLength();
  if (length <= 0) {
    throw FrameworkException(fmt::format("Invalid packet header length {} of network channel '{}'; expected 1 or more.",
                                         length, name));
  }
  return length;
}

void CheckSize(const char* what, int bytes) {
  if (bytes < 0) throw FrameworkException(fmt::format("Invalid {} {}; expected 0 or more.", what, bytes));
}

}  // namespace

NetworkChannel::NetworkChannel(std::string name, ServiceType serviceType,
                               std::unique_ptr<INetworkChannelHelper> helper, asio::io_context& io,
                               EventPool* eventPool)
    : m_Name(std::move(name)),
      m_ServiceType(serviceType),
      m_Helper(std::move(helper)),
      m_Io(io),
      m_EventPool(eventPool),
      m_PacketHeaderLength(CheckedHeaderLength(m_Name, m_Helper.get())) {
  // Called from the body, when every member is initialized, so the helper can already register
  // handlers or change settings.
  m_Helper->Initialize(*this);
}

NetworkChannel::~NetworkChannel() { Shutdown(); }

// Adds the live session's count to the total of dropped ones: after a connection that sent 5
// packets, a current one at 3 gives 8.
int NetworkChannel::SentPacketCount() const {
  return m_SentBefore + (m_Session ? m_Session->sentPacketCount.load() : 0);
}

int NetworkChannel::ReceivedPacketCount() const {
  return m_ReceivedBefore + (m_Session ? m_Session->receivedPacketCount.load() : 0);
}

void NetworkChannel::SetMaxPacketLength(int bytes) {
  CheckSize("max packet length", bytes);
  m_MaxPacketLength = bytes;
}

void NetworkChannel::SetReceiveBufferSize(int bytes) {
  CheckSize("receive buffer size", bytes);
  m_ReceiveBufferSize = bytes;
}

void NetworkChannel::SetSendBufferSize(int bytes) {
  CheckSize("send buffer size", bytes);
  m_SendBufferSize = bytes;
}

// The finite check also rejects NaN, which is not below zero by comparison; as an interval it
// would make DriveHeartBeat's early returns fail and a beat fall due at every Update.
void NetworkChannel::SetHeartBeatInterval(float seconds) {
  if (!std::isfinite(seconds) || seconds < 0.0F) {
    throw FrameworkException(fmt::format("Invalid heart-beat interval {} of network channel '{}'; expected 0 or more.",
                                         seconds, m_Name));
  }
  m_HeartBeatInterval = seconds;
}

void NetworkChannel::Connect(const std::string& ipAddress, int port, std::any userData) {
  if (m_Shutdown) throw FrameworkException("Network channel '" + m_Name + "' has been destroyed.");
  asio::error_code error;
  const asio::ip::address address = asio::ip::make_address(ipAddress, error);
  if (error) {
    throw FrameworkException(fmt::format("Failed to connect network channel '{}': '{}' is not a numeric IP address.",
                                         m_Name, ipAddress));
  }
  if (port < 0 || port > 65535) {
    throw FrameworkException(
        fmt::format("Invalid port {} for network channel '{}'; expected 0 to 65535.", port, m_Name));
  }
  // Comes after all argument checks, so a bad address or port throws with the existing connection
  // untouched. If that connection was up, its NetworkClosed is delivered by the next Update before
  // any event of the new one.
  Close();
  m_Helper->PrepareForConnecting();
  m_AddressFamily = address.is_v4() ? AddressFamily::IPv4 : AddressFamily::IPv6;
  m_ConnectUserData = std::move(userData);
  detail::TcpSessionOptions options;
  options.packetHeaderLength = m_PacketHeaderLength;
  options.maxPacketLength = m_MaxPacketLength;
  options.receiveBufferSize = m_ReceiveBufferSize;
  options.sendBufferSize = m_SendBufferSize;
  m_Session = std::make_shared<detail::TcpSession>(m_Io, m_Name, m_Helper.get(), options);
  ++m_Generation;
  m_HeartBeatElapseSeconds = 0.0F;
  m_MissHeartBeatCount = 0;
  m_AwaitingHeartBeatReply = false;
  // Compared with the new session's own counter, not with the channel's total.
  m_ReceivedAtLastCheck = 0;
  // The task holds a shared pointer, so the session survives until Start has run even if the
  // channel drops it first.
  asio::post(m_Io, [session = m_Session, endpoint = asio::ip::tcp::endpoint(address, static_cast<unsigned short>(
                                                                                         port))] {
    session->Start(endpoint);
  });
}

void NetworkChannel::Close() {
  // Must read m_Connected before it is cleared. The event waits for Update, so Close never runs
  // event handlers inside the caller.
  if (m_Connected) m_ClosedPending = true;
  m_Connected = false;
  DropSession();
}

// Shared end of a connection for Close, Shutdown and ends reported by the session; it fires
// nothing itself. The generation changes even without a session, so a Deliver in progress notices
// the call.
void NetworkChannel::DropSession() {
  ++m_Generation;
  if (!m_Session) return;
  // After Detach no helper call is running or will run for this connection.
  m_Session->Detach();
  // The counts move into the channel's totals before the session pointer is given away.
  m_SentBefore += m_Session->sentPacketCount.load();
  m_ReceivedBefore += m_Session->receivedPacketCount.load();
  // The socket is closed on the io_context, and the task keeps the session alive until then.
  asio::post(m_Io, [session = std::move(m_Session)] { session->CloseSocket(); });
  m_Session.reset();
}

void NetworkChannel::Send(Packet* packet) {
  if (packet == nullptr) throw FrameworkException("Cannot send a null packet on network channel '" + m_Name + "'.");
  if (m_Shutdown || !m_Connected) {
    // Ownership passed with the call, so the packet is released on failure too and the caller must
    // not touch it again. The error is queued rather than fired, to keep event handlers out of the
    // caller's stack.
    ReferencePool::Release(packet);
    m_LocalErrors.emplace_back(NetworkErrorCode::SendError, 0,
                               fmt::format("Failed to send on channel '{}': it is not connected.", m_Name));
    return;
  }
  m_SendQueue.push_back(packet);
}

void NetworkChannel::RegisterHandler(std::unique_ptr<IPacketHandler> handler) {
  if (!handler) throw FrameworkException("Cannot register a null packet handler on network channel '" + m_Name + "'.");
  // Read before the move, because the error message needs the id after the handler may have been
  // taken. On a duplicate the handler registered first stays.
  const int id = handler->Id();
  if (!m_Handlers.emplace(id, std::move(handler)).second) {
    throw FrameworkException(
        fmt::format("Network channel '{}' already has a handler for packet id {}.", m_Name, id));
  }
}

void NetworkChannel::SetDefaultHandler(std::function<void(const void*, Packet&)> handler) {
  m_DefaultHandler = std::move(handler);
}

// Fires the event at once and reports whether the same connection is still current. A handler that
// calls Connect, Close or Shutdown changes the generation or the flag, and the result is then
// false.
bool NetworkChannel::Deliver(GameEventArgs* e) {
  const std::uint64_t generation = m_Generation;
  if (m_EventPool != nullptr) {
    m_EventPool->FireNow(this, e);
  } else {
    ReferencePool::Release(e);
  }
  return !m_Shutdown && generation == m_Generation;
}

void NetworkChannel::FireError(NetworkErrorCode code, int socketErrorCode, const std::string& message) {
  engine::LogWarning("{}", message);
  Deliver(NetworkErrorEventArgs::Create(this, code, socketErrorCode, message));
}

void NetworkChannel::Update(float /*elapseSeconds*/, float realElapseSeconds) {
  if (m_Shutdown) return;
  // The flag is cleared before the event fires, so a handler that closes a new connection can set
  // it again.
  if (std::exchange(m_ClosedPending, false)) {
    Deliver(NetworkClosedEventArgs::Create(this));
    if (m_Shutdown) return;
  }
  while (!m_LocalErrors.empty() && !m_Shutdown) {
    // The entry is moved out and erased before firing, since a handler may call Send and append to
    // this vector. Errors added that way are delivered by this same loop.
    auto [code, socketError, message] = std::move(m_LocalErrors.front());
    m_LocalErrors.erase(m_LocalErrors.begin());
    FireError(code, socketError, message);
  }
  if (m_Shutdown) return;
  DeliverNotifications();
  if (m_Shutdown) return;
  DispatchPackets();
  if (m_Shutdown) return;
  DriveHeartBeat(realElapseSeconds);
  if (m_Shutdown) return;
  SendQueued();
}

void NetworkChannel::DeliverNotifications() {
  if (!m_Session) return;
  const std::uint64_t generation = m_Generation;
  m_Notifications.clear();
  m_Received.clear();
  m_Session->TakeQueued(m_Notifications, m_Received);
  // Packets first into the handler queue: they arrived before any later close.
  for (std::size_t i = 0; i < m_Notifications.size(); ++i) {
    // The remaining notifications belong to a connection that is no longer current.
    if (m_Shutdown || generation != m_Generation) break;
    auto& n = m_Notifications[i];
    switch (n.kind) {
      case detail::NetworkNotification::Kind::Connected:
        // Set before the event so that its handler can already Send.
        m_Connected = true;
        Deliver(NetworkConnectedEventArgs::Create(this, m_ConnectUserData));
        break;
      case detail::NetworkNotification::Kind::Closed:
        m_Connected = false;
        // The session goes before the event fires, so a handler may Connect at once; dropping it
        // afterwards would end the new connection. Close is not used here because it would
        // schedule a second NetworkClosed.
        DropSession();
        Deliver(NetworkClosedEventArgs::Create(this));
        break;
      case detail::NetworkNotification::Kind::Error:
        if (n.errorCode == NetworkErrorCode::ConnectError || n.errorCode == NetworkErrorCode::SocketError) {
          DropSession();  // the attempt is over
        }
        FireError(n.errorCode, n.socketErrorCode, n.message);
        break;
      case detail::NetworkNotification::Kind::CustomError:
        Deliver(NetworkCustomErrorEventArgs::Create(this, n.customErrorData));
        break;
    }
  }
  m_Notifications.clear();
}

void NetworkChannel::DispatchPackets() {
  // m_Received was filled by DeliverNotifications; packets of a connection
  // that ended meanwhile are still handed out, they did arrive.
  std::vector<Packet*> packets;
  // Swapped out so that a Shutdown called by a handler finds m_Received empty and does not release
  // these packets a second time.
  packets.swap(m_Received);
  std::size_t i = 0;
  for (; i < packets.size() && !m_Shutdown; ++i) {
    Packet* packet = packets[i];
    try {
      auto it = m_Handlers.find(packet->Id());
      if (it != m_Handlers.end()) {
        it->second->Handle(this, *packet);
      } else if (m_DefaultHandler) {
        m_DefaultHandler(this, *packet);
      } else {
        engine::LogWarning("Network channel '{}' has no handler for packet id {}.", m_Name, packet->Id());
      }
    } catch (const std::exception& error) {
      engine::LogError("Packet handler for packet id {} on network channel '{}' failed: {}", packet->Id(), m_Name,
                       error.what());
    }
    // The packet returns to the pool right after its handler, which must not keep the reference.
    ReferencePool::Release(packet);
  }
  // Runs only after a shutdown in mid-loop: with 5 packets and a shutdown while handling index 1,
  // that one is released above and 2 to 4 here.
  for (; i < packets.size(); ++i) ReferencePool::Release(packets[i]);
  packets.clear();
  if (m_Received.empty()) m_Received.swap(packets);  // keep the capacity
}

// Any packet received since the last check counts as a sign of life and clears the misses. With an
// interval of 30, silence from the peer and a helper that expects replies, a beat goes out at 30
// seconds, miss 1 is reported at 60 just before the second beat, and miss 2 at 90.
void NetworkChannel::DriveHeartBeat(float realElapseSeconds) {
  if (!m_Connected || !m_Session) return;
  const int received = m_Session->receivedPacketCount.load();
  if (received != m_ReceivedAtLastCheck) {
    m_ReceivedAtLastCheck = received;
    m_MissHeartBeatCount = 0;
    m_AwaitingHeartBeatReply = false;
    if (m_ResetHeartBeatElapseSecondsWhenReceivePacket) m_HeartBeatElapseSeconds = 0.0F;
  }
  if (m_HeartBeatInterval <= 0.0F) return;
  if (std::isfinite(realElapseSeconds) && realElapseSeconds > 0.0F) m_HeartBeatElapseSeconds += realElapseSeconds;
  if (m_HeartBeatElapseSeconds < m_HeartBeatInterval) return;
  m_HeartBeatElapseSeconds = 0.0F;
  if (m_AwaitingHeartBeatReply) {
    ++m_MissHeartBeatCount;
    // The handler may have closed or replaced the connection, and then no beat is due for it.
    if (!Deliver(NetworkMissHeartBeatEventArgs::Create(this, m_MissHeartBeatCount))) return;
  }
  m_AwaitingHeartBeatReply = m_Helper->SendHeartBeat();
}

void NetworkChannel::SendQueued() {
  if (m_SendQueue.empty()) return;
  std::vector<Packet*> queue;
  // Serialize and error handlers may call Send; the swap lets those packets collect for the next
  // Update without disturbing this loop.
  queue.swap(m_SendQueue);
  std::string batch;
  int count = 0;
  for (Packet* packet : queue) {
    if (m_Shutdown || !m_Connected) {
      ReferencePool::Release(packet);
      continue;
    }
    m_SendStream.Clear();
    bool ok = false;
    try {
      ok = m_Helper->Serialize(packet, m_SendStream);  // the helper owns the packet now
    } catch (const std::exception& error) {
      FireError(NetworkErrorCode::SerializeError, 0,
                fmt::format("Failed to serialize a packet on channel '{}': {}", m_Name, error.what()));
      continue;
    }
    if (!ok) {
      FireError(NetworkErrorCode::SerializeError, 0,
                fmt::format("Failed to serialize a packet on channel '{}'.", m_Name));
      continue;
    }
    // Appended only after success, so a half-written frame from a failed packet never enters the
    // batch.
    batch.append(m_SendStream.View());
    ++count;
  }
  if (count > 0 && m_Session && !m_Shutdown) {
    asio::post(m_Io, [session = m_Session, bytes = std::move(batch), count]() mutable {
      session->Write(std::move(bytes), count);
    });
  }
}

void NetworkChannel::Shutdown() {
  if (m_Shutdown) return;
  // Set first, so that from here on Connect throws and Send releases its packet.
  m_Shutdown = true;
  m_Connected = false;
  // The session must let go of the helper before the helper is shut down below.
  DropSession();
  for (Packet* packet : m_SendQueue) ReferencePool::Release(packet);
  m_SendQueue.clear();
  // Filled when an event handler shuts the channel down before DispatchPackets has run.
  for (Packet* packet : m_Received) ReferencePool::Release(packet);
  m_Received.clear();
  // The destructor calls this too, and an exception leaving a destructor would end the program.
  try {
    m_Helper->Shutdown();
  } catch (const std::exception& error) {
    engine::LogError("Channel helper of network channel '{}' failed to shut down: {}", m_Name, error.what());
  }
}

}  // namespace framework
