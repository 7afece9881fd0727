/*
 * Reports failures of script callbacks without flooding the log. A CallbackRole on the calling
 * thread's stack says whose callback is running; ReportCallbackError joins that role with the
 * message into a key and counts it in a table shared by all threads under one mutex. The count
 * decides whether a line is written, and FlushCallbackErrors later writes the totals not yet
 * logged and empties the table.
 */
#include "lua/binding/callback_errors.h"

#include <map>
#include <mutex>

#include "engine/core/log.h"

namespace lua {
namespace {

thread_local const CallbackRole* t_Innermost = nullptr;

struct Repeat {
  std::int64_t count = 1;  // failures in all, the first included
  std::int64_t noted = 1;  // the count last written to the log
};

// Keyed by role and message. Bounded: a message that changes every time
// (it quotes a counter) would otherwise grow it without end.
constexpr std::size_t kMaxTracked = 256;
std::mutex g_Mutex;
std::map<std::string, Repeat, std::less<>> g_Seen;
std::int64_t g_Total = 0;
std::string g_Last;  // newest failure logged in full

std::string_view FirstLine(std::string_view text) { return text.substr(0, text.find('\n')); }

// Strips factors of ten: 100 goes to 10, then 1, and is noted; 20 stops at 2 and is not. Counts
// below 10 are refused first, or the first failure would pass.
bool IsNoteworthy(std::int64_t count) {
  if (count < 10) return false;
  while (count % 10 == 0) count /= 10;
  return count == 1;  // 10, 100, 1000 ...
}

// The key is role, newline, message, so a role must not contain a newline itself.
std::string_view RoleOf(std::string_view key) { return key.substr(0, key.find('\n')); }

}  // namespace

// The outer pointer links the scopes into a per-thread stack, so they must end in reverse order of
// creation.
CallbackRole::CallbackRole(std::string_view role) : m_Role(role), m_Outer(t_Innermost) { t_Innermost = this; }

CallbackRole::~CallbackRole() { t_Innermost = m_Outer; }

std::string_view CallbackRole::Current() { return t_Innermost ? t_Innermost->m_Role : std::string_view("callback"); }

void ReportCallbackError(std::string_view message) {
  const std::string_view role = CallbackRole::Current();
  std::string key;
  key.reserve(role.size() + 1 + message.size());
  key.append(role).append(1, '\n').append(message);
  std::unique_lock lock(g_Mutex);
  ++g_Total;
  auto it = g_Seen.find(key);
  if (it == g_Seen.end()) {
    // Once 256 keys are held, a new failure is not remembered and is logged in full each time
    // until a flush.
    if (g_Seen.size() < kMaxTracked) g_Seen.emplace(std::move(key), Repeat{});
    g_Last = fmt::format("Lua error in {}: {}", role, message);
    lock.unlock();
    engine::LogError("Lua error in {}: {}", role, message);
    return;
  }
  Repeat& repeat = it->second;
  ++repeat.count;
  if (!IsNoteworthy(repeat.count)) return;
  repeat.noted = repeat.count;
  const std::int64_t count = repeat.count;
  // The count was copied because `repeat` lives in the map and may vanish in a flush after the
  // unlock.
  lock.unlock();
  engine::LogError("Lua error in {} repeated {} times so far: {}", role, count, FirstLine(message));
}

std::string LastCallbackError() {
  std::lock_guard lock(g_Mutex);
  return g_Last;
}

void FlushCallbackErrors() {
  std::map<std::string, Repeat, std::less<>> seen;
  {
    std::lock_guard lock(g_Mutex);
    // Swapping empties the table under the lock and leaves the logging outside it. The total and
    // the last error are kept.
    seen.swap(g_Seen);
  }
  for (const auto& [key, repeat] : seen) {
    if (repeat.count == repeat.noted) continue;
    const std::string_view message = std::string_view(key).substr(RoleOf(key).size() + 1);
    engine::LogError("Lua error in {} repeated {} times in all: {}", RoleOf(key), repeat.count,
                     FirstLine(message));
  }
}

std::int64_t CallbackErrorCount() {
  std::lock_guard lock(g_Mutex);
  return g_Total;
}

}  // namespace lua
