// Fixture helpers shared by the dictionary reader tests.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/log.h"
#include "framework/localization/localization_manager.h"

namespace Brackenly::testing {

// Returns a view, not a copy: the text must outlive the span.
inline std::span<const std::uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Every entry a manager holds, sorted, for whole-map comparisons.
inline std::map<std::string, std::string> Entries(const framework::LocalizationManager& manager,
                                                  const std::vector<std::string>& keys) {
  std::map<std::string, std::string> out;
  for (const auto& key : keys) {
    // A missing key gives null and is left out, while a key with an empty value is kept. Entries
    // under keys not in the list go unnoticed, so callers compare the count as well.
    if (const std::string* value = manager.GetRawString(key)) out[key] = *value;
  }
  return out;
}

// Collects warnings while alive.
class LogCapture {
 public:
  // The callback holds a pointer to this object, so it must not be copied or moved while it is
  // capturing.
  LogCapture() {
    engine::SetLogCapture([this](engine::LogLevel level, const std::string& line) {
      if (level == engine::LogLevel::Warning) m_Lines.push_back(line);
    });
  }
  // Sets an empty callback instead of bringing back an earlier one, so captures should not
  // overlap.
  ~LogCapture() { engine::SetLogCapture({}); }
  const std::vector<std::string>& Lines() const { return m_Lines; }
  std::string All() const {
    std::string all;
    for (const auto& l : m_Lines) all += l + "\n";
    return all;
  }

 private:
  std::vector<std::string> m_Lines;
};

}  // namespace Brackenly::testing
