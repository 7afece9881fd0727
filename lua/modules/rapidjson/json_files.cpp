// File access of the "rapidjson" module (load, dump, parseFile, save).
#include "lua/modules/rapidjson/json_files.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace lua::json {

// Moves whole files between disk and a std::string in binary mode, so zero bytes and line ends
// pass unchanged. On failure both functions return false and fill error; on success they leave
// error alone.
bool ReadFile(const std::string& path, std::string& out, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  std::ostringstream content;
  // An empty file sets failbit on content, not badbit on in, so it still reads as an empty string.
  content << in.rdbuf();
  if (in.bad()) {
    error = path + ": read error";
    return false;
  }
  out = content.str();
  return true;
}

bool WriteFile(const std::string& path, const std::string& data, std::string& error) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (file) file.write(data.data(), static_cast<std::streamsize>(data.size()));
  // Flushing here brings a late write failure, such as a full disk, into the result; the
  // destructor would drop it.
  if (!file || !file.flush()) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace lua::json
