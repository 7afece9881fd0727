// Fixtures for the platform tests: temp folders, log capture and a desktop
// SDK wired to a message queue with a recording receiver.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/platform/desktop_sdk.h"
#include "engine/platform/platform_message_queue.h"
#include "tests/framework/support/test_support.h"

namespace engine::test {

// The shared temp-folder and file helpers.
using framework::test::ReadFile;
using framework::test::TempDir;
using framework::test::WriteFile;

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
