// Fixtures for the platform tests: temp folders, log capture and a desktop
// SDK wired to a message queue with a recording receiver.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/platform/desktop_sdk.h"
#include "engine/platform/platform_message_queue.h"

namespace engine::test {

// A fresh folder under the system temp folder, removed with its contents.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "brk-platform-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    m_Path = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(m_Path, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& Path() const { return m_Path; }

 private:
  std::filesystem::path m_Path;
};

inline void WriteFile(const std::filesystem::path& path, const std::string& contents) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << contents;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

// Collects every log line (debug included) while alive.
class LogLines {
 public:
  LogLines() {
    SetLogCapture([this](LogLevel, const std::string& line) { m_Lines.push_back(line); });
  }
  ~LogLines() { SetLogCapture({}); }
  LogLines(const LogLines&) = delete;
  LogLines& operator=(const LogLines&) = delete;
  bool Contains(const std::string& fragment) const {
    for (const auto& line : m_Lines) {
      if (line.find(fragment) != std::string::npos) return true;
    }
    return false;
  }

 private:
  std::vector<std::string> m_Lines;
};

// A desktop SDK answering into a queue whose default target records texts.
class SdkHarness {
 public:
  explicit SdkHarness(const std::filesystem::path& persistent, std::string config = {}) {
    DesktopSdkOptions options;
    options.persistentDataPath = persistent;
    m_Sdk = std::make_unique<DesktopSdk>(m_Queue, options);
    if (!config.empty()) m_Sdk->LoadConfigText(config, "test-config.json");
    m_Queue.RegisterReceiver("Customs", "OnSDKCallback", [this](const std::string& text) { m_Received.push_back(text); });
  }

  DesktopSdk& Sdk() { return *m_Sdk; }
  PlatformMessageQueue& Queue() { return m_Queue; }

  // Calls a method that returns nothing.
  void Call(std::string_view method, std::vector<PlatformArg> args = {}) {
    m_Sdk->CallMethod(method, args, ReturnKind::Void);
  }
  PlatformResult Get(std::string_view method, std::vector<PlatformArg> args, ReturnKind kind) {
    return m_Sdk->CallMethod(method, args, kind);
  }

  // Runs one frame's delivery; returns the texts that arrived in it.
  std::vector<std::string> Frame() {
    m_Received.clear();
    m_Queue.DeliverPending();
    return m_Received;
  }

 private:
  PlatformMessageQueue m_Queue;
  std::unique_ptr<DesktopSdk> m_Sdk;
  std::vector<std::string> m_Received;
};

}  // namespace engine::test
