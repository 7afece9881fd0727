// One TCP connection of a channel, living on the network I/O thread. A
// channel makes a new session for every Connect, so completions of an older
// connection can never reach a newer one.
//
// Threads: socket, receive buffer, write queue and pending header belong to
// the I/O thread. The main thread only sets `closed`, detaches the helper
// (under helperMutex) and drains the notification and packet queues (under
// queueMutex).
#pragma once

#include <any>
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <asio.hpp>

#include "framework/network/memory_stream.h"
#include "framework/network/network_channel_helper.h"
#include "framework/network/network_types.h"

namespace framework::detail {

// What the I/O thread tells the channel; turned into events on the main thread.
struct NetworkNotification {
  enum class Kind { Connected, Closed, Error, CustomError };
  Kind kind = Kind::Error;
  NetworkErrorCode errorCode = NetworkErrorCode::Unknown;
  int socketErrorCode = 0;
  std::string message;
  std::any customErrorData;
};

struct TcpSessionOptions {
  int packetHeaderLength = 0;
  int maxPacketLength = 0;
  int receiveBufferSize = 0;  // 0: the system's default
  int sendBufferSize = 0;
};

class TcpSession : public std::enable_shared_from_this<TcpSession> {
 public:
  TcpSession(asio::io_context& io, std::string channelName, INetworkChannelHelper* helper, TcpSessionOptions options);
  ~TcpSession();  // releases a pending header and undelivered packets

  // I/O thread: opens the socket and connects.
  void Start(const asio::ip::tcp::endpoint& endpoint);
  // I/O thread: queues bytes holding `packetCount` frames.
  void Write(std::string bytes, int packetCount);
  // I/O thread: closes the socket; no notification.
  void CloseSocket();

  // Main thread: stops every further helper call, waiting for one in progress.
  void Detach();

  // Main thread: takes the notifications and packets queued so far.
  void TakeQueued(std::vector<NetworkNotification>& notifications, std::vector<Packet*>& packets);

  std::atomic<bool> closed{false};  // set by the main thread: ignore every later completion
  std::atomic<int> sentPacketCount{0};
  std::atomic<int> receivedPacketCount{0};

 private:
  void ReadHeader();
  void OnHeader(const asio::error_code& error, std::size_t received);
  void OnBody(const asio::error_code& error);
  void DoWrite();
  // `midFrame`: part of a frame had arrived when the read ended.
  void OnReadError(const asio::error_code& error, bool midFrame);
  // Reports an error, then closes with a Closed notification when connected.
  void Fail(NetworkErrorCode code, int socketErrorCode, const std::string& message);
  void Notify(NetworkNotification notification);
  void ReleasePendingHeader();

  asio::ip::tcp::socket m_Socket;
  const std::string m_ChannelName;
  const TcpSessionOptions m_Options;
  bool m_Connected = false;  // I/O thread
  bool m_Writing = false;
  std::deque<std::pair<std::string, int>> m_Writes;
  MemoryStream m_Receive;
  IPacketHeader* m_PendingHeader = nullptr;  // decoded, body not yet read

  std::mutex m_HelperMutex;
  INetworkChannelHelper* m_Helper;  // null once detached; guarded by m_HelperMutex

  std::mutex m_QueueMutex;
  std::vector<NetworkNotification> m_Notifications;
  std::vector<Packet*> m_Packets;
};

}  // namespace framework::detail
