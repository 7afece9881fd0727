#include "engine/core/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

namespace engine {
namespace {

std::string ErrnoText(int error) { return std::strerror(error); }

bool WriteAll(int fd, std::string_view contents) {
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

bool ReplaceFileAtomically(const std::filesystem::path& path, std::string_view contents, std::string& error) {
  // mkostemp opens with O_CREAT | O_EXCL: it never reuses an existing name
  // and never follows a link.
  std::string pattern = path.string() + ".tmp-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    error = "can not create a temp file beside '" + path.string() + "': " + ErrnoText(errno);
    return false;
  }
  const std::string temp(name.data());
  auto fail = [&](const std::string& what) {
    const int saved = errno;
    if (fd >= 0) ::close(fd);
    ::unlink(temp.c_str());
    error = what + " '" + temp + "': " + ErrnoText(saved);
    return false;
  };
  // mkostemp makes the file private; saves are ordinary user files.
  if (::fchmod(fd, 0644) != 0) return fail("can not set the mode of temp file");
  if (!WriteAll(fd, contents)) return fail("can not write temp file");
  if (::fsync(fd) != 0) return fail("can not sync temp file");
  if (::close(std::exchange(fd, -1)) != 0) return fail("can not close temp file");
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    const int saved = errno;
    ::unlink(temp.c_str());
    error = "can not rename '" + temp + "' to '" + path.string() + "': " + ErrnoText(saved);
    return false;
  }
  // The rename itself must reach the disk, or a crash could bring back the old file.
  std::filesystem::path folder = path.parent_path();
  if (folder.empty()) folder = ".";
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);  // best effort: the new file is already in place
    ::close(dir);
  }
  return true;
}

}  // namespace engine
