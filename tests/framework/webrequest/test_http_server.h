// A cpp-httplib server on 127.0.0.1 for the web-request and download tests:
// it records every request and serves the routes a test installs.
#pragma once

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace framework::test {

// Runs a real HTTP server on its own thread and keeps a record of what arrived. Routes are
// installed first, then Start() binds and serves, and Url() gives addresses on the bound port.
// Handlers run on server threads while tests read the record, so a mutex guards the list and
// readers get copies. Release() and Stop() both end the wait in /hold.
struct SeenRequest {
  std::string method;
  std::string path;
  std::string body;
  std::multimap<std::string, std::string> headers;  // names as sent

  // The value of a header (case-insensitive name), or "<none>".
  std::string Header(const std::string& name) const {
    for (const auto& [key, value] : headers) {
      // Sizes are compared first because this form of std::equal reads as many characters from
      // name as key has.
      if (key.size() == name.size() &&
          std::equal(key.begin(), key.end(), name.begin(), [](char a, char b) { return std::tolower(a) == std::tolower(b); }))
        return value;
    }
    return "<none>";
  }
};

class TestHttpServer {
 public:
  TestHttpServer() {
    // Runs before route matching, so requests for unknown paths are recorded too. Returning
    // Unhandled lets the normal routing go on.
    m_Server.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response&) {
      std::lock_guard lock(m_Mutex);
      SeenRequest seen{request.method, request.path, request.body, {}};
      for (const auto& [key, value] : request.headers) seen.headers.emplace(key, value);
      m_Seen.push_back(std::move(seen));
      return httplib::Server::HandlerResponse::Unhandled;
    });
    // Blocks until Release(): keeps an agent busy.
    m_Server.Get("/hold", [this](const httplib::Request&, httplib::Response& response) {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      // The deadline keeps a forgotten Release() from blocking for more than ten seconds. The flag
      // is never reset, so later /hold requests answer at once.
      while (!m_Released && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      response.set_content("held", "text/plain");
    });
  }
  ~TestHttpServer() { Stop(); }
  TestHttpServer(const TestHttpServer&) = delete;
  TestHttpServer& operator=(const TestHttpServer&) = delete;

  httplib::Server& Routes() { return m_Server; }

  // Binds a free port and serves on a thread.
  void Start() {
    // Binding happens before the thread starts, so the port is known to Url() when Start()
    // returns.
    m_Port = m_Server.bind_to_any_port("127.0.0.1");
    m_Thread = std::thread([this] { m_Server.listen_after_bind(); });
    while (!m_Server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  void Stop() {
    // Set before the join: a handler still waiting in /hold would otherwise delay the server's
    // shutdown. A second Stop(), such as the destructor's, finds no joinable thread.
    m_Released = true;
    m_Server.stop();
    if (m_Thread.joinable()) m_Thread.join();
  }
  void Release() { m_Released = true; }

  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_Port) + path; }

  std::vector<SeenRequest> Seen() {
    std::lock_guard lock(m_Mutex);
    return m_Seen;
  }
  std::size_t SeenCount() {
    std::lock_guard lock(m_Mutex);
    return m_Seen.size();
  }

 private:
  httplib::Server m_Server;
  std::thread m_Thread;
  int m_Port = 0;
  std::atomic<bool> m_Released{false};
  std::mutex m_Mutex;
  std::vector<SeenRequest> m_Seen;
};

}  // namespace framework::test
