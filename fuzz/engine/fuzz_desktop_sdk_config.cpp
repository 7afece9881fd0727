// Fuzzes the desktop SDK's configuration parser (JSON with comments).
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>

#include "engine/platform/desktop_sdk_config.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    engine::ParseDesktopSdkConfig(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.json");
  } catch (const std::exception&) {
    // refused with a message: fine
  }
  return 0;
}
