/*
 * Runs queued HTTP requests on a set of agents, each holding one task at a time. AddWebRequest
 * places a task in the priority queue; Update polls the transfers, whose callbacks reach Finish
 * and free their agents, and then StartWaiting hands the front tasks to free agents. A task sits
 * either in the queue or in an agent, and an agent counts as free exactly when its task is empty.
 * Outcomes go out as events if an event pool is set, while removal and shutdown cancel silently.
 */
#include "framework/webrequest/web_request_manager.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "framework/core/exception.h"
#include "framework/event/event_pool.h"
#include "framework/pool/reference_pool.h"
#include "framework/webrequest/web_request_events.h"

namespace framework {

WebRequestManager::WebRequestManager() = default;

WebRequestManager::~WebRequestManager() { Shutdown(); }

void WebRequestManager::AddWebRequestAgentHelper(std::unique_ptr<WebRequestAgentHelper> helper) {
  if (!helper) throw FrameworkException("Cannot add a null web-request agent helper.");
  // Each agent has its own heap allocation, so its address stays the same when the vector grows;
  // transfer callbacks keep a raw pointer to it.
  auto agent = std::make_unique<Agent>();
  agent->helper = std::move(helper);
  m_Agents.push_back(std::move(agent));
}

int WebRequestManager::FreeAgentCount() const {
  return static_cast<int>(std::count_if(m_Agents.begin(), m_Agents.end(), [](const auto& a) { return !a->task; }));
}

void WebRequestManager::SetTimeout(float seconds) {
  // NaN needs the isfinite test, because comparing it with 0 is false and would let it through.
  if (!std::isfinite(seconds) || seconds < 0.0F) {
    throw FrameworkException(fmt::format("Invalid web-request timeout {}; expected 0 or more seconds.", seconds));
  }
  m_Timeout = seconds;
}

int WebRequestManager::AddWebRequest(WebRequestParams request) {
  if (request.WebRequestUri.empty()) throw FrameworkException("Cannot add a web request without an address.");
  // Checked before an id is taken, so a malformed header throws to the caller and leaves the queue
  // and the numbering unchanged.
  CheckHttpHeaders(request.Headers);
  const int serialId = m_NextSerialId++;
  // Stops at the first task of strictly lower priority, so equal priorities keep the order they
  // were added. With 5, 3, 1 waiting, a new 3 goes between the old 3 and the 1.
  auto position = std::find_if(m_Waiting.begin(), m_Waiting.end(),
                               [&](const Task& t) { return t.params.Priority < request.Priority; });
  m_Waiting.insert(position, Task{serialId, std::move(request)});
  return serialId;
}

int WebRequestManager::AddWebRequest(const std::string& webRequestUri, std::optional<std::string> postData,
                                     std::vector<HttpHeader> headers, int priority, std::string tag,
                                     std::any userData) {
  WebRequestParams request;
  request.WebRequestUri = webRequestUri;
  request.PostData = std::move(postData);
  request.Headers = std::move(headers);
  request.Priority = priority;
  request.Tag = std::move(tag);
  request.UserData = std::move(userData);
  return AddWebRequest(std::move(request));
}

bool WebRequestManager::RemoveWebRequest(int serialId) {
  auto waiting = std::find_if(m_Waiting.begin(), m_Waiting.end(), [&](const Task& t) { return t.serialId == serialId; });
  if (waiting != m_Waiting.end()) {
    m_Waiting.erase(waiting);
    return true;
  }
  for (auto& agent : m_Agents) {
    if (agent->task && agent->task->serialId == serialId) {
      // The transfer must be cancelled before the agent is freed: a late callback would find the
      // agent's next task and finish that one with the wrong result.
      m_Transfers.Cancel(agent->transferId);
      agent->task.reset();
      agent->transferId = 0;
      return true;
    }
  }
  return false;
}

int WebRequestManager::RemoveWebRequests(const std::string& tag) {
  std::vector<int> ids;
  for (const auto& info : GetWebRequestInfos(tag)) ids.push_back(info.SerialId);
  for (const int id : ids) RemoveWebRequest(id);
  return static_cast<int>(ids.size());
}

int WebRequestManager::RemoveAllWebRequests() {
  std::vector<int> ids;
  for (const auto& info : GetAllWebRequestInfos()) ids.push_back(info.SerialId);
  for (const int id : ids) RemoveWebRequest(id);
  return static_cast<int>(ids.size());
}

WebRequestInfo WebRequestManager::InfoOf(const Task& task, WebRequestStatus status) {
  return WebRequestInfo{task.serialId, task.params.Tag, task.params.Priority, task.params.UserData, status,
                        task.params.WebRequestUri};
}

// Searches a fresh snapshot, so the info returned is a copy and does not follow later changes of
// status.
std::optional<WebRequestInfo> WebRequestManager::GetWebRequestInfo(int serialId) const {
  for (const auto& info : GetAllWebRequestInfos()) {
    if (info.SerialId == serialId) return info;
  }
  return std::nullopt;
}

std::vector<WebRequestInfo> WebRequestManager::GetAllWebRequestInfos() const {
  std::vector<WebRequestInfo> result;
  for (const auto& agent : m_Agents) {
    if (agent->task) result.push_back(InfoOf(*agent->task, WebRequestStatus::Doing));
  }
  for (const auto& task : m_Waiting) result.push_back(InfoOf(task, WebRequestStatus::Todo));
  return result;
}

std::vector<WebRequestInfo> WebRequestManager::GetWebRequestInfos(const std::string& tag) const {
  std::vector<WebRequestInfo> result;
  for (auto& info : GetAllWebRequestInfos()) {
    if (info.Tag == tag) result.push_back(std::move(info));
  }
  return result;
}

void WebRequestManager::Update(float, float) {
  // Polling comes first so that agents freed by finished transfers can take waiting tasks in the
  // same Update.
  m_Transfers.Poll();
  StartWaiting();
}

void WebRequestManager::StartWaiting() {
  for (auto& agentPtr : m_Agents) {
    if (m_Waiting.empty()) return;
    Agent& agent = *agentPtr;
    if (agent.task) continue;
    // The agent takes ownership before the queue entry is erased, so the references below point
    // into the agent and not into the queue.
    agent.task = std::move(m_Waiting.front());
    m_Waiting.erase(m_Waiting.begin());
    const Task& task = *agent.task;
    const int serialId = task.serialId;
    if (m_EventPool != nullptr) {
      // Fired before the helper runs, so a request that fails in preparation still reports a start
      // and then a failure.
      m_EventPool->Fire(this, WebRequestStartEventArgs::Create(serialId, task.params.WebRequestUri, task.params.UserData));
    }
    try {
      HttpTransferRequest transfer = agent.helper->PrepareTransfer(task.params, m_Timeout);
      // A file chosen by the helper wins; the manager's own setting only fills the gap.
      if (transfer.CaFile.empty()) transfer.CaFile = m_CaFile;
      // Method and address only: headers and bodies may hold secrets.
      engine::LogDebug("Web request {} started: {} {}", serialId, HttpMethodName(transfer.Method), transfer.Uri);
      // The callback outlives this call and holds the bare pointer. Agents are only destroyed
      // after their transfers are cancelled, which keeps it valid.
      Agent* self = &agent;
      agent.transferId = m_Transfers.Start(transfer, [this, self](HttpTransferResult result) {
        Finish(*self, std::move(result));
      });
    } catch (const std::exception& error) {
      // The task is moved out before the reset because the failure event still needs its address
      // and user data. The loop then goes on to the next agent, so this one gets no second task
      // until the next Update.
      Task failed = std::move(*agent.task);
      agent.task.reset();
      agent.transferId = 0;
      Fail(failed.serialId, failed.params, 0,
           fmt::format("Failed to start web request '{}': {}", failed.params.WebRequestUri, error.what()));
    }
  }
}

void WebRequestManager::Finish(Agent& agent, HttpTransferResult result) {
  if (!agent.task) return;
  // Takes the task and frees the agent before reporting, on success and failure alike.
  Task task = std::move(*agent.task);
  agent.task.reset();
  agent.transferId = 0;
  if (!result.Success) {
    // An HTTP error also ends here: a 404 response has Success false and passes on its status,
    // whereas 0 means no response came.
    Fail(task.serialId, task.params, result.StatusCode, result.ErrorMessage);
    return;
  }
  if (m_EventPool != nullptr) {
    m_EventPool->Fire(this, WebRequestSuccessEventArgs::Create(task.serialId, task.params.WebRequestUri,
                                                               result.StatusCode, std::move(result.Body),
                                                               task.params.UserData));
  }
}

void WebRequestManager::Fail(int serialId, const WebRequestParams& params, long statusCode,
                             const std::string& message) {
  // Logged even when no event pool is set, so the failure leaves a trace either way.
  engine::LogWarning("Web request {} failed: {}", serialId, message);
  if (m_EventPool != nullptr) {
    m_EventPool->Fire(this,
                      WebRequestFailureEventArgs::Create(serialId, params.WebRequestUri, statusCode, message,
                                                         params.UserData));
  }
}

void WebRequestManager::Shutdown() {
  for (auto& agent : m_Agents) {
    // Cancelling must precede clearing the agents, since pending callbacks point at them. A second
    // call, such as the destructor's after an explicit Shutdown, finds both lists empty.
    if (agent->task) m_Transfers.Cancel(agent->transferId);
  }
  m_Agents.clear();
  m_Waiting.clear();
}

}  // namespace framework
