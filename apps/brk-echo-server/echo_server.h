// The development game server: accepts TCP connections, reads frames in the
// game's frame format and answers them as its script says. Runs its own I/O
// thread, so tests can start one in-process on 127.0.0.1.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "apps/brk-echo-server/server_script.h"

namespace brkecho {

struct ServerOptions {
  std::string Address = "127.0.0.1";
  int Port = 0;                // 0: any free port (see Port())
  std::ostream* Log = nullptr;  // one line per connection, fault and broken stream; more when Verbose
  bool Verbose = false;         // also one line per frame
};

struct ReceivedFrame {
  int Connection = 0;   // 1 for the first connection accepted
  std::int32_t Id = 0;
  std::size_t Size = 0;  // body bytes
  std::string Body;      // the first kKeptBodyBytes of the body
};

class EchoServer {
 public:
  static constexpr std::size_t kKeptBodyBytes = 64 * 1024;

  EchoServer(ServerScript script, ServerOptions options = {});
  ~EchoServer();
  EchoServer(const EchoServer&) = delete;
  EchoServer& operator=(const EchoServer&) = delete;

  // Binds, listens and starts the I/O thread. Throws std::runtime_error
  // naming the address when it can not listen.
  void Start();
  // Closes every connection and stops the I/O thread; idempotent.
  void Stop();
  int Port() const { return m_Port; }
  // Connections accepted, and heartbeat frames received, so far.
  int ConnectionCount() const;
  int HeartbeatCount() const;
  std::vector<ReceivedFrame> Received() const;
  // Waits until `count` frames have arrived or `timeoutMs` passed; true when they did.
  bool WaitForFrames(std::size_t count, int timeoutMs) const;
  // Waits until `count` connections have ended; true when they did.
  bool WaitForClosedConnections(int count, int timeoutMs) const;

  struct Impl;  // the I/O side, in echo_server.cpp

 private:
  std::unique_ptr<Impl> m_Impl;
  std::thread m_Thread;
  int m_Port = 0;
};

}  // namespace brkecho
