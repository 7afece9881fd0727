/*
 * LogWrite serialises output and the capture hook under one mutex. The setters change the guarded
 * values and their atomic mirrors together, which lets LogEnabled answer without taking the lock.
 */
#include "engine/core/log.h"

#include <cstdio>
#include <atomic>
#include <mutex>

namespace engine {
namespace {

std::mutex g_LogMutex;  // the I/O thread may log too
std::function<void(LogLevel, const std::string&)> g_Capture;
LogLevel g_MinLevel = LogLevel::Info;
std::atomic<bool> g_Capturing{false};
std::atomic<int> g_MinLevelValue{static_cast<int>(LogLevel::Info)};

const char* LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}

}  // namespace

void LogWrite(LogLevel level, std::string_view message) {
  std::lock_guard lock(g_LogMutex);
  if (level >= g_MinLevel) {
    // The explicit length is needed because a string_view need not end in a null character.
    std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), static_cast<int>(message.size()), message.data());
  }
  // The hook receives lines below the minimum level too. It runs with the mutex held, so it must
  // not log or call the setters here.
  if (g_Capture) g_Capture(level, std::string(message));
}

void SetLogCapture(std::function<void(LogLevel, const std::string&)> hook) {
  std::lock_guard lock(g_LogMutex);
  g_Capture = std::move(hook);
  g_Capturing = static_cast<bool>(g_Capture);
}

void SetLogLevel(LogLevel level) {
  std::lock_guard lock(g_LogMutex);
  g_MinLevel = level;
  g_MinLevelValue = static_cast<int>(level);
}

bool LogEnabled(LogLevel level) { return g_Capturing || static_cast<int>(level) >= g_MinLevelValue; }

}  // namespace engine
