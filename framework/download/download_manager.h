// The download manager: files fetched over HTTP by a set of agents, in
// priority order, into "<path>.download" and renamed into place when whole.
#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/webrequest/http_transfers.h"

namespace framework {

class EventPool;

enum class DownloadStatus { Todo, Doing };

struct DownloadInfo {
  int SerialId = 0;
  std::string DownloadPath;
  std::string DownloadUri;
  std::string Tag;
  int Priority = 0;
  std::any UserData;
  DownloadStatus Status = DownloadStatus::Todo;
  std::int64_t CurrentLength = 0;
};

// Main-thread only; transfers move on in Update (libcurl multi, no thread).
// A partial "<path>.download" left by an earlier attempt is resumed with a
// Range request; a server that answers with the whole file restarts it.
// A failed download never creates or replaces the final file; its partial
// file stays for the next attempt.
class DownloadManager {
 public:
  DownloadManager();
  ~DownloadManager();
  DownloadManager(const DownloadManager&) = delete;
  DownloadManager& operator=(const DownloadManager&) = delete;

  void SetEventPool(EventPool* eventPool) { m_EventPool = eventPool; }

  // Adds `count` agents (downloads that may run at once).
  void AddDownloadAgents(int count);
  int TotalAgentCount() const { return static_cast<int>(m_Agents.size()); }
  int FreeAgentCount() const;
  int WorkingAgentCount() const { return TotalAgentCount() - FreeAgentCount(); }
  int WaitingTaskCount() const { return static_cast<int>(m_Waiting.size()); }

  // Longest wait, in seconds, for the connection or for the next byte; a
  // download may take as long as it keeps moving. 0 (the default): no limit.
  float Timeout() const { return m_Timeout; }
  void SetTimeout(float seconds);

  // A PEM file of certificate authorities trusted for https downloads
  // besides the system's; empty: none. Verification itself is always on.
  const std::string& CaFile() const { return m_CaFile; }
  void SetCaFile(std::string caFile) { m_CaFile = std::move(caFile); }

  // Bytes per second received over the last second or so of Updates.
  float CurrentSpeed() const { return m_CurrentSpeed; }

  // Queues a download of `downloadUri` to the file `downloadPath` and returns
  // its serial id. Throws FrameworkException for an empty path or address.
  int AddDownload(const std::string& downloadPath, const std::string& downloadUri, const std::string& tag = {},
                  int priority = 0, std::any userData = {});

  // Stops a waiting or running download without any further event (its
  // partial file stays); false when unknown.
  bool RemoveDownload(int serialId);
  int RemoveDownloads(const std::string& tag);
  int RemoveAllDownloads();

  std::optional<DownloadInfo> GetDownloadInfo(int serialId) const;
  std::vector<DownloadInfo> GetAllDownloadInfos() const;  // running first, then waiting in run order

  // Moves transfers on, reports progress and results, starts waiting downloads.
  void Update(float elapseSeconds, float realElapseSeconds);

  // Stops every download without events and forgets the agents.
  void Shutdown();

 private:
  struct Task;
  struct Agent;

  void StartWaiting();
  void Begin(Agent& agent, bool allowRestart);
  void Finish(Agent& agent, HttpTransferResult result);
  void Fail(Agent& agent, const std::string& message);
  void Report(Agent& agent);

  EventPool* m_EventPool = nullptr;
  HttpTransfers m_Transfers;
  std::vector<std::unique_ptr<Agent>> m_Agents;
  std::vector<std::unique_ptr<Task>> m_Waiting;  // highest priority first, then the order added
  float m_Timeout = 0.0F;
  std::string m_CaFile;
  int m_NextSerialId = 1;
  std::int64_t m_BytesSinceSample = 0;
  float m_SecondsSinceSample = 0.0F;
  float m_CurrentSpeed = 0.0F;
};

}  // namespace framework
