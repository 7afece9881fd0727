// Cloud saves of the desktop SDK: one file per save name in a folder of the
// persistent data path.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Save names come from scripts, so they never become paths directly: empty
// names, names with '/', '\\', NUL or "..", and names longer than
// kMaxNameLength bytes are refused; every byte outside [A-Za-z0-9_-] and every
// '.' is written as %XX. The mapping is one-to-one, so two names never share
// a file, and no file name starts with '.'.
class CloudSaveStore {
 public:
  static constexpr std::size_t kMaxNameLength = 64;

  // `folder` is created on the first save.
  explicit CloudSaveStore(std::filesystem::path folder) : m_Folder(std::move(folder)) {}

  // Replaces the save `name` with `data`, atomically (write, flush, rename).
  // Throws PlatformException on a refused name or an I/O failure.
  void Save(std::string_view name, std::string_view data) const;

  // The data of save `name`, or nullopt when it does not exist. Throws
  // PlatformException on a refused name or when an existing file cannot be read.
  std::optional<std::string> Load(std::string_view name) const;

  // The file that holds save `name`; throws PlatformException on a refused name.
  std::filesystem::path PathFor(std::string_view name) const;

  // The file name (inside the folder) for save `name`; throws on a refused name.
  static std::string FileNameFor(std::string_view name);

  const std::filesystem::path& Folder() const { return m_Folder; }

 private:
  std::filesystem::path m_Folder;
};

}  // namespace engine
