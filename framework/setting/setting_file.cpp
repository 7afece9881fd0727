/*
 * Loads a file into one string, checking its size before opening it, and reports failure through
 * the return value and a message.
 */
#include "framework/setting/setting_file.h"

#include <fstream>
#include <sstream>
#include <system_error>
#include <utility>

namespace framework {

bool ReadWholeFile(const std::filesystem::path& path, std::string& contents, std::string& error,
                   std::uintmax_t maxBytes) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  // A failed size query does not end the read; the open below then decides whether the file is
  // usable.
  if (!ec && size > maxBytes) {
    error = "it is " + std::to_string(size) + " bytes, more than the limit of " + std::to_string(maxBytes);
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "can not open it for reading";
    return false;
  }
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) {
    error = "read error";
    return false;
  }
  contents = std::move(buffer).str();
  return true;
}

}  // namespace framework
