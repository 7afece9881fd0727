// Errors of script callbacks: which callback raised them, and a log that
// stays readable when the same callback fails every frame.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lua {

// Names the script callback the host is about to call ("frame beat of the
// looper", "open function of form 1001"), so an error it raises says whose
// it was. Scopes nest on the calling thread; the innermost one names the
// callback. The text must outlive the scope.
class CallbackRole {
 public:
  explicit CallbackRole(std::string_view role);
  ~CallbackRole();
  CallbackRole(const CallbackRole&) = delete;
  CallbackRole& operator=(const CallbackRole&) = delete;

  // The innermost role on this thread, or "callback" outside every scope.
  static std::string_view Current();

 private:
  std::string_view m_Role;
  const CallbackRole* m_Outer;
};

// Logs one failed callback of the current role. The first time a role fails
// with a given message it is logged in full, with its traceback; the same
// failure again is only counted, and noted at 10, 100, 1000... repeats.
void ReportCallbackError(std::string_view message);

// Logs how often each counted failure repeated since it was first logged,
// then forgets them all. Called when an environment goes away and at the
// end of a run.
void FlushCallbackErrors();

// Failures reported since the process started (every repeat counted).
std::int64_t CallbackErrorCount();

// The newest failure that was logged in full: "Lua error in <role>:
// <message with traceback>", or "" before the first one.
std::string LastCallbackError();

}  // namespace lua
