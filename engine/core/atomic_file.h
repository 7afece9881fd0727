// Crash-safe replacement of a small file: the new contents go to a fresh
// temporary file beside it, which then takes its place in one rename.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// Writes `contents` to a temporary file in `path`'s folder, created
// exclusively under a unique name (so a file or link planted there is never
// followed or overwritten), syncs it, renames it over `path` and syncs the
// folder. A kill at any moment leaves the old file or the new one. Returns
// false with `error` set (naming the file) when a step fails; the temporary
// file is removed then.
bool ReplaceFileAtomically(const std::filesystem::path& path, std::string_view contents, std::string& error);

}  // namespace engine
