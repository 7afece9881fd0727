/*
 * Runs a scripted TCP server for exercising a client: it answers framed messages by rule and can
 * misbehave on purpose. Start opens the listener and a single I/O thread, on which Accept creates
 * a Connection per client. Received bytes go through the FrameReader to Handle, which records the
 * frame and picks a reply, and Apply carries out the rule through a queue of writes. Connection
 * state belongs to the I/O thread and needs no lock, while the frame list and closed count are
 * shared with waiting callers under a mutex. Stop posts the shutdown to that thread and joins it.
 */
#include "apps/brk-echo-server/echo_server.h"

#include <array>
#include <chrono>
#include <deque>
#include <list>
#include <stdexcept>

#include <asio.hpp>

#include "game/network/frame_format.h"
#include "game/network/frame_reader.h"

namespace brkecho {

using Brackenly::Network::FrameHeader;
using Brackenly::Network::FrameReader;
using Brackenly::Network::kFrameHeaderLength;

namespace {

// Takes the length separately from any body, so faults can announce a size that does not match
// what follows.
std::string Header(std::int32_t length, std::int32_t id) {
  FrameHeader header;
  header.PacketLength = length;
  header.Id = Brackenly::Network::WireMessageId(id);
  std::array<std::uint8_t, kFrameHeaderLength> bytes{};
  Brackenly::Network::WriteFrameHeader(header, bytes);
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::string Frame(std::int32_t id, const std::string& body) {
  return Header(static_cast<std::int32_t>(body.size()), id) + body;
}

}  // namespace

// Declared early because Impl stores pointers to connections, while Connection's methods need
// Impl's fields.
struct Connection;

struct EchoServer::Impl {
  // The acceptor is built from io, so io must stay declared before it. Reverse destruction then
  // also removes the connection list and the acceptor before io.
  Impl(ServerScript s, ServerOptions o) : script(std::move(s)), options(std::move(o)), acceptor(io) {}

  void Log(const std::string& line) {
    // Without a stream, logging is off.
    if (!options.Log) return;
    std::lock_guard lock(logMutex);
    *options.Log << line << std::endl;
  }

  ServerScript script;
  ServerOptions options;
  asio::io_context io;
  asio::ip::tcp::acceptor acceptor;
  std::list<std::shared_ptr<Connection>> connections;  // I/O thread; kept alive while idle (stalled)
  int nextConnection = 1;

  std::mutex logMutex;
  mutable std::mutex mutex;  // guards the fields below
  // Signalled after a frame is recorded or a connection closes; both wait methods sleep on it.
  mutable std::condition_variable changed;
  std::vector<ReceivedFrame> received;
  int closedConnections = 0;
  // Atomic, so the counters can be read from other threads without the mutex.
  std::atomic<int> connectionCount{0};
  std::atomic<int> heartbeatCount{0};
};

// One client. Pending handlers hold a shared pointer to it, so it outlives its outstanding reads,
// writes and timers even once it is dropped from the server's list.
struct Connection : std::enable_shared_from_this<Connection> {
  Connection(EchoServer::Impl& server, asio::ip::tcp::socket s, int number)
      : server(server), socket(std::move(s)), number(number), reader(server.script.MaxPacketLength) {}

  // Separate from the constructor because shared_from_this works only once a shared_ptr owns the
  // object. no_delay lets small writes go out without waiting to be merged.
  void Begin() {
    asio::error_code ignored;
    socket.set_option(asio::ip::tcp::no_delay(true), ignored);
    Read();
  }

  // Starts the next read, with at most one outstanding. A stalled connection starts none, so the
  // client's data backs up in the socket buffers.
  void Read() {
    if (stalled || closed) return;
    socket.async_read_some(asio::buffer(buffer), [self = shared_from_this()](const asio::error_code& ec, std::size_t n) {
      self->OnRead(ec, n);
    });
  }

  void OnRead(const asio::error_code& error, std::size_t count) {
    // End cancels the pending read, whose handler still runs and must find nothing left to do.
    if (closed) return;
    if (error) {
      // A client hanging up and our own close are normal ends, so they are not logged as failures.
      if (error != asio::error::eof && error != asio::error::operation_aborted) {
        server.Log("connection " + std::to_string(number) + ": receive failed: " + error.message());
      }
      End();
      return;
    }
    reader.Feed(std::string_view(buffer.data(), count));
    // One read may hold part of a frame or several. The flags are tested each time round because
    // handling a frame can stall or close the connection, and later frames must then stay
    // unhandled.
    while (!stalled && !closed) {
      auto frame = reader.Next();
      if (!frame) break;
      Handle(*frame);
    }
    // Tested after the loop, so whole frames that came before the damage have been handled.
    if (reader.Failed()) {
      server.Log("connection " + std::to_string(number) + ": broken stream, closing: " + reader.Error());
      End();
      return;
    }
    Read();
  }

  // The order decides the reply: heartbeat first, then a rule, then the plain echo. A rule for the
  // heartbeat id is therefore never reached.
  void Handle(const FrameReader::Frame& frame) {
    const std::int32_t id = frame.Header.Id;
    {
      std::lock_guard lock(server.mutex);
      // Recorded before any reply, heartbeats included. The size is that of the full body, while
      // only its first kKeptBodyBytes are stored.
      server.received.push_back({number, id, frame.Body.size(), frame.Body.substr(0, EchoServer::kKeptBodyBytes)});
    }
    server.changed.notify_all();
    if (server.options.Verbose) {
      server.Log("connection " + std::to_string(number) + ": frame id " + std::to_string(id) + ", " +
                 std::to_string(frame.Body.size()) + " bytes");
    }
    const ServerScript& script = server.script;
    if (script.HeartbeatId && id == *script.HeartbeatId) {
      ++server.heartbeatCount;
      // The heartbeat is counted even when the reply is withheld.
      if (!ignoreHeartbeats) Send(Frame(script.HeartbeatReplyId.value_or(id), frame.Body));
      return;
    }
    if (const ReplyRule* rule = script.Find(id)) {
      if (rule->DelayMs > 0) {
        // Destroying a timer cancels its wait, so the handler holds the timer as well as the
        // connection. Delays run independently: a reply delayed by 100 ms is overtaken by an
        // immediate reply to a later message.
        auto timer = std::make_shared<asio::steady_timer>(socket.get_executor(), std::chrono::milliseconds(rule->DelayMs));
        // The body is copied because the frame is gone when the timer fires. The rule pointer
        // stays good because the script lives as long as the server.
        timer->async_wait([self = shared_from_this(), timer, rule, body = frame.Body](const asio::error_code& ec) {
          if (!ec && !self->closed) self->Apply(*rule, body);
        });
      } else {
        Apply(*rule, frame.Body);
      }
      return;
    }
    if (script.EchoUnmatched) Send(Frame(id, frame.Body));
  }

  void Apply(const ReplyRule& rule, const std::string& received) {
    if (rule.FaultKind != Fault::None) {
      server.Log("connection " + std::to_string(number) + ": fault '" + FaultName(rule.FaultKind) +
                 "' on message " + std::to_string(rule.On));
    }
    // Without an explicit reply id, the answer carries the id of the message that triggered it.
    const std::int32_t replyId = rule.ReplyId.value_or(rule.On);
    const std::string& body = rule.Echo ? received : rule.Body;
    switch (rule.FaultKind) {
      case Fault::None: {
        // Repeats are joined into one write, so the client can receive several frames at once.
        // Three repeats of a 20-byte frame make a single 60-byte buffer.
        std::string bytes;
        const std::string one = Frame(replyId, body);
        bytes.reserve(one.size() * static_cast<std::size_t>(rule.Repeat));
        for (int i = 0; i < rule.Repeat; ++i) bytes += one;
        Send(std::move(bytes));
        break;
      }
      case Fault::Close:
        // No reply is sent. The close happens at once if nothing is queued, otherwise when the
        // last write completes.
        closeAfterWrites = true;
        FinishIfIdle();
        break;
      case Fault::CloseMidFrame: {
        // The header promises at least 64 bytes and half of them follow. A 10-byte body gives a
        // length of 64 and 32 filler bytes, a 200-byte body a length of 200 and 100 filler bytes.
        const std::int32_t length = std::max<std::int32_t>(64, static_cast<std::int32_t>(body.size()));
        std::string partial = Header(length, replyId);
        partial.append(static_cast<std::size_t>(length / 2), 'x');
        Send(std::move(partial));
        // Must follow Send, which drops everything once this flag is set.
        closeAfterWrites = true;
        FinishIfIdle();
        break;
      }
      case Fault::GarbageHeader:
        // Announces a negative length and leaves the connection open, so the client has to react.
        Send(Header(-1, replyId) + "garbage");
        break;
      case Fault::OversizedHeader:
        // Announces 2147483647 bytes, the largest 32-bit length, and sends no body.
        Send(Header(0x7FFFFFFF, replyId));
        break;
      case Fault::ZeroId:
        // Frames a receiver drops, then the reply: the stream must go on.
        Send(Frame(0, body) + Frame(-5, body) + Frame(replyId, body));
        break;
      case Fault::Stall:
        // From here Read and Send do nothing, but the socket stays open, so the client sees
        // silence and not a disconnect. Writes already queued still go out.
        stalled = true;
        break;
      case Fault::IgnoreHeartbeats:
        // Affects heartbeats only; rules and echoes go on as before.
        ignoreHeartbeats = true;
        break;
      case Fault::Split: {
        const std::string bytes = Frame(replyId, body);
        // One timer per byte, each due a millisecond after the one before, which keeps the bytes
        // in order. A 30-byte frame takes about 30 ms to go out.
        for (std::size_t i = 0; i < bytes.size(); ++i) {
          auto timer = std::make_shared<asio::steady_timer>(socket.get_executor(),
                                                            std::chrono::milliseconds(static_cast<int>(i) + 1));
          timer->async_wait([self = shared_from_this(), timer, byte = bytes.substr(i, 1)](const asio::error_code& ec) {
            if (!ec && !self->closed) self->Send(byte);
          });
        }
        break;
      }
    }
  }

  // Queues bytes in call order. Anything sent after a stall, a close or a pending close is dropped
  // without a message.
  void Send(std::string bytes) {
    if (stalled || closed || closeAfterWrites) return;
    writes.push_back(std::move(bytes));
    Write();
  }

  void Write() {
    // Overlapping async_write calls could mix their bytes, so one runs at a time and its handler
    // starts the next.
    if (writing || writes.empty() || closed) return;
    writing = true;
    // The buffer refers to the queue's front string, which stays there until the write completes.
    // Send may append meanwhile, since a deque's push_back does not move existing elements.
    asio::async_write(socket, asio::buffer(writes.front()), [self = shared_from_this()](const asio::error_code& ec, std::size_t) {
      self->writing = false;
      if (self->closed) return;
      if (ec) {
        self->End();
        return;
      }
      self->writes.pop_front();
      // Starts the next write first, so FinishIfIdle closes only once the queue has drained.
      self->Write();
      self->FinishIfIdle();
    });
  }

  void FinishIfIdle() {
    if (closeAfterWrites && !writing && writes.empty()) End();
  }

  void End() {
    // Can be reached from a read, a write, a fault or Stop; the guard makes each connection count
    // as closed once.
    if (closed) return;
    closed = true;
    asio::error_code ignored;
    // Errors are ignored because the client may already be gone. The connection stays in the
    // server's list, which Stop walks while calling End.
    socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    socket.close(ignored);
    writes.clear();
    server.Log("connection " + std::to_string(number) + ": closed");
    {
      std::lock_guard lock(server.mutex);
      ++server.closedConnections;
    }
    server.changed.notify_all();
  }

  EchoServer::Impl& server;
  asio::ip::tcp::socket socket;
  const int number;
  FrameReader reader;
  // One buffer is enough because reads never overlap.
  std::array<char, 64 * 1024> buffer{};
  std::deque<std::string> writes;
  bool writing = false;
  bool stalled = false;
  bool ignoreHeartbeats = false;
  bool closeAfterWrites = false;
  bool closed = false;
};

namespace {

// Waits for one client and rearms itself from the handler, so the accept loop does not nest on the
// stack.
void Accept(EchoServer::Impl& server) {
  server.acceptor.async_accept([&server](const asio::error_code& error, asio::ip::tcp::socket socket) {
    if (error) {
      if (error != asio::error::operation_aborted) server.Log("accept failed: " + error.message());
      // A failed accept ends the loop only if the acceptor was closed; otherwise the server goes
      // on listening.
      if (!server.acceptor.is_open()) return;
    } else {
      const int number = server.nextConnection++;
      ++server.connectionCount;
      asio::error_code ignored;
      // The client may have left already; the error form then gives a blank address where the
      // other overload would throw.
      const auto peer = socket.remote_endpoint(ignored);
      server.Log("connection " + std::to_string(number) + ": from " + peer.address().to_string() + ":" +
                 std::to_string(peer.port()));
      auto connection = std::make_shared<Connection>(server, std::move(socket), number);
      // Closed connections are cleared out here, when the next client arrives.
      server.connections.remove_if([](const std::shared_ptr<Connection>& c) { return c->closed; });
      server.connections.push_back(connection);
      connection->Begin();
    }
    Accept(server);
  });
}

}  // namespace

// Only stores the settings; no socket is opened until Start.
EchoServer::EchoServer(ServerScript script, ServerOptions options)
    : m_Impl(std::make_unique<Impl>(std::move(script), std::move(options))) {}

// Joins the thread first, since destroying a joinable std::thread ends the program.
EchoServer::~EchoServer() { Stop(); }

void EchoServer::Start() {
  asio::error_code error;
  const asio::ip::address address = asio::ip::make_address(m_Impl->options.Address, error);
  if (error) throw std::runtime_error("'" + m_Impl->options.Address + "' is not a numeric IP address");
  // Checked before the cast to unsigned short, which would turn 65536 into 0.
  if (m_Impl->options.Port < 0 || m_Impl->options.Port > 65535) {
    throw std::runtime_error("port " + std::to_string(m_Impl->options.Port) + " is outside 0 to 65535");
  }
  const asio::ip::tcp::endpoint endpoint(address, static_cast<unsigned short>(m_Impl->options.Port));
  auto& acceptor = m_Impl->acceptor;
  acceptor.open(endpoint.protocol(), error);
  // Each step runs only if those before it worked, so `error` keeps the first failure.
  // reuse_address has to be set before the bind to have an effect.
  if (!error) acceptor.set_option(asio::socket_base::reuse_address(true), error);
  if (!error) acceptor.bind(endpoint, error);
  if (!error) acceptor.listen(asio::socket_base::max_listen_connections, error);
  if (error) {
    throw std::runtime_error("cannot listen on " + m_Impl->options.Address + ":" +
                             std::to_string(m_Impl->options.Port) + ": " + error.message());
  }
  // Read back from the socket because port 0 lets the system choose a free one.
  m_Port = acceptor.local_endpoint().port();
  // The first accept must be pending before the thread starts, since run() returns as soon as it
  // has no work.
  Accept(*m_Impl);
  m_Thread = std::thread([this] { m_Impl->io.run(); });
}

void EchoServer::Stop() {
  // Makes a second Stop, or one without a Start, do nothing.
  if (m_Thread.joinable()) {
    // Runs on the I/O thread so that no handler is using a connection while it is closed.
    // io.stop() then leaves waiting timers, such as delayed replies, unserved.
    asio::post(m_Impl->io, [impl = m_Impl.get()] {
      asio::error_code ignored;
      impl->acceptor.close(ignored);
      for (auto& connection : impl->connections) connection->End();
      impl->connections.clear();
      impl->io.stop();
    });
    m_Thread.join();
  }
}

int EchoServer::ConnectionCount() const { return m_Impl->connectionCount.load(); }

int EchoServer::HeartbeatCount() const { return m_Impl->heartbeatCount.load(); }

// Returns a copy made under the lock, so the caller can read it while more frames arrive.
std::vector<ReceivedFrame> EchoServer::Received() const {
  std::lock_guard lock(m_Impl->mutex);
  return m_Impl->received;
}

// Counts all frames since the start, heartbeats included. Returns at once if enough are already
// there, and false if the time runs out first.
bool EchoServer::WaitForFrames(std::size_t count, int timeoutMs) const {
  std::unique_lock lock(m_Impl->mutex);
  return m_Impl->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                  [&] { return m_Impl->received.size() >= count; });
}

// Works like WaitForFrames on the running total of closed connections, whichever side closed them.
bool EchoServer::WaitForClosedConnections(int count, int timeoutMs) const {
  std::unique_lock lock(m_Impl->mutex);
  return m_Impl->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                  [&] { return m_Impl->closedConnections >= count; });
}

}  // namespace brkecho
