/*
 * Starts helper programs with posix_spawnp and collects their exit statuses later, so a launch
 * does not wait for the program to finish. A successful Launch stores the pid in m_Order and its
 * description in m_Children; Reap takes both out again once the child has ended. Reap polls at the
 * start of Launch and in the destructor, and blocks when called from WaitForChildren, so children
 * still running at destruction are left to run.
 */
#include "engine/platform/process_launcher.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/platform/activity_bridge.h"

extern char** environ;

namespace engine {

SpawnLauncher::~SpawnLauncher() { Reap(false, nullptr); }

void SpawnLauncher::Launch(const std::vector<std::string>& argv) {
  Reap(false, nullptr);
  if (argv.empty() || argv[0].empty()) throw PlatformException("Failed to launch a program: no program given");
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
  // The opener must not inherit the host's files and sockets.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
#endif
  pid_t pid = 0;
  // Returns the error number instead of setting errno, hence strerror(error) below.
  int error = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  std::string what = argv.size() > 1 ? fmt::format("'{}' for '{}'", argv[0], argv[1]) : fmt::format("'{}'", argv[0]);
  if (error != 0) throw PlatformException(fmt::format("Failed to launch {}: {}", what, std::strerror(error)));
  m_Children.emplace(pid, std::move(what));
  m_Order.push_back(pid);
}

// Children that an earlier Launch already reaped have left m_Order and get no entry here.
std::vector<int> SpawnLauncher::WaitForChildren() {
  std::vector<int> statuses;  // Reap walks m_Order, so these are in launch order
  Reap(true, &statuses);
  return statuses;
}

void SpawnLauncher::Reap(bool block, std::vector<int>* statuses) {
  std::vector<pid_t> remaining;
  for (pid_t pid : m_Order) {
    int status = 0;
    pid_t done;
    do {
      // With WNOHANG, 0 means the child is still running, so its pid is kept for a later pass. A
      // wait interrupted by a signal is retried.
      done = ::waitpid(pid, &status, block ? 0 : WNOHANG);
    } while (done < 0 && errno == EINTR);
    if (done == 0) {
      remaining.push_back(pid);
      continue;
    }
    // exit(3) gives 3; death by a signal or a failed waitpid gives -1.
    int code = done < 0 ? -1 : (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    if (code != 0) LogWarning("Launched program {} ended with status {}", m_Children[pid], code);
    if (statuses != nullptr) statuses->push_back(code);
    m_Children.erase(pid);
  }
  m_Order = std::move(remaining);
}

}  // namespace engine
