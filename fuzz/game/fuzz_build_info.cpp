// Fuzzes the build-info reader (the built-in data's JSON record).
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>

#include "game/entry/build_info.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    Brackenly::BuildInfo::Parse(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.json");
  } catch (const std::exception&) {
    // refused with a message: fine
  }
  return 0;
}
