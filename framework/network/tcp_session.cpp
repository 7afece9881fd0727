/*
 * Runs one TCP connection as a chain of asynchronous steps: connect, read a fixed-length header,
 * read the body whose length the header gives, then the next header. Bytes to send wait in a queue
 * that a second chain empties one buffer at a time. The helper decodes headers and packets under
 * m_HelperMutex, and results wait in two queues under m_QueueMutex until TakeQueued hands them
 * over. The session must be held by a shared_ptr, since each pending completion keeps a reference
 * to it.
 */
#include "framework/network/tcp_session.h"

#include <exception>
#include <utility>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "framework/pool/reference_pool.h"

namespace framework::detail {

namespace {

// Headers come from the helper; when the connection ends before their body
// arrives the channel can not hand them back, so pooled ones return to the pool.
void ReleaseHeader(IPacketHeader* header) {
  // A header need not be a pooled record, so the cast asks at run time and leaves other headers
  // alone. Errors stop here because the destructor also comes this way, and an exception leaving a
  // destructor would end the program.
  if (auto* reference = dynamic_cast<IReference*>(header)) {
    try {
      ReferencePool::Release(reference);
    } catch (const std::exception& error) {
      engine::LogWarning("Failed to release a packet header: {}", error.what());
    }
  }
}

}  // namespace

TcpSession::TcpSession(asio::io_context& io, std::string channelName, INetworkChannelHelper* helper,
                       TcpSessionOptions options)
    : m_Socket(io), m_ChannelName(std::move(channelName)), m_Options(options), m_Helper(helper) {}

TcpSession::~TcpSession() {
  ReleasePendingHeader();
  // TakeQueued did not hand these packets over, so the session still owns them.
  for (Packet* packet : m_Packets) ReferencePool::Release(packet);
}

void TcpSession::Start(const asio::ip::tcp::endpoint& endpoint) {
  if (closed) return;
  asio::error_code error;
  m_Socket.open(endpoint.protocol(), error);
  if (error) {
    Notify({NetworkNotification::Kind::Error, NetworkErrorCode::SocketError, error.value(),
            fmt::format("Failed to open a socket for channel '{}': {}.", m_ChannelName, error.message()), {}});
    return;
  }
  // Buffer sizes are hints; a refused size is not worth failing the connection for.
  if (m_Options.receiveBufferSize > 0) {
    m_Socket.set_option(asio::socket_base::receive_buffer_size(m_Options.receiveBufferSize), error);
  }
  if (m_Options.sendBufferSize > 0) {
    m_Socket.set_option(asio::socket_base::send_buffer_size(m_Options.sendBufferSize), error);
  }
  m_Socket.set_option(asio::ip::tcp::no_delay(true), error);
  m_Socket.async_connect(endpoint, [self = shared_from_this(), endpoint](const asio::error_code& ec) {
    if (self->closed) return;
    if (ec) {
      asio::error_code ignored;
      self->m_Socket.close(ignored);
      self->Notify({NetworkNotification::Kind::Error, NetworkErrorCode::ConnectError, ec.value(),
                    fmt::format("Failed to connect channel '{}' to {}:{}: {}.", self->m_ChannelName,
                                endpoint.address().to_string(), endpoint.port(), ec.message()),
                    {}});
      return;
    }
    self->m_Connected = true;
    // Queued before the first read starts, so Connected precedes whatever that read reports.
    // DoWrite then sends what Write queued while the connection was being made.
    self->Notify({NetworkNotification::Kind::Connected, NetworkErrorCode::Unknown, 0, {}, {}});
    self->ReadHeader();
    self->DoWrite();
  });
}

void TcpSession::Write(std::string bytes, int packetCount) {
  if (closed || !m_Socket.is_open()) return;
  // A deque keeps references to its elements valid when more are added at the end, which matters
  // because a running async_write reads straight from the front string.
  m_Writes.emplace_back(std::move(bytes), packetCount);
  if (m_Connected) DoWrite();
}

void TcpSession::DoWrite() {
  // One write runs at a time: async_write may send its buffer in several parts, and a second one
  // started meanwhile could mix its bytes in between.
  if (m_Writing || m_Writes.empty() || closed) return;
  m_Writing = true;
  asio::async_write(m_Socket, asio::buffer(m_Writes.front().first),
                    [self = shared_from_this()](const asio::error_code& ec, std::size_t) {
                      self->m_Writing = false;
                      if (self->closed || ec == asio::error::operation_aborted) return;
                      if (ec) {
                        self->Fail(NetworkErrorCode::SendError, ec.value(),
                                   fmt::format("Failed to send on channel '{}': {}.", self->m_ChannelName,
                                               ec.message()));
                        return;
                      }
                      // Counted once the whole buffer is written: from 0, buffers of 3 and 2
                      // frames move the count to 3, then 5.
                      self->sentPacketCount += self->m_Writes.front().second;
                      self->m_Writes.pop_front();
                      self->DoWrite();
                    });
}

void TcpSession::ReadHeader() {
  // async_read completes when the buffer is full or the read fails, so frames come out whole
  // however TCP splits the stream. Headers and bodies share this buffer, so its bytes must be
  // decoded before the next read starts.
  m_Receive.Clear();
  m_Receive.SetLength(static_cast<std::size_t>(m_Options.packetHeaderLength));
  asio::async_read(m_Socket, asio::buffer(m_Receive.Data(), m_Receive.Length()),
                   [self = shared_from_this()](const asio::error_code& ec, std::size_t n) { self->OnHeader(ec, n); });
}

void TcpSession::OnHeader(const asio::error_code& error, std::size_t received) {
  if (closed) return;
  if (error) {
    // The byte count tells whether an end of stream is orderly: with an 8-byte header, 0 bytes
    // mean a close between frames, 3 bytes a truncated frame.
    OnReadError(error, received > 0);
    return;
  }
  std::any customErrorData;
  IPacketHeader* header = nullptr;
  {
    std::lock_guard lock(m_HelperMutex);
    if (m_Helper == nullptr) return;
    m_Receive.SetPosition(0);
    try {
      header = m_Helper->DeserializePacketHeader(m_Receive, customErrorData);
    } catch (const std::exception& e) {
      // Fail runs with m_HelperMutex held and takes m_QueueMutex inside it. Code holding
      // m_QueueMutex must not take m_HelperMutex, or two threads could deadlock.
      Fail(NetworkErrorCode::DeserializePacketHeaderError, 0,
           fmt::format("Failed to read a packet header on channel '{}': {}", m_ChannelName, e.what()));
      return;
    }
  }
  if (customErrorData.has_value()) {
    Notify({NetworkNotification::Kind::CustomError, NetworkErrorCode::Unknown, 0, {}, std::move(customErrorData)});
  }
  if (header == nullptr) {
    // Without a header the frame boundary is lost: the connection can not go on.
    Fail(NetworkErrorCode::DeserializePacketHeaderError, 0,
         fmt::format("Failed to read a packet header on channel '{}'.", m_ChannelName));
    return;
  }
  const int length = header->PacketLength();
  // Checked before the cast to size_t below, where -1 would become a huge length. A length equal
  // to maxPacketLength is accepted.
  if (length < 0 || length > m_Options.maxPacketLength) {
    ReleaseHeader(header);
    Fail(NetworkErrorCode::DeserializePacketHeaderError, 0,
         fmt::format("Invalid packet length {} on channel '{}'; expected 0 to {}.", length, m_ChannelName,
                     m_Options.maxPacketLength));
    return;
  }
  m_PendingHeader = header;
  m_Receive.Clear();
  if (length == 0) {
    OnBody({});
    return;
  }
  m_Receive.SetLength(static_cast<std::size_t>(length));
  asio::async_read(m_Socket, asio::buffer(m_Receive.Data(), m_Receive.Length()),
                   [self = shared_from_this()](const asio::error_code& ec, std::size_t) { self->OnBody(ec); });
}

void TcpSession::OnBody(const asio::error_code& error) {
  if (closed) return;
  if (error) {
    OnReadError(error, true);
    return;
  }
  std::any customErrorData;
  Packet* packet = nullptr;
  {
    std::lock_guard lock(m_HelperMutex);
    if (m_Helper == nullptr) return;
    // Cleared before the call, so that Fail does not release the header a second time if the
    // helper throws.
    IPacketHeader* header = std::exchange(m_PendingHeader, nullptr);  // the helper takes it back
    m_Receive.SetPosition(0);
    try {
      packet = m_Helper->DeserializePacket(header, m_Receive, customErrorData);
    } catch (const std::exception& e) {
      Fail(NetworkErrorCode::DeserializePacketError, 0,
           fmt::format("Failed to read a packet on channel '{}': {}", m_ChannelName, e.what()));
      return;
    }
  }
  // Counts frames rather than packets: a null result from the helper still counts, and reading
  // goes on.
  ++receivedPacketCount;
  if (customErrorData.has_value()) {
    Notify({NetworkNotification::Kind::CustomError, NetworkErrorCode::Unknown, 0, {}, std::move(customErrorData)});
  }
  if (packet != nullptr) {
    std::lock_guard lock(m_QueueMutex);
    m_Packets.push_back(packet);
  }
  ReadHeader();
}

void TcpSession::OnReadError(const asio::error_code& error, bool midFrame) {
  if (error == asio::error::operation_aborted) return;
  if (error == asio::error::eof && midFrame) {
    // A truncated frame is lost data, not an orderly close.
    Fail(NetworkErrorCode::ReceiveError, 0,
         fmt::format("Failed to receive on channel '{}': the peer closed the connection in the middle of a frame.",
                     m_ChannelName));
    return;
  }
  if (error == asio::error::eof) {
    // The peer closed in order: a plain close, not an error.
    asio::error_code ignored;
    m_Socket.close(ignored);
    if (std::exchange(m_Connected, false)) Notify({NetworkNotification::Kind::Closed, {}, 0, {}, {}});
    return;
  }
  Fail(NetworkErrorCode::ReceiveError, error.value(),
       fmt::format("Failed to receive on channel '{}': {}.", m_ChannelName, error.message()));
}

void TcpSession::Fail(NetworkErrorCode code, int socketErrorCode, const std::string& message) {
  Notify({NetworkNotification::Kind::Error, code, socketErrorCode, message, {}});
  asio::error_code ignored;
  m_Socket.close(ignored);
  ReleasePendingHeader();
  // The flag is cleared as it is read, so Closed is not queued twice when a read and a write both
  // fail. It follows the Error, so the receiver sees the reason first.
  if (std::exchange(m_Connected, false)) Notify({NetworkNotification::Kind::Closed, {}, 0, {}, {}});
}

void TcpSession::CloseSocket() {
  asio::error_code ignored;
  m_Socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
  m_Socket.close(ignored);
  m_Connected = false;
  m_Writes.clear();
}

void TcpSession::Detach() {
  // Set before taking the lock, so completions that start meanwhile return early, while the lock
  // waits out a helper call in progress.
  closed = true;
  std::lock_guard lock(m_HelperMutex);
  m_Helper = nullptr;
}

void TcpSession::Notify(NetworkNotification notification) {
  std::lock_guard lock(m_QueueMutex);
  m_Notifications.push_back(std::move(notification));
}

void TcpSession::TakeQueued(std::vector<NetworkNotification>& notifications, std::vector<Packet*>& packets) {
  std::lock_guard lock(m_QueueMutex);
  // Swapping gives the caller's old contents to the session, so both vectors must come in empty or
  // their items would be delivered again. The caller now owns the packets.
  notifications.swap(m_Notifications);
  packets.swap(m_Packets);
}

void TcpSession::ReleasePendingHeader() {
  if (m_PendingHeader != nullptr) ReleaseHeader(std::exchange(m_PendingHeader, nullptr));
}

}  // namespace framework::detail
