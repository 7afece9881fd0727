// Whole-file reads of small files (replacing one: engine/core/atomic_file.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace framework {

// Reads the file into `contents`. False with `error` set on failure, and
// for a file larger than `maxBytes` (nothing is read then).
bool ReadWholeFile(const std::filesystem::path& path, std::string& contents, std::string& error,
                   std::uintmax_t maxBytes);

}  // namespace framework
