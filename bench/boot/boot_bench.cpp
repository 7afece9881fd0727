// Boot time of the runner: from starting the brackenly program to its first
// Lua frame (the demo prints "[LuaLaunch] frame 1:" from its first update
// beat), measured as whole processes and printed beside the start of a bare
// `lua5.4 -e ''` taken in the same run, alternating the two.
//
//   boot_bench [--runs N] [--brackenly PATH] [--lua PATH]
//
// Two cases: a first boot (a new persistent folder on disk, so the settings
// file and the player-prefs store are created) and a later boot (the folder
// of the previous run). Prints min, median and max of each in milliseconds.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* kMarker = "[LuaLaunch] frame 1:";

struct Options {
  int Runs = 15;
  std::string Brackenly = BRK_BENCH_BRACKENLY;
  std::string Lua = "lua5.4";
  std::string AssetRoot = BRK_BENCH_DEMO_ASSETS;
};

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "boot_bench: %s\n", message.c_str());
  std::exit(1);
}

// Milliseconds from spawning `argv` until `marker` appears on its standard
// output (the process is then stopped), or until it exits when `marker` is
// empty.
double TimeProcess(const std::vector<std::string>& args, const char* marker) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  int out[2];
  if (pipe(out) != 0) Fail("cannot make a pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  const Clock::time_point start = Clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (spawned != 0) Fail("cannot start '" + args[0] + "': " + std::strerror(spawned));
  std::string seen;
  bool found = marker == nullptr;
  Clock::time_point end{};
  char buffer[4096];
  while (true) {
    const ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;
    if (found) continue;
    seen.append(buffer, static_cast<std::size_t>(n));
    if (seen.find(marker) != std::string::npos) {
      end = Clock::now();
      found = true;
      kill(pid, SIGKILL);  // the rest of the run is not boot
    }
  }
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (marker == nullptr) {
    end = Clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) Fail("'" + args[0] + "' failed");
  } else if (!found) {
    Fail("'" + args[0] + "' ended without printing '" + marker + "'; its output:\n" + seen);
  }
  return std::chrono::duration<double, std::milli>(end - start).count();
}

struct Figures {
  double Min, Median, Max;
};

Figures Summarise(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  const std::size_t n = samples.size();
  const double median = n % 2 == 1 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
  return {samples.front(), median, samples.back()};
}

void Print(const char* what, const std::vector<double>& samples) {
  const Figures f = Summarise(samples);
  std::printf("%-34s median %7.1f ms  (min %6.1f, max %6.1f, %zu runs)\n", what, f.Median, f.Min, f.Max,
              samples.size());
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) Fail("missing value after " + arg);
      return argv[++i];
    };
    if (arg == "--runs") {
      options.Runs = std::max(1, std::atoi(value().c_str()));
    } else if (arg == "--brackenly") {
      options.Brackenly = value();
    } else if (arg == "--lua") {
      options.Lua = value();
    } else if (arg == "--assets") {
      options.AssetRoot = value();
    } else {
      Fail("unknown argument '" + arg + "' (--runs N, --brackenly PATH, --lua PATH, --assets PATH)");
    }
  }
  // On disk beside the build, not in a memory file system: flushes cost what
  // they cost a player.
  const std::filesystem::path scratch = std::filesystem::path(BRK_BENCH_SCRATCH) / "boot_bench";
  std::filesystem::remove_all(scratch);
  std::filesystem::create_directories(scratch);
  auto boot = [&](const std::filesystem::path& persistent) {
    return TimeProcess({options.Brackenly, "run", "--assets", options.AssetRoot, "--persistent", persistent.string(),
                        "--frames", "300", "--dt", "0.0333333"},
                       kMarker);
  };
  const std::vector<std::string> bareLua = {options.Lua, "-e", ""};

  // Warm-up: the program, its libraries and the assets in the page cache.
  boot(scratch / "warm-up");
  TimeProcess(bareLua, nullptr);

  std::vector<double> first, later, lua;
  const std::filesystem::path kept = scratch / "kept";
  boot(kept);
  for (int run = 0; run < options.Runs; ++run) {
    first.push_back(boot(scratch / ("first-" + std::to_string(run))));
    later.push_back(boot(kept));
    lua.push_back(TimeProcess(bareLua, nullptr));
  }
  std::filesystem::remove_all(scratch);

  std::printf("Boot to the first Lua frame, %d runs each, alternating:\n", options.Runs);
  Print("first boot (new persistent folder)", first);
  Print("later boot (existing folder)", later);
  Print("bare `lua5.4 -e ''`", lua);
  const double ratio = Summarise(first).Median / Summarise(lua).Median;
  std::printf("first boot / bare Lua start: %.1fx (medians); goal: first boot under 50 ms: %s\n", ratio,
              Summarise(first).Median < 50.0 ? "met" : "NOT met");
  return 0;
}
