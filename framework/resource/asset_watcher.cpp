/*
 * Turns inotify events into asset names. Each watch descriptor maps to a folder and its name
 * prefix, and the prefix plus the file name in an event gives the asset name. The constructor
 * walks the root and then the linked folders; Poll drains the queue and adds watches for folders
 * that appear. The linked prefixes have to be known before the root is walked, because the walk
 * skips folders that a link replaces.
 */
#include "framework/resource/asset_watcher.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <system_error>

#include "engine/core/log.h"
#include "framework/core/exception.h"
#include "framework/resource/resource_manager.h"

namespace framework {
namespace {

// IN_CREATE is needed to notice new folders; a file moved away counts as a change through
// IN_MOVED_FROM.
constexpr std::uint32_t kFileEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_DELETE | IN_CREATE | IN_MOVED_FROM;

// Editor droppings that are never assets: hidden files and backups.
bool IsScratchName(const std::string& name) {
  return name.empty() || name.front() == '.' || name.back() == '~';
}

}  // namespace

AssetWatcher::AssetWatcher(const std::filesystem::path& assetRoot) {
  m_Fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (m_Fd < 0) {
    throw FrameworkException("Failed to watch the asset root '" + assetRoot.string() + "': " + std::strerror(errno) +
                             ".");
  }
  // The destructor doesn't run when a constructor throws, so the descriptor has to be closed here.
  try {
    const std::vector<ResourceManager::Link> links = ResourceManager::ReadLinks(assetRoot);
    for (const auto& link : links) m_LinkedPrefixes.push_back(link.prefix);
    WatchTree(std::filesystem::canonical(assetRoot), "");
    for (const auto& link : links) WatchTree(link.folder, link.prefix);
  } catch (...) {
    ::close(m_Fd);
    throw;
  }
}

AssetWatcher::~AssetWatcher() {
  if (m_Fd >= 0) ::close(m_Fd);
}

void AssetWatcher::WatchOne(const std::filesystem::path& folder, const std::string& prefix) {
  const int wd = inotify_add_watch(m_Fd, folder.c_str(), kFileEvents | IN_ONLYDIR);
  if (wd < 0) {
    throw FrameworkException("Failed to watch the asset folder '" + folder.string() + "': " + std::strerror(errno) +
                             ".");
  }
  // inotify hands back the same descriptor for a folder it already watches, so a repeated call
  // replaces the entry.
  m_Folders[wd] = Folder{folder, prefix};
}

void AssetWatcher::WatchTree(const std::filesystem::path& folder, const std::string& prefix) {
  // Watching before listing means a subfolder made in between still shows up as an event.
  WatchOne(folder, prefix);
  std::error_code error;
  for (auto it = std::filesystem::directory_iterator(folder, error); !error && it != std::filesystem::directory_iterator();
       it.increment(error)) {
    // Symlinked folders are not entered, so a link cycle can't make the walk endless.
    if (!it->is_directory(error) || it->is_symlink(error)) continue;
    const std::string name = it->path().filename().string();
    if (IsScratchName(name)) continue;
    const std::string childPrefix = prefix + name + "/";
    // The root's copy of a linked folder is shadowed by the link.
    if (std::find(m_LinkedPrefixes.begin(), m_LinkedPrefixes.end(), childPrefix) != m_LinkedPrefixes.end()) continue;
    WatchTree(it->path(), childPrefix);
  }
}

std::vector<std::string> AssetWatcher::Poll() {
  std::set<std::string> changed;
  alignas(inotify_event) char buffer[16 * 1024];
  for (;;) {
    const ssize_t n = ::read(m_Fd, buffer, sizeof buffer);
    if (n <= 0) break;  // EAGAIN: nothing more now
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      // A record is its header plus `len` bytes of name. Stepping past it first lets each
      // `continue` below go on to the next record.
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      if (event->mask & IN_Q_OVERFLOW) {
        engine::LogWarning("Too many asset changes at once: some were missed; save the file again to reload it.");
        continue;
      }
      auto folder = m_Folders.find(event->wd);
      if (folder == m_Folders.end()) continue;
      if (event->mask & IN_IGNORED) {
        m_Folders.erase(folder);  // the folder went away
        continue;
      }
      // Without a name the event concerns the watched folder itself.
      if (event->len == 0) continue;
      const std::string name = event->name;
      if (IsScratchName(name)) continue;
      const std::string assetName = folder->second.prefix + name;
      if (event->mask & IN_ISDIR) {
        if (event->mask & (IN_CREATE | IN_MOVED_TO)) {
          const std::string childPrefix = assetName + "/";
          if (std::find(m_LinkedPrefixes.begin(), m_LinkedPrefixes.end(), childPrefix) != m_LinkedPrefixes.end()) {
            continue;
          }
          try {
            WatchTree(folder->second.path / name, childPrefix);
          } catch (const FrameworkException& e) {
            // A new folder that can't be watched costs a warning, not the changes gathered so far.
            engine::LogWarning("{}", e.what());
          }
        }
        continue;
      }
      // A created file is reported once it has been written and closed.
      if (event->mask & IN_CREATE) continue;
      // The set folds several events for one file into a single name.
      changed.insert(assetName);
    }
  }
  return {changed.begin(), changed.end()};
}

}  // namespace framework
