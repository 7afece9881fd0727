// The build information record, parsed from the built-in JSON text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Brackenly {

struct BuildInfo {
  std::string GameVersion;
  std::int32_t InternalGameVersion = 0;
  std::string CheckVersionUrl;

  // Parses the JSON record (keys are the property names). Missing keys keep
  // their defaults; malformed JSON or a key of the wrong type throws
  // framework::FrameworkException naming `sourceName` and the key.
  static BuildInfo Parse(std::string_view json, std::string_view sourceName);
};

}  // namespace Brackenly
