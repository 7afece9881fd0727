/*
 * Turns JSON text into a record by parsing it into a document, requiring an object at the root,
 * then copying three optional keys over a default-constructed BuildInfo. The first failed check
 * throws, so a caller receives a fully checked record or an exception.
 */
#include "game/entry/build_info.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <fmt/format.h>

#include "framework/core/exception.h"
#include "engine/core/json_bounds.h"

namespace Brackenly {

BuildInfo BuildInfo::Parse(std::string_view json, std::string_view sourceName) {
  rapidjson::Document doc;
  std::string error;
  std::size_t offset = 0;
  if (!engine::ParseJsonBounded(doc, json, error, offset)) {
    throw framework::FrameworkException(
        fmt::format("Failed to parse build info '{}': {} at offset {}.", sourceName, error, offset));
  }
  if (!doc.IsObject()) {
    throw framework::FrameworkException(fmt::format("Failed to parse build info '{}': expected a JSON object.", sourceName));
  }
  // Builds the exception and leaves the throw to the call site.
  auto wrongType = [&](const char* key, const char* expected) {
    return framework::FrameworkException(
        fmt::format("Failed to parse build info '{}': key '{}' must be {}.", sourceName, key, expected));
  };
  BuildInfo info;
  if (auto it = doc.FindMember("GameVersion"); it != doc.MemberEnd()) {
    if (!it->value.IsString()) throw wrongType("GameVersion", "a string");
    // Passing the length keeps text after an embedded NUL, where a plain C-string copy would stop.
    info.GameVersion.assign(it->value.GetString(), it->value.GetStringLength());
  }
  if (auto it = doc.FindMember("InternalGameVersion"); it != doc.MemberEnd()) {
    // IsInt refuses both 1.0 and 2147483648, so GetInt has no fraction or overflow to handle.
    if (!it->value.IsInt()) throw wrongType("InternalGameVersion", "a 32-bit integer");
    info.InternalGameVersion = it->value.GetInt();
  }
  if (auto it = doc.FindMember("CheckVersionUrl"); it != doc.MemberEnd()) {
    if (!it->value.IsString()) throw wrongType("CheckVersionUrl", "a string");
    info.CheckVersionUrl.assign(it->value.GetString(), it->value.GetStringLength());
  }
  return info;
}

}  // namespace Brackenly
