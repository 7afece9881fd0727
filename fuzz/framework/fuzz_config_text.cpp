// Fuzzes the config text parser: all or nothing, and a failure names a line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "framework/config/config_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  framework::ConfigManager config;
  std::string error;
  const bool ok = config.ParseData(std::string_view(reinterpret_cast<const char*>(data), size), &error);
  if (!ok && (config.Count() != 0 || error.empty())) std::abort();
  return 0;
}
