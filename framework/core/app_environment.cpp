/*
 * Keeps the process-wide environment and two slots, a fatal message and an exit status, each a
 * function-local static built on first use. A filled slot ignores later reports until its Clear
 * method empties it.
 */
#include "framework/core/app_environment.h"

#include "engine/core/log.h"

namespace framework {
namespace {

std::optional<std::string>& FatalSlot() {
  static std::optional<std::string> slot;
  return slot;
}

std::optional<int>& ExitSlot() {
  static std::optional<int> slot;
  return slot;
}

}  // namespace

AppEnvironment& AppEnvironment::Current() {
  static AppEnvironment environment;
  return environment;
}

void AppEnvironment::ReportFatal(std::string message) {
  // Logs even a report the slot won't keep, and has to run before the move below.
  engine::LogError("{}", message);
  if (!FatalSlot()) FatalSlot() = std::move(message);  // the first cause is the one that matters
}

const std::optional<std::string>& AppEnvironment::FatalError() { return FatalSlot(); }

void AppEnvironment::ClearFatalError() { FatalSlot().reset(); }

void AppEnvironment::RequestExit(int status) {
  if (!ExitSlot()) ExitSlot() = status;
}

const std::optional<int>& AppEnvironment::RequestedExit() { return ExitSlot(); }

void AppEnvironment::ClearRequestedExit() { ExitSlot().reset(); }

}  // namespace framework
