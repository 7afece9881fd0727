// Fuzzes the pack-index reader: every entry it accepts lies inside the
// input and has a confined, strictly ascending name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "framework/core/exception.h"
#include "framework/resource/asset_name.h"
#include "framework/resource/pack_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  try {
    const auto entries = framework::ParsePackIndex(bytes, size, "fuzz");
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const auto& e = entries[i];
      if (e.Offset > size || e.Length > size - e.Offset) std::abort();
      if (!framework::AssetNameProblem(e.Name).empty()) std::abort();
      if (i > 0 && !(entries[i - 1].Name < e.Name)) std::abort();
    }
  } catch (const framework::FrameworkException&) {
  }
  return 0;
}
