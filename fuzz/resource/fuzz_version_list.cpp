// Fuzzes the version-list reader: a list that parses must write back to the
// same text (unsigned lists) and parse again to the same resources.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "framework/core/exception.h"
#include "framework/resource/version_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  framework::VersionList list;
  try {
    list = framework::ParseVersionList(text, "fuzz");
  } catch (const framework::FrameworkException&) {
    return 0;
  }
  const std::string again = framework::WriteVersionList(list);
  if (!list.Signed && again != text) std::abort();
  const framework::VersionList reread = framework::ParseVersionList(again, "fuzz");
  if (reread.Resources.size() != list.Resources.size()) std::abort();
  return 0;
}
