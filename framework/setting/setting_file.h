// Whole-file reads and crash-safe replacement of small files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace framework {

// Reads the file into `contents`. False with `error` set on failure, and
// for a file larger than `maxBytes` (nothing is read then).
bool ReadWholeFile(const std::filesystem::path& path, std::string& contents, std::string& error,
                   std::uintmax_t maxBytes);

// Writes `contents` to a fresh, exclusively created temp file beside `path`,
// syncs it, renames it over `path` and syncs the folder. False with `error`
// set on failure; `path` is untouched then.
bool ReplaceFileAtomically(const std::filesystem::path& path, const std::string& contents, std::string& error);

}  // namespace framework
