// Small fixtures shared by the framework tests: temp folders, files, log capture.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/log.h"

namespace framework::test {

// A fresh folder under the system temp folder, removed with its contents.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "brk-framework-XXXXXX").string();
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

// Writes `contents` to `path`, creating its folders.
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

// Collects log lines while alive.
class LogCapture {
 public:
  LogCapture() {
    engine::SetLogCapture([this](engine::LogLevel level, const std::string& line) {
      if (level >= engine::LogLevel::Warning) m_Lines.push_back(line);
    });
  }
  ~LogCapture() { engine::SetLogCapture({}); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<std::string>& Lines() const { return m_Lines; }
  // True when some warning or error line contains every fragment.
  bool Contains(std::initializer_list<std::string> fragments) const {
    for (const auto& line : m_Lines) {
      bool all = true;
      for (const auto& fragment : fragments) all = all && line.find(fragment) != std::string::npos;
      if (all) return true;
    }
    return false;
  }

 private:
  std::vector<std::string> m_Lines;
};

}  // namespace framework::test
