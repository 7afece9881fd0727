/*
 * Stores each cloud save as one file whose name is an encoded form of the save name. Save and Load
 * both go through PathFor, so a refused name throws before the disk is touched. A missing save is
 * a normal empty result, while other I/O failures become a PlatformException.
 */
#include "engine/platform/cloud_save_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

#include "engine/core/atomic_file.h"
#include "engine/platform/activity_bridge.h"

namespace engine {
namespace {

constexpr std::string_view kSuffix = ".save";

// Spelled out as ASCII ranges, so the result does not depend on the locale. Neither '.' nor '%' is
// plain.
bool IsPlainByte(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// Shows a refused name with its control bytes escaped, so the log stays one line.
std::string Printable(std::string_view name) {
  std::string out;
  // Unsigned, so bytes of 0x80 and above do not look like negative control codes; they pass
  // through unchanged.
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7f) {
      out += fmt::format("\\x{:02x}", c);
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

[[noreturn]] void Refuse(std::string_view name, std::string_view why) {
  throw PlatformException(fmt::format("Invalid cloud save file name '{}'; {}", Printable(name), why));
}

// Takes the error number as a value, since building the message could change errno.
[[noreturn]] void IoFailure(std::string_view operation, const std::filesystem::path& path, int error) {
  throw PlatformException(fmt::format("Failed to {} cloud save '{}': {}", operation, path.string(), std::strerror(error)));
}

}  // namespace

// "slot 1.a" becomes "slot%201%2Ea.save". Because '%' is itself written as %25, an encoded name
// cannot collide with a literal one. The longest name, 64 bytes all escaped, gives 192 bytes plus
// the 5 of the suffix.
std::string CloudSaveStore::FileNameFor(std::string_view name) {
  if (name.empty()) Refuse(name, "expected a non-empty name");
  if (name.size() > kMaxNameLength) Refuse(name, fmt::format("expected at most {} bytes", kMaxNameLength));
  if (name.find('\0') != std::string_view::npos) Refuse(name, "NUL bytes are not allowed");
  if (name.find_first_of("/\\") != std::string_view::npos) Refuse(name, "path separators are not allowed");
  if (name.find("..") != std::string_view::npos) Refuse(name, "\"..\" is not allowed");
  std::string file;
  for (unsigned char c : name) {
    if (IsPlainByte(c)) {
      file += static_cast<char>(c);
    } else {
      file += fmt::format("%{:02X}", c);
    }
  }
  file += kSuffix;
  return file;
}

std::filesystem::path CloudSaveStore::PathFor(std::string_view name) const { return m_Folder / FileNameFor(name); }

void CloudSaveStore::Save(std::string_view name, std::string_view data) const {
  std::filesystem::path target = PathFor(name);
  std::error_code ec;
  // An already existing folder is not an error here.
  std::filesystem::create_directories(m_Folder, ec);
  if (ec) IoFailure("create the folder of", target, ec.value());

  // Write beside the target and rename over it, so a crash leaves the old
  // save or the new one, never half of one.
  std::string error;
  if (!ReplaceFileAtomically(target, data, error)) {
    throw PlatformException(fmt::format("Failed to write cloud save '{}': {}", target.string(), error));
  }
}

std::optional<std::string> CloudSaveStore::Load(std::string_view name) const {
  std::filesystem::path path = PathFor(name);
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // Also covers a folder that has not been created yet, as before the first save.
    if (errno == ENOENT) return std::nullopt;
    IoFailure("read", path, errno);
  }
  std::string data;
  char chunk[8192];
  for (;;) {
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    // A signal interrupted the read before any data arrived, so it is simply repeated.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Kept before close, which may overwrite errno.
      int error = errno;
      ::close(fd);
      IoFailure("read", path, error);
    }
    if (n == 0) break;
    // Appends by count, so NUL bytes in a save survive.
    data.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return data;
}

}  // namespace engine
