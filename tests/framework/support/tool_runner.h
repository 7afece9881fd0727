// Runs programs as child processes for the tests of the tools and the
// runner: to completion (status and output), or in the background
// (brk-serve) until stopped.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

// POSIX leaves this declaration to the program; it is passed to `posix_spawn` so that children
// inherit the environment.
extern char** environ;

namespace brktest {

// `status` is the exit code, or -1 when the command could not be started or did not exit normally.
struct ToolRun {
  int status = -1;
  std::string output;  // standard output and error together
};

// Throws on an unset variable, because building a std::string from a null pointer is undefined. A
// variable set to nothing is accepted.
inline std::string Env(const char* name) {
  const char* value = std::getenv(name);
  if (!value) throw std::runtime_error(std::string(name) + " is not set");
  return value;
}

// Single quotes stop the shell from expanding anything. A quote inside has to close the string,
// add an escaped quote and reopen it: it's becomes 'it'\''s'.
inline std::string Quote(const std::string& arg) {
  std::string out = "'";
  for (char c : arg) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Runs a shell command line, with stderr folded into the output.
inline ToolRun RunShell(const std::string& command) {
  ToolRun run;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return run;
  std::array<char, 4096> buffer{};
  std::size_t n = 0;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) run.output.append(buffer.data(), n);
  // Called after reading to the end, since a child with more output than the pipe holds would
  // block and never exit.
  const int status = ::pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// Runs `args` (args[0] the program) through the shell, quoted.
inline ToolRun RunTool(const std::vector<std::string>& args) {
  std::string command;
  for (const auto& arg : args) command += Quote(arg) + " ";
  return RunShell(command);
}

// A background brk-serve; the port it chose is read from its first line.
class Server {
 public:
  // Returns once the server has printed its first line, so the port is known by then. `args` must
  // start with the program.
  explicit Server(std::vector<std::string> args) {
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    // The pointers refer to the strings in `args`, which must stay unchanged until the spawn. The
    // list has to end in a null pointer.
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    // Unlike `posix_spawnp`, this does not search PATH, so args[0] must be a path to the program.
    if (posix_spawn(&m_Pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
      throw std::runtime_error("Can not start " + args[0]);
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    std::string line;
    char c = 0;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') line += c;
    ::close(fds[0]);
    // The port follows the last colon, so earlier ones do no harm: a line ending in ":8123" gives
    // 8123.
    const std::size_t colon = line.rfind(':');
    if (colon == std::string::npos) throw std::runtime_error("brk-serve said: " + line);
    m_Port = std::atoi(line.c_str() + colon + 1);
  }
  // Asks the server to stop and then waits, so a test does not leave a zombie behind; it blocks
  // until the server has exited.
  ~Server() {
    ::kill(m_Pid, SIGTERM);
    int status = 0;
    ::waitpid(m_Pid, &status, 0);
  }
  // A copy would signal and wait for the same process twice.
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;
  int Port() const { return m_Port; }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_Port) + path; }

 private:
  pid_t m_Pid = -1;
  int m_Port = 0;
};

// A child process that is killed (SIGKILL) when `Kill` or the destructor runs.
class Child {
 public:
  explicit Child(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // The result is kept so that the file actions are destroyed before a failure throws.
    const int failed = posix_spawn(&m_Pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) throw std::runtime_error("Can not start " + args[0]);
  }
  ~Child() { Kill(); }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  void Kill() {
    // Makes a second call harmless, as when the destructor follows `Kill`. It also matters that -1
    // never reaches `kill`, where it means every process the caller may signal.
    if (m_Pid <= 0) return;
    ::kill(m_Pid, SIGKILL);
    int status = 0;
    ::waitpid(m_Pid, &status, 0);
    m_Pid = -1;
  }

 private:
  pid_t m_Pid = -1;
};

// A file that can not be opened reads as an empty string.
inline std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
inline void WriteText(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

}  // namespace brktest
