// Starting helper programs (the desktop's URL opener) without a shell: the
// program and each argument are separate argv entries, never parsed.
#pragma once

#include <sys/types.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class ProcessLauncher {
 public:
  virtual ~ProcessLauncher() = default;
  // Starts argv[0] (looked up in PATH) with argv[1..] and does not wait for
  // it. Throws PlatformException when the program cannot be started.
  virtual void Launch(const std::vector<std::string>& argv) = 0;
};

// The real launcher: posix_spawnp with standard input from /dev/null and no
// other descriptors of the host beyond standard output and error. Exited
// children are reaped at the next Launch (and logged when they fail).
class SpawnLauncher : public ProcessLauncher {
 public:
  SpawnLauncher() = default;
  ~SpawnLauncher() override;
  SpawnLauncher(const SpawnLauncher&) = delete;
  SpawnLauncher& operator=(const SpawnLauncher&) = delete;

  void Launch(const std::vector<std::string>& argv) override;

  // Waits for every child started so far; returns their exit statuses in
  // launch order (-1 for a child killed by a signal).
  std::vector<int> WaitForChildren();

 private:
  void Reap(bool block, std::vector<int>* statuses);

  std::map<pid_t, std::string> m_Children;  // pid -> what it was started for
  std::vector<pid_t> m_Order;
};

// Records what would be launched; for tests and for runs that must not open
// anything on the machine.
class RecordingLauncher : public ProcessLauncher {
 public:
  void Launch(const std::vector<std::string>& argv) override { m_Launches.push_back(argv); }
  const std::vector<std::vector<std::string>>& Launches() const { return m_Launches; }

 private:
  std::vector<std::vector<std::string>> m_Launches;
};

}  // namespace engine
