/*
 * Runs queued downloads on a fixed set of agents, one task per agent, and reports their progress
 * on the event pool. AddDownload only queues; Update polls the transfers, reports lengths and then
 * hands waiting tasks to free agents. Begin starts a transfer whose callbacks write to a temporary
 * file and end in Finish or Fail. Finish moves the file to its final path, and both free the agent
 * before firing the closing event. Partial files stay on disk, which is what lets a later download
 * to the same path resume.
 */
#include "framework/download/download_manager.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <utility>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "framework/core/exception.h"
#include "framework/download/download_events.h"
#include "framework/event/event_pool.h"

namespace framework {

namespace fs = std::filesystem;

// Owned by the waiting list or by one agent, and moved between them. Destroying it closes its
// file.
struct DownloadManager::Task {
  DownloadEventFields fields;  // serial id, path, address, current length, user data
  std::string tag;
  int priority = 0;
  std::string tempPath;
  // Size of the partial file when the attempt began; it is the requested start offset and decides
  // whether a reply may be appended.
  std::int64_t resumeFrom = 0;
  std::int64_t reportedLength = 0;
  std::FILE* file = nullptr;
  // Tells Finish whether the sink opened the file in this attempt.
  bool wroteBody = false;

  void CloseFile() {
    if (file != nullptr) std::fclose(file);
    file = nullptr;
  }
  ~Task() { CloseFile(); }
};

// A download slot, free when task is null. Transfer callbacks keep a raw pointer to it, so agents
// are held by unique_ptr and keep their address when the vector grows.
struct DownloadManager::Agent {
  std::unique_ptr<Task> task;
  int transferId = 0;
};

namespace {

// The auto parameter lets this free function take the manager's private Task type without naming
// it.
DownloadInfo InfoOf(const auto& task, DownloadStatus status) {
  return DownloadInfo{task.fields.SerialId, task.fields.DownloadPath, task.fields.DownloadUri, task.tag,
                      task.priority,        task.fields.UserData,     status,                  task.fields.CurrentLength};
}

}  // namespace

DownloadManager::DownloadManager() = default;

DownloadManager::~DownloadManager() { Shutdown(); }

void DownloadManager::AddDownloadAgents(int count) {
  if (count < 0) throw FrameworkException(fmt::format("Invalid download agent count {}; expected 0 or more.", count));
  for (int i = 0; i < count; ++i) m_Agents.push_back(std::make_unique<Agent>());
}

int DownloadManager::FreeAgentCount() const {
  return static_cast<int>(std::count_if(m_Agents.begin(), m_Agents.end(), [](const auto& a) { return !a->task; }));
}

void DownloadManager::SetTimeout(float seconds) {
  if (!std::isfinite(seconds) || seconds < 0.0F) {
    throw FrameworkException(fmt::format("Invalid download timeout {}; expected 0 or more seconds.", seconds));
  }
  m_Timeout = seconds;
}

int DownloadManager::AddDownload(const std::string& downloadPath, const std::string& downloadUri,
                                 const std::string& tag, int priority, std::any userData) {
  if (downloadPath.empty()) throw FrameworkException("Cannot add a download without a path for '" + downloadUri + "'.");
  if (downloadUri.empty()) throw FrameworkException("Cannot add a download to '" + downloadPath + "' without an address.");
  auto task = std::make_unique<Task>();
  task->fields.SerialId = m_NextSerialId++;
  task->fields.DownloadPath = downloadPath;
  task->fields.DownloadUri = downloadUri;
  task->fields.UserData = std::move(userData);
  task->tag = tag;
  task->priority = priority;
  // Sits in the same folder as the final file, so the closing step is a rename within one folder.
  task->tempPath = downloadPath + ".download";
  const int serialId = task->fields.SerialId;
  // Finds the first task of strictly lower priority, so equal ones keep their order: with 5, 3, 3
  // waiting, a new 3 goes last and a 4 goes second.
  auto position =
      std::find_if(m_Waiting.begin(), m_Waiting.end(), [&](const auto& t) { return t->priority < priority; });
  m_Waiting.insert(position, std::move(task));
  return serialId;
}

bool DownloadManager::RemoveDownload(int serialId) {
  auto waiting = std::find_if(m_Waiting.begin(), m_Waiting.end(),
                              [&](const auto& t) { return t->fields.SerialId == serialId; });
  if (waiting != m_Waiting.end()) {
    m_Waiting.erase(waiting);
    return true;
  }
  for (auto& agent : m_Agents) {
    if (agent->task && agent->task->fields.SerialId == serialId) {
      // Cancel comes before the task is freed because the callbacks dereference agent->task. No
      // event is fired for a removed download.
      m_Transfers.Cancel(agent->transferId);
      agent->task.reset();
      agent->transferId = 0;
      return true;
    }
  }
  return false;
}

int DownloadManager::RemoveDownloads(const std::string& tag) {
  int removed = 0;
  // Walks a snapshot, since RemoveDownload changes the waiting list and the agents.
  for (const auto& info : GetAllDownloadInfos()) {
    if (info.Tag == tag && RemoveDownload(info.SerialId)) ++removed;
  }
  return removed;
}

int DownloadManager::RemoveAllDownloads() {
  int removed = 0;
  for (const auto& info : GetAllDownloadInfos()) removed += RemoveDownload(info.SerialId) ? 1 : 0;
  return removed;
}

std::optional<DownloadInfo> DownloadManager::GetDownloadInfo(int serialId) const {
  for (auto& info : GetAllDownloadInfos()) {
    if (info.SerialId == serialId) return info;
  }
  return std::nullopt;
}

std::vector<DownloadInfo> DownloadManager::GetAllDownloadInfos() const {
  std::vector<DownloadInfo> result;
  for (const auto& agent : m_Agents) {
    if (agent->task) result.push_back(InfoOf(*agent->task, DownloadStatus::Doing));
  }
  for (const auto& task : m_Waiting) result.push_back(InfoOf(*task, DownloadStatus::Todo));
  return result;
}

void DownloadManager::Update(float, float realElapseSeconds) {
  // Polling comes first, so agents freed by finished transfers can take waiting tasks in this same
  // Update.
  m_Transfers.Poll();
  for (auto& agent : m_Agents) {
    if (agent->task) Report(*agent);
  }
  StartWaiting();
  if (std::isfinite(realElapseSeconds) && realElapseSeconds > 0.0F) m_SecondsSinceSample += realElapseSeconds;
  // Speed is an average over at least one second: 3000 bytes in 1.5 seconds gives 2000 bytes per
  // second. Until then the previous value stays.
  if (m_SecondsSinceSample >= 1.0F) {
    m_CurrentSpeed = static_cast<float>(m_BytesSinceSample) / m_SecondsSinceSample;
    m_BytesSinceSample = 0;
    m_SecondsSinceSample = 0.0F;
  }
}

void DownloadManager::Report(Agent& agent) {
  Task& task = *agent.task;
  if (task.fields.CurrentLength == task.reportedLength) return;
  task.reportedLength = task.fields.CurrentLength;
  if (m_EventPool != nullptr) m_EventPool->Fire(this, DownloadUpdateEventArgs::Create(task.fields));
}

void DownloadManager::StartWaiting() {
  for (auto& agent : m_Agents) {
    if (m_Waiting.empty()) return;
    if (agent->task) continue;
    agent->task = std::move(m_Waiting.front());
    m_Waiting.erase(m_Waiting.begin());
    // A task that fails at once frees this agent, but the loop moves on, so the agent gets its
    // next task in a later Update.
    Begin(*agent, true);
  }
}

// allowRestart is true for the first attempt and false for the one after a rejected resume. It
// limits a task to one restart and one start event.
void DownloadManager::Begin(Agent& agent, bool allowRestart) {
  Task& task = *agent.task;
  std::error_code error;
  const fs::path temp(task.tempPath);
  if (temp.has_parent_path()) fs::create_directories(temp.parent_path(), error);
  if (error) {
    Fail(agent, fmt::format("Failed to create the folder of '{}': {}.", task.fields.DownloadPath, error.message()));
    return;
  }
  // A missing or unreadable partial file counts as 0 bytes, which means a download from the start.
  const auto existing = fs::is_regular_file(temp, error) ? fs::file_size(temp, error) : 0;
  task.resumeFrom = error ? 0 : static_cast<std::int64_t>(existing);
  task.fields.CurrentLength = task.resumeFrom;
  task.reportedLength = task.resumeFrom;
  task.wroteBody = false;
  if (allowRestart && m_EventPool != nullptr) m_EventPool->Fire(this, DownloadStartEventArgs::Create(task.fields));
  engine::LogDebug("Download {} started: {} from byte {}", task.fields.SerialId, task.fields.DownloadUri,
                   task.resumeFrom);

  HttpTransferRequest request;
  request.Method = HttpMethod::Get;
  request.Uri = task.fields.DownloadUri;
  request.TimeoutSeconds = 0.0F;
  // The configured timeout is passed as the stall limit, not as a limit on the whole transfer.
  request.StallTimeoutSeconds = m_Timeout;
  request.CaFile = m_CaFile;
  request.ResumeFrom = task.resumeFrom;
  Agent* self = &agent;
  auto sink = [this, self](long status, std::string_view bytes) -> bool {
    Task& t = *self->task;
    // Only a file body is written: an error page never ends up in the file.
    if (status != 200 && status != 206) return true;
    if (t.file == nullptr) {
      // Status 206 carries only the requested rest, so it is appended: 1000 bytes on disk plus 500
      // received make 1500. Status 200 carries the whole file, so the partial one is truncated and
      // counting restarts at 0.
      const bool append = status == 206 && t.resumeFrom > 0;
      t.file = std::fopen(t.tempPath.c_str(), append ? "ab" : "wb");
      if (t.file == nullptr) {
        throw FrameworkException(fmt::format("Failed to open '{}': {}", t.tempPath, std::strerror(errno)));
      }
      if (!append) t.fields.CurrentLength = 0;  // the server sent the whole file again
      t.wroteBody = true;
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), t.file) != bytes.size()) {
      throw FrameworkException(fmt::format("Failed to write '{}': {}", t.tempPath, std::strerror(errno)));
    }
    t.fields.CurrentLength += static_cast<std::int64_t>(bytes.size());
    m_BytesSinceSample += static_cast<std::int64_t>(bytes.size());
    return true;
  };
  auto done = [this, self, allowRestart](HttpTransferResult result) {
    Task& t = *self->task;
    // Closing flushes buffered bytes and releases the file before it is removed or renamed.
    t.CloseFile();
    if (result.StatusCode == 416 && t.resumeFrom > 0 && allowRestart) {
      // The partial file does not fit the server's file: start over.
      std::error_code ignored;
      fs::remove(t.tempPath, ignored);
      Begin(*self, false);
      return;
    }
    Finish(*self, std::move(result));
  };
  try {
    agent.transferId = m_Transfers.Start(request, std::move(done), std::move(sink));
  } catch (const std::exception& e) {
    // A transfer that can not start ends like any other failure, with the agent freed and an event
    // fired.
    Fail(agent, e.what());
  }
}

void DownloadManager::Finish(Agent& agent, HttpTransferResult result) {
  Task& task = *agent.task;
  if (!result.Success) {
    Fail(agent, result.ErrorMessage);
    return;
  }
  std::error_code error;
  if (!task.wroteBody) {
    // An empty file: nothing was written, so make it.
    std::FILE* file = std::fopen(task.tempPath.c_str(), "wb");
    if (file == nullptr) {
      Fail(agent, fmt::format("Failed to open '{}': {}", task.tempPath, std::strerror(errno)));
      return;
    }
    std::fclose(file);
    task.fields.CurrentLength = 0;
  }
  // The final path gets its file only here, so an unfinished download stays under the temporary
  // name.
  fs::rename(task.tempPath, task.fields.DownloadPath, error);
  if (error) {
    Fail(agent, fmt::format("Failed to move '{}' to '{}': {}.", task.tempPath, task.fields.DownloadPath,
                            error.message()));
    return;
  }
  // Sends the last length before the success event. It must run before the task is moved out,
  // because Report reads agent.task.
  Report(agent);
  std::unique_ptr<Task> finished = std::move(agent.task);
  agent.transferId = 0;
  if (m_EventPool != nullptr) m_EventPool->Fire(this, DownloadSuccessEventArgs::Create(finished->fields));
}

void DownloadManager::Fail(Agent& agent, const std::string& message) {
  // Taking the task out frees the agent and keeps the fields alive for the log and the event. The
  // temporary file is left for a later resume.
  std::unique_ptr<Task> failed = std::move(agent.task);
  agent.transferId = 0;
  failed->CloseFile();
  engine::LogWarning("Download {} to '{}' failed: {}", failed->fields.SerialId, failed->fields.DownloadPath, message);
  if (m_EventPool != nullptr) m_EventPool->Fire(this, DownloadFailureEventArgs::Create(failed->fields, message));
}

void DownloadManager::Shutdown() {
  // Transfers are cancelled before the agents go, since their callbacks point at them. No events
  // are fired, and agents must be added again before more downloads can run.
  for (auto& agent : m_Agents) {
    if (agent->task) m_Transfers.Cancel(agent->transferId);
  }
  m_Agents.clear();
  m_Waiting.clear();
}

}  // namespace framework
