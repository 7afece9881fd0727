// The only places where the "rapidjson" module touches the file system, so
// that a host policy (a sandbox of script paths) can wrap them in one spot.
#pragma once

#include <string>

namespace lua::json {

// Reads a whole file; on failure returns false with "<path>: <reason>".
bool ReadFile(const std::string& path, std::string& out, std::string& error);

// Replaces a file's content; on failure returns false with "<path>: <reason>".
bool WriteFile(const std::string& path, const std::string& data, std::string& error);

}  // namespace lua::json
