// The web-request manager: a priority queue of HTTP requests served by a
// fixed set of agents, one request per agent at a time.
#pragma once

#include <any>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/webrequest/http_transfers.h"
#include "framework/webrequest/web_request_agent_helper.h"

namespace framework {

class EventPool;

enum class WebRequestStatus { Todo, Doing };

struct WebRequestInfo {
  int SerialId = 0;
  std::string Tag;
  int Priority = 0;
  std::any UserData;
  WebRequestStatus Status = WebRequestStatus::Todo;
  std::string WebRequestUri;
};

// Main-thread only; transfers move on in Update (libcurl multi, no thread).
// Events (WebRequestStart/Success/Failure) are fired to the event pool from
// Update. Headers and bodies are never logged: a header may carry a secret.
class WebRequestManager {
 public:
  WebRequestManager();
  ~WebRequestManager();
  WebRequestManager(const WebRequestManager&) = delete;
  WebRequestManager& operator=(const WebRequestManager&) = delete;

  void SetEventPool(EventPool* eventPool) { m_EventPool = eventPool; }

  // Adds an agent served by `helper`. Throws FrameworkException for null.
  void AddWebRequestAgentHelper(std::unique_ptr<WebRequestAgentHelper> helper);

  int TotalAgentCount() const { return static_cast<int>(m_Agents.size()); }
  int FreeAgentCount() const;
  int WorkingAgentCount() const { return TotalAgentCount() - FreeAgentCount(); }
  int WaitingTaskCount() const { return static_cast<int>(m_Waiting.size()); }

  // Seconds a request may take in all; 0: no limit. Default 30. Applies to
  // requests started afterwards.
  float Timeout() const { return m_Timeout; }
  void SetTimeout(float seconds);

  // A PEM file of certificate authorities trusted for https requests besides
  // the system's (a development server's own root); empty: none. Verification
  // itself is always on.
  const std::string& CaFile() const { return m_CaFile; }
  void SetCaFile(std::string caFile) { m_CaFile = std::move(caFile); }

  // Queues a request and returns its serial id (1, 2, ...). Throws
  // FrameworkException for an empty address or a malformed header.
  int AddWebRequest(WebRequestParams request);
  int AddWebRequest(const std::string& webRequestUri, std::optional<std::string> postData = std::nullopt,
                    std::vector<HttpHeader> headers = {}, int priority = 0, std::string tag = {},
                    std::any userData = {});

  // Drops a waiting or running request without any further event; false when unknown.
  bool RemoveWebRequest(int serialId);
  // Drops every request with `tag`; returns how many.
  int RemoveWebRequests(const std::string& tag);
  int RemoveAllWebRequests();

  std::optional<WebRequestInfo> GetWebRequestInfo(int serialId) const;
  // Running requests first (by agent), then waiting ones in the order they will run.
  std::vector<WebRequestInfo> GetAllWebRequestInfos() const;
  std::vector<WebRequestInfo> GetWebRequestInfos(const std::string& tag) const;

  // Moves transfers on, reports finished requests, starts waiting ones on free agents.
  void Update(float elapseSeconds, float realElapseSeconds);

  // Drops every request without events and forgets the agents.
  void Shutdown();

 private:
  struct Task {
    int serialId = 0;
    WebRequestParams params;
  };
  struct Agent {
    std::unique_ptr<WebRequestAgentHelper> helper;
    std::optional<Task> task;
    int transferId = 0;
  };

  void StartWaiting();
  void Finish(Agent& agent, HttpTransferResult result);
  void Fail(int serialId, const WebRequestParams& params, long statusCode, const std::string& message);
  static WebRequestInfo InfoOf(const Task& task, WebRequestStatus status);

  EventPool* m_EventPool = nullptr;
  HttpTransfers m_Transfers;
  std::vector<std::unique_ptr<Agent>> m_Agents;
  std::vector<Task> m_Waiting;  // highest priority first, then the order added
  float m_Timeout = 30.0F;
  std::string m_CaFile;
  int m_NextSerialId = 1;
};

}  // namespace framework
