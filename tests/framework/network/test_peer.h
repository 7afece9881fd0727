// A plain-socket TCP peer on 127.0.0.1 for the channel tests: listens,
// accepts one client, sends raw bytes and reads exact byte counts.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <string>
#include <string_view>

namespace framework::test {

class TestPeer {
 public:
  TestPeer() {
    m_Listener = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_Listener < 0) throw std::runtime_error("socket failed");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (::bind(m_Listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) throw std::runtime_error("bind");
    if (::listen(m_Listener, 4) != 0) throw std::runtime_error("listen failed");
    socklen_t length = sizeof address;
    ::getsockname(m_Listener, reinterpret_cast<sockaddr*>(&address), &length);
    m_Port = ntohs(address.sin_port);
  }
  ~TestPeer() {
    CloseClient();
    if (m_Listener >= 0) ::close(m_Listener);
  }
  TestPeer(const TestPeer&) = delete;
  TestPeer& operator=(const TestPeer&) = delete;

  int Port() const { return m_Port; }

  // A port nobody listens on: bound once, then closed.
  static int UnusedPort() {
    TestPeer peer;
    const int port = peer.Port();
    ::close(peer.m_Listener);
    peer.m_Listener = -1;
    return port;
  }

  // Waits for the channel to connect; false on timeout.
  bool Accept(int timeoutMs = 5000) {
    if (!WaitReadable(m_Listener, timeoutMs)) return false;
    m_Client = ::accept(m_Listener, nullptr, nullptr);
    if (m_Client < 0) return false;
    int one = 1;
    ::setsockopt(m_Client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return true;
  }

  void Send(std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::send(m_Client, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (n <= 0) throw std::runtime_error("send failed");
      done += static_cast<std::size_t>(n);
    }
  }

  // Reads exactly `count` bytes; throws on timeout or close.
  std::string Read(std::size_t count, int timeoutMs = 5000) {
    std::string out;
    while (out.size() < count) {
      if (!WaitReadable(m_Client, timeoutMs)) throw std::runtime_error("read timed out");
      char buffer[4096];
      const ssize_t n = ::recv(m_Client, buffer, std::min(sizeof buffer, count - out.size()), 0);
      if (n <= 0) throw std::runtime_error("peer closed while reading");
      out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
  }

  // True when the client closed its end (a read returns 0) within the time.
  bool WaitForClientClose(int timeoutMs = 5000) {
    char buffer[256];
    while (WaitReadable(m_Client, timeoutMs)) {
      const ssize_t n = ::recv(m_Client, buffer, sizeof buffer, 0);
      if (n <= 0) return true;
    }
    return false;
  }

  void CloseClient() {
    if (m_Client >= 0) ::close(m_Client);
    m_Client = -1;
  }

 private:
  static bool WaitReadable(int fd, int timeoutMs) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, timeoutMs) > 0;
  }

  int m_Listener = -1;
  int m_Client = -1;
  int m_Port = 0;
};

}  // namespace framework::test
