// The engine's log: one place every layer writes its few log lines to.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <fmt/format.h>

namespace engine {

enum class LogLevel { Debug, Info, Warning, Error };

// Writes one line at the given level (to standard error, and to the capture
// hook when one is set).
void LogWrite(LogLevel level, std::string_view message);

// Tests install a hook to see what was logged; pass an empty function to
// remove it. The default output still happens.
void SetLogCapture(std::function<void(LogLevel, const std::string&)> hook);

// Sets the lowest level that reaches standard error (default Info).
void SetLogLevel(LogLevel level);
// True when a line of that level goes anywhere (standard error or the
// capture hook): callers skip building debug texts nobody reads.
bool LogEnabled(LogLevel level);

template <class... Args>
void LogInfo(fmt::format_string<Args...> format, Args&&... args) {
  LogWrite(LogLevel::Info, fmt::format(format, std::forward<Args>(args)...));
}
template <class... Args>
void LogWarning(fmt::format_string<Args...> format, Args&&... args) {
  LogWrite(LogLevel::Warning, fmt::format(format, std::forward<Args>(args)...));
}
template <class... Args>
void LogError(fmt::format_string<Args...> format, Args&&... args) {
  LogWrite(LogLevel::Error, fmt::format(format, std::forward<Args>(args)...));
}
template <class... Args>
void LogDebug(fmt::format_string<Args...> format, Args&&... args) {
  if (!LogEnabled(LogLevel::Debug)) return;
  LogWrite(LogLevel::Debug, fmt::format(format, std::forward<Args>(args)...));
}

}  // namespace engine
