#include "framework/setting/setting_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <utility>

namespace framework {
namespace {

std::string ErrnoText() { return std::strerror(errno); }

// Closes the descriptor on every path out.
struct FileDescriptor {
  int fd = -1;
  ~FileDescriptor() {
    if (fd >= 0) ::close(fd);
  }
};

bool WriteAll(int fd, const std::string& contents) {
  const char* data = contents.data();
  std::size_t left = contents.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace

bool ReadWholeFile(const std::filesystem::path& path, std::string& contents, std::string& error) {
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

bool ReplaceFileAtomically(const std::filesystem::path& path, const std::string& contents, std::string& error) {
  const std::filesystem::path temp = path.string() + ".tmp";
  FileDescriptor file;
  // O_TRUNC: a temp file left by a crash during an earlier save is reused.
  file.fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (file.fd < 0) {
    error = "can not create temp file '" + temp.string() + "': " + ErrnoText();
    return false;
  }
  auto fail = [&](const std::string& what) {
    error = what + " '" + temp.string() + "': " + ErrnoText();
    ::close(file.fd);
    file.fd = -1;
    ::unlink(temp.c_str());
    return false;
  };
  if (!WriteAll(file.fd, contents)) return fail("can not write temp file");
  if (::fsync(file.fd) != 0) return fail("can not sync temp file");
  if (::close(std::exchange(file.fd, -1)) != 0) {
    error = "can not close temp file '" + temp.string() + "': " + ErrnoText();
    ::unlink(temp.c_str());
    return false;
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    error = "can not rename '" + temp.string() + "' to '" + path.string() + "': " + ErrnoText();
    ::unlink(temp.c_str());
    return false;
  }
  // The rename itself must reach the disk, or a crash could bring back the old file.
  std::filesystem::path folder = path.parent_path();
  if (folder.empty()) folder = ".";
  FileDescriptor dir;
  dir.fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir.fd >= 0) ::fsync(dir.fd);  // best effort: the new file is already in place
  return true;
}

}  // namespace framework
