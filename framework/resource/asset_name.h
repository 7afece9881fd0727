// Confinement of asset names to their asset root.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace framework {

// Why a name is not a well-formed relative asset name ("it is an absolute
// path", "it has a '..' segment", ...), or empty when it is one. Names are
// '/'-separated, non-empty segments other than "." and "..", without NUL
// bytes or backslashes.
std::string AssetNameProblem(std::string_view assetName);

// The name as it may appear in a message: control characters and NUL bytes
// are written as \xNN, so a hostile name can neither cut nor forge a line.
std::string PrintableAssetName(std::string_view assetName);

// True when `path` equals `root` or lies below it; both must be canonical.
bool IsWithin(const std::filesystem::path& root, const std::filesystem::path& path);

}  // namespace framework
