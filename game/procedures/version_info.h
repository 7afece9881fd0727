// The version server's reply to the version check; the JSON keys are the
// member names.
#pragma once

#include <cstdint>
#include <string>
#include <tuple>

#include "game/utility/json_helper.h"

namespace Brackenly {

// A plain value type whose scalars all have initial values, so a default-constructed object holds
// false, zeros and empty strings, never indeterminate data.
struct VersionInfo {
  bool ForceGameUpdate = false;
  std::string LatestGameVersion;
  std::int32_t InternalGameVersion = 0;
  std::int32_t InternalResourceVersion = 0;
  std::string GameUpdateUrl;
  std::int32_t VersionListLength = 0;
  std::int32_t VersionListHashCode = 0;
  std::int32_t VersionListZipLength = 0;
  std::int32_t VersionListZipHashCode = 0;
  std::string StandaloneAppUrl;
  std::string IosAppUrl;
  std::string AndroidAppUrl;

  // Pairs each key with a pointer to its member, so the mapping belongs to the type and needs no
  // instance. A new member must be added here too, or it has no key. The keys are separate
  // literals: renaming a member leaves its key unchanged, and changing a literal changes the JSON
  // format the server has to match.
  static constexpr auto JsonFields() {
    return std::make_tuple(
        JsonMember("ForceGameUpdate", &VersionInfo::ForceGameUpdate),
        JsonMember("LatestGameVersion", &VersionInfo::LatestGameVersion),
        JsonMember("InternalGameVersion", &VersionInfo::InternalGameVersion),
        JsonMember("InternalResourceVersion", &VersionInfo::InternalResourceVersion),
        JsonMember("GameUpdateUrl", &VersionInfo::GameUpdateUrl),
        JsonMember("VersionListLength", &VersionInfo::VersionListLength),
        JsonMember("VersionListHashCode", &VersionInfo::VersionListHashCode),
        JsonMember("VersionListZipLength", &VersionInfo::VersionListZipLength),
        JsonMember("VersionListZipHashCode", &VersionInfo::VersionListZipHashCode),
        JsonMember("StandaloneAppUrl", &VersionInfo::StandaloneAppUrl),
        JsonMember("IosAppUrl", &VersionInfo::IosAppUrl), JsonMember("AndroidAppUrl", &VersionInfo::AndroidAppUrl));
  }
};

}  // namespace Brackenly
