// Watches a loose asset root (and the folders its link file serves) for
// changed files, and names them by their asset names. Linux inotify.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace framework {

// Main-thread only. Every folder below the root and below each linked folder
// is watched; folders made later are watched as they appear. A file counts
// as changed when it is written and closed, moved into place or deleted, so
// the usual ways editors save all count once per Poll.
class AssetWatcher {
 public:
  // Starts watching. Throws FrameworkException naming the folder when the
  // watch can not be set up (no inotify, too many watches).
  explicit AssetWatcher(const std::filesystem::path& assetRoot);
  ~AssetWatcher();
  AssetWatcher(const AssetWatcher&) = delete;
  AssetWatcher& operator=(const AssetWatcher&) = delete;

  // The asset names of the files changed since the last call, sorted, each
  // once; never blocks. Files outside every asset folder (the link file
  // itself, hidden editor temp files) are left out.
  std::vector<std::string> Poll();

  // Folders watched now.
  std::size_t WatchCount() const { return m_Folders.size(); }

 private:
  // Watches `folder` and everything below it, as asset names under `prefix`
  // ("" for the root, "Assets/GameMain/Lua/" for a link).
  void WatchTree(const std::filesystem::path& folder, const std::string& prefix);
  void WatchOne(const std::filesystem::path& folder, const std::string& prefix);

  int m_Fd = -1;
  struct Folder {
    std::filesystem::path path;
    std::string prefix;  // asset name of the folder, with a trailing '/' ("" for the root)
  };
  std::map<int, Folder> m_Folders;  // by watch descriptor
  std::vector<std::string> m_LinkedPrefixes;  // served from elsewhere: the root's own copy is not the asset
};

}  // namespace framework
