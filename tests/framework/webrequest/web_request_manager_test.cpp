// The web-request manager against a real HTTP server on 127.0.0.1.
#include "framework/webrequest/web_request_manager.h"

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "framework/core/exception.h"
#include "framework/event/event_pool.h"
#include "framework/webrequest/web_request_events.h"
#include "tests/framework/webrequest/test_http_server.h"

namespace framework {
namespace {

using test::TestHttpServer;

// Drives a web-request manager against a live local server and checks what the server saw and what
// the events reported. The fixture turns success and failure events into Outcome records, and
// WaitFor pumps manager and event pool until the record for a serial id appears. Nothing advances
// unless a test pumps. The fixture's manager has a single agent, so one request to /hold is enough
// to keep every later one waiting.
struct Outcome {
  int serialId = 0;
  bool success = false;
  long status = 0;
  std::string text;  // body on success, message on failure
  std::any userData;
};

// The constructor installs the routes before starting the server, then connects the manager to the
// event pool and subscribes, so no event of a test's requests is missed.
class WebRequestManagerTest : public ::testing::Test {
 protected:
  WebRequestManagerTest() {
    m_Server.Routes().Get("/echo", [](const httplib::Request&, httplib::Response& r) {
      r.set_content("got GET", "text/plain");
    });
    for (const char* method : {"POST", "PUT"}) {
      // The lambda copies the method pointer, because the loop variable is gone by the time a
      // request calls the handler.
      auto handler = [method](const httplib::Request& q, httplib::Response& r) {
        r.set_content(std::string("got ") + method + " " + q.body, "text/plain");
      };
      if (std::string(method) == "POST") m_Server.Routes().Post("/echo", handler);
      else m_Server.Routes().Put("/echo", handler);
    }
    m_Server.Routes().Get("/missing", [](const httplib::Request&, httplib::Response& r) {
      r.status = 404;
      r.set_content("no such page", "text/plain");
    });
    m_Server.Routes().Get(R"(/order/(\w+))", [](const httplib::Request&, httplib::Response& r) {
      r.set_content("ok", "text/plain");
    });
    m_Server.Start();
    m_Manager.SetEventPool(&m_Events);
    // One helper makes one agent, which the removal and priority tests depend on.
    m_Manager.AddWebRequestAgentHelper(std::make_unique<WebRequestAgentHelper>());
    m_Subscriptions.emplace_back(m_Events, WebRequestStartEventArgs::EventId, [this](const void*, const GameEventArgs& e) {
      m_Started.push_back(static_cast<const WebRequestStartEventArgs&>(e).SerialId);
    });
    m_Subscriptions.emplace_back(m_Events, WebRequestSuccessEventArgs::EventId, [this](const void*, const GameEventArgs& e) {
      const auto& s = static_cast<const WebRequestSuccessEventArgs&>(e);
      m_Outcomes.push_back({s.SerialId, true, s.StatusCode, s.WebResponseBytes, s.UserData});
    });
    m_Subscriptions.emplace_back(m_Events, WebRequestFailureEventArgs::EventId, [this](const void*, const GameEventArgs& e) {
      const auto& f = static_cast<const WebRequestFailureEventArgs&>(e);
      m_Outcomes.push_back({f.SerialId, false, f.StatusCode, f.ErrorMessage, f.UserData});
    });
  }

  void Pump() {
    // The manager runs first, so events it raises can be handled by the pool in the same pump.
    // Both elapsed times are zero; real time passes only through the sleep in PumpUntil.
    m_Manager.Update(0.0F, 0.0F);
    m_Events.Update(0.0F, 0.0F);
  }
  // Tests the condition before pumping, so one that already holds returns true at once. Gives up
  // with false after about five seconds.
  bool PumpUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  Outcome WaitFor(int serialId) {
    const Outcome* found = nullptr;
    // EXPECT is used since ASSERT can't appear in a function that returns a value. On a time-out
    // the test is marked failed and goes on with a default Outcome, whose success is false.
    EXPECT_TRUE(PumpUntil([&] {
      for (const auto& o : m_Outcomes) {
        if (o.serialId == serialId) found = &o;
      }
      return found != nullptr;
    })) << "request " << serialId;
    // The pointer into m_Outcomes is still valid, as nothing is pumped between finding the record
    // and copying it here.
    return found ? *found : Outcome{};
  }

  TestHttpServer m_Server;  // declared first: outlives the manager's connections
  EventPool m_Events;
  WebRequestManager m_Manager;
  // Declared after m_Events so that the subscriptions are destroyed while the pool still exists.
  std::vector<EventSubscription> m_Subscriptions;
  std::vector<int> m_Started;
  std::vector<Outcome> m_Outcomes;
};

TEST_F(WebRequestManagerTest, MethodsBodiesAndHeadersReachTheServerAndTheReplyComesBack) {
  struct Case {
    std::optional<std::string> postData;
    std::optional<HttpMethod> method;
    std::string contentType;
    std::string expectedMethod;
    std::string expectedReply;
    std::string expectedContentType;
  };
  // The explicit length keeps the leading NUL; without it the string would end before its first
  // byte.
  const std::string binary("\x00\x01\xFFz", 4);
  // The first two rows leave the method unset: without a body the request goes out as GET, with
  // one as POST. The last two name PUT explicitly, once with binary data and once with an empty
  // body.
  const std::vector<Case> cases = {
      {std::nullopt, std::nullopt, "", "GET", "got GET", "<none>"},
      {std::string("{\"a\":1}"), std::nullopt, "application/json;charset=utf-8", "POST", "got POST {\"a\":1}",
       "application/json;charset=utf-8"},
      {binary, HttpMethod::Put, "", "PUT", "got PUT " + binary, "<none>"},
      {std::string(), HttpMethod::Put, "", "PUT", "got PUT ", "<none>"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    WebRequestParams params;
    params.WebRequestUri = m_Server.Url("/echo");
    params.PostData = c.postData;
    params.Method = c.method;
    params.ContentType = c.contentType;
    params.Headers = {{"X-Case", std::to_string(i)}};
    params.UserData = static_cast<int>(i);
    const int id = m_Manager.AddWebRequest(params);
    const Outcome outcome = WaitFor(id);
    EXPECT_TRUE(outcome.success) << i << ": " << outcome.text;
    EXPECT_EQ(outcome.status, 200) << i;
    EXPECT_EQ(outcome.text, c.expectedReply) << i;
    EXPECT_EQ(std::any_cast<int>(outcome.userData), static_cast<int>(i));
    // Each request is finished before the next is added, so the last one recorded belongs to this
    // case.
    const auto seen = m_Server.Seen().back();
    EXPECT_EQ(seen.method, c.expectedMethod) << i;
    EXPECT_EQ(seen.Header("X-Case"), std::to_string(i));
    EXPECT_EQ(seen.Header("Content-Type"), c.expectedContentType) << i;
  }
  // One start event per request, none missing and none doubled.
  EXPECT_EQ(m_Started.size(), cases.size());
}

TEST_F(WebRequestManagerTest, AContentTypeHeaderReplacesTheContentType) {
  WebRequestParams params;
  params.WebRequestUri = m_Server.Url("/echo");
  params.PostData = "{}";
  params.ContentType = "application/json;charset=utf-8";
  params.Headers = {{"authorization", "t0k3n"}, {"Content-Type", "application/octet-stream"}};
  WaitFor(m_Manager.AddWebRequest(params));
  const auto seen = m_Server.Seen().back();
  EXPECT_EQ(seen.Header("Content-Type"), "application/octet-stream");
  // Replacing must not leave both values in the request, and Header() alone would not show a
  // duplicate.
  EXPECT_EQ(seen.headers.count("Content-Type"), 1U);
  EXPECT_EQ(seen.Header("authorization"), "t0k3n");
}

TEST_F(WebRequestManagerTest, FailuresCarryStatusAndMessage) {
  const int missing = m_Manager.AddWebRequest(m_Server.Url("/missing"));
  Outcome outcome = WaitFor(missing);
  EXPECT_FALSE(outcome.success);
  // The server did answer, so its status is kept although the request counts as failed.
  EXPECT_EQ(outcome.status, 404);
  EXPECT_EQ(outcome.text, "Failed to GET '" + m_Server.Url("/missing") + "': HTTP status 404.");

  // Starting and stopping a second server yields a port on which nothing listens any more, so the
  // connection is refused.
  TestHttpServer closed;
  closed.Start();
  const std::string refusedUrl = closed.Url("/gone");
  closed.Stop();
  outcome = WaitFor(m_Manager.AddWebRequest(refusedUrl));
  EXPECT_FALSE(outcome.success);
  // No HTTP reply arrived, so the status stays 0.
  EXPECT_EQ(outcome.status, 0);
  // Only the start of the message is compared, as the rest depends on the transport's own wording.
  EXPECT_NE(outcome.text.find("Failed to GET '" + refusedUrl + "'"), std::string::npos) << outcome.text;

  // Only web addresses are fetched.
  outcome = WaitFor(m_Manager.AddWebRequest("file:///etc/hostname"));
  EXPECT_FALSE(outcome.success);
}

TEST_F(WebRequestManagerTest, ASlowReplyTimesOut) {
  // /hold would block for up to ten seconds, so an end within four shows that the 0.2 second limit
  // cut the transfer off, not the server.
  m_Manager.SetTimeout(0.2F);
  const auto start = std::chrono::steady_clock::now();
  const Outcome outcome = WaitFor(m_Manager.AddWebRequest(m_Server.Url("/hold")));
  EXPECT_FALSE(outcome.success);
  EXPECT_NE(outcome.text.find("timed out"), std::string::npos) << outcome.text;
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
  EXPECT_THROW(m_Manager.SetTimeout(-1.0F), FrameworkException);
}

TEST_F(WebRequestManagerTest, RemovedRequestsReportNothing) {
  const int running = m_Manager.AddWebRequest(m_Server.Url("/hold"));
  const int waiting = m_Manager.AddWebRequest(m_Server.Url("/echo"));
  // Waits until /hold has reached the server, so the only agent is busy and the second request
  // must still be queued.
  ASSERT_TRUE(PumpUntil([&] { return m_Server.SeenCount() == 1; }));
  ASSERT_EQ(m_Manager.GetAllWebRequestInfos().size(), 2U);
  EXPECT_EQ(m_Manager.GetWebRequestInfo(running)->Status, WebRequestStatus::Doing);
  EXPECT_EQ(m_Manager.GetWebRequestInfo(waiting)->Status, WebRequestStatus::Todo);
  EXPECT_TRUE(m_Manager.RemoveWebRequest(waiting));
  EXPECT_TRUE(m_Manager.RemoveWebRequest(running));
  EXPECT_FALSE(m_Manager.RemoveWebRequest(running));
  // Removing the running request frees its agent at once, without waiting for the held reply.
  EXPECT_EQ(m_Manager.FreeAgentCount(), 1);
  m_Server.Release();
  const int after = m_Manager.AddWebRequest(m_Server.Url("/echo"));
  WaitFor(after);
  // Extra pumps give a late event from the removed requests time to show up before the count is
  // checked.
  for (int i = 0; i < 20; ++i) Pump();
  ASSERT_EQ(m_Outcomes.size(), 1U);
  EXPECT_EQ(m_Outcomes[0].serialId, after);
}

TEST_F(WebRequestManagerTest, BusyAgentsServeWaitingRequestsByPriorityThenOrder) {
  // Occupies the only agent so that all five requests are queued before one is chosen. Otherwise
  // "a" could start merely because it was added first.
  m_Manager.AddWebRequest(m_Server.Url("/hold"));
  ASSERT_TRUE(PumpUntil([&] { return m_Server.SeenCount() == 1; }));
  const std::vector<std::pair<std::string, int>> added = {{"a", 0}, {"b", 5}, {"c", 5}, {"d", -1}, {"e", 9}};
  for (const auto& [name, priority] : added) {
    m_Manager.AddWebRequest(m_Server.Url("/order/" + name), std::nullopt, {}, priority, "order");
  }
  EXPECT_EQ(m_Manager.WaitingTaskCount(), 5);
  // The lookup by "order" leaves out the /hold request, which was added without it.
  EXPECT_EQ(m_Manager.GetWebRequestInfos("order").size(), 5U);
  m_Server.Release();
  ASSERT_TRUE(PumpUntil([&] { return m_Outcomes.size() == 6; }));
  std::vector<std::string> order;
  for (const auto& seen : m_Server.Seen()) order.push_back(seen.path);
  // With one agent the server sees requests in the order they were started: e (9), then b and c
  // (both 5, in the order added), a (0) and d (-1).
  EXPECT_EQ(order, (std::vector<std::string>{"/hold", "/order/e", "/order/b", "/order/c", "/order/a", "/order/d"}));
}

TEST_F(WebRequestManagerTest, HeadersAndBodiesNeverReachTheLog) {
  std::vector<std::string> lines;
  std::mutex mutex;
  engine::SetLogCapture([&](engine::LogLevel, const std::string& line) {
    // Lines may be logged from other threads, so the list is locked.
    std::lock_guard lock(mutex);
    lines.push_back(line);
  });
  const std::string secret = "Bearer s3cr3t-value";
  // One address that succeeds and one that fails, to cover what is logged on both paths.
  for (const char* path : {"/echo", "/missing"}) {
    WebRequestParams params;
    params.WebRequestUri = m_Server.Url(path);
    params.Method = HttpMethod::Get;
    params.Headers = {{"authorization", secret}};
    WaitFor(m_Manager.AddWebRequest(params));
  }
  // The capture refers to local variables, so it must be removed before they go out of scope.
  engine::SetLogCapture({});
  // Shows that the header really was sent, so its absence from the log is not due to it being
  // dropped.
  EXPECT_EQ(m_Server.Seen().back().Header("authorization"), secret);
  bool mentionsUrl = false;
  for (const auto& line : lines) {
    EXPECT_EQ(line.find("s3cr3t"), std::string::npos) << line;
    mentionsUrl = mentionsUrl || line.find(m_Server.Url("/missing")) != std::string::npos;
  }
  EXPECT_TRUE(mentionsUrl);  // the failure was logged, by method and address
}

TEST_F(WebRequestManagerTest, RefusesMalformedRequests) {
  // Covers an empty name, a name with a space, one with a colon, a value whose line break would
  // begin another header, and a value with a NUL, which needs the explicit length 3 to survive.
  for (const HttpHeader& header : std::vector<HttpHeader>{{"", "x"}, {"Bad Name", "x"}, {"A:B", "x"},
                                                          {"X", "one\r\nInjected: two"}, {"X", std::string("a\0b", 3)}}) {
    EXPECT_THROW(m_Manager.AddWebRequest(m_Server.Url("/echo"), std::nullopt, {header}), FrameworkException)
        << header.Name;
  }
  EXPECT_THROW(m_Manager.AddWebRequest(""), FrameworkException);
  EXPECT_THROW(m_Manager.AddWebRequestAgentHelper(nullptr), FrameworkException);
  // A refused request must not leave a task in the queue.
  EXPECT_EQ(m_Manager.WaitingTaskCount(), 0);
}

TEST_F(WebRequestManagerTest, AHelperMayRewriteTheTransfer) {
  struct Rewriting final : WebRequestAgentHelper {
    HttpTransferRequest PrepareTransfer(const WebRequestParams& request, float timeout) override {
      // Lets the base build the transfer first, then replaces only method and body. The request is
      // added without a body or method, so the PUT reply can only come from this override.
      HttpTransferRequest transfer = WebRequestAgentHelper::PrepareTransfer(request, timeout);
      transfer.Method = HttpMethod::Put;
      transfer.Body = std::any_cast<std::string>(request.UserData);
      return transfer;
    }
  };
  WebRequestManager manager;
  manager.SetEventPool(&m_Events);
  manager.AddWebRequestAgentHelper(std::make_unique<Rewriting>());
  const int id = manager.AddWebRequest(m_Server.Url("/echo"), std::nullopt, {}, 0, "", std::string("from user data"));
  ASSERT_TRUE(PumpUntil([&] {
    // Pump() updates only the fixture's manager, so this one is stepped in the condition. Both
    // share m_Events, whose subscriptions fill m_Outcomes.
    manager.Update(0.0F, 0.0F);
    return !m_Outcomes.empty();
  }));
  EXPECT_EQ(m_Outcomes[0].serialId, id);
  EXPECT_EQ(m_Outcomes[0].text, "got PUT from user data");
}

}  // namespace
}  // namespace framework
