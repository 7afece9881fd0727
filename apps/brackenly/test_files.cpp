/*
 * Turns the paths given for a test run into a sorted list of asset names. AssetTree knows the
 * asset root and the folders linked into it, and maps in both directions: from a disk path to an
 * asset name, and from an asset folder to the test files below it. FindTestAssets tries each path
 * as a disk path first and as an asset name second, and gathers the results in one set.
 */
#include "apps/brackenly/test_files.h"

#include <algorithm>
#include <set>
#include <stdexcept>
#include <system_error>

#include "framework/resource/resource_manager.h"

namespace runner {
namespace {

namespace fs = std::filesystem;

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}
bool EndsWith(const std::string& text, const std::string& suffix) {
  // The size test comes first because the subtraction would wrap around for a text shorter than
  // the suffix.
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Where asset names come from: the root, and each linked folder.
struct Base {
  std::string prefix;  // "" or "Assets/GameMain/Lua/"
  fs::path folder;     // canonical
};

class AssetTree {
 public:
  explicit AssetTree(const fs::path& root) {
    for (const auto& link : framework::ResourceManager::ReadLinks(root)) m_Bases.push_back({link.prefix, link.folder});
    m_Bases.push_back({"", fs::canonical(root)});  // links first: they shadow the root's own copy
  }

  // The asset name of a file or folder on disk, or empty when it is outside.
  std::string AssetNameOf(const fs::path& path) const {
    std::error_code error;
    const fs::path canonical = fs::canonical(path, error);
    if (error) return {};
    for (const Base& base : m_Bases) {
      // Compares the paths as text, so both must be canonical. For a base of /game/lua, /game/art
      // gives ../art, which lies outside, and the next base is tried.
      const fs::path relative = canonical.lexically_relative(base.folder);
      if (relative.empty() || *relative.begin() == "..") continue;
      const std::string name = relative == "." ? std::string() : relative.generic_string();
      // The added slash lets a linked folder's own name match its prefix: Assets/GameMain/Lua
      // becomes Assets/GameMain/Lua/.
      if (base.prefix.empty() && Shadowed(name + "/")) continue;
      return base.prefix + name;
    }
    return {};
  }

  // Every test file whose asset name starts with `folder` ("" or ending in '/').
  void TestsBelow(const std::string& folder, std::set<std::string>& out) const {
    for (const Base& base : m_Bases) {
      fs::path start;
      if (StartsWith(folder, base.prefix)) {
        // The wanted folder lies inside this base: Assets/GameMain/Lua/Tests/ under the prefix
        // Assets/GameMain/Lua/ starts at Tests/ in the linked folder.
        start = base.folder / folder.substr(base.prefix.size());
      } else if (StartsWith(base.prefix, folder)) {
        // The base lies inside the wanted folder, so all of it is walked.
        start = base.folder;
      } else {
        continue;
      }
      std::error_code error;
      if (!fs::is_directory(start, error)) continue;
      for (auto it = fs::recursive_directory_iterator(start, error); !error && it != fs::recursive_directory_iterator();
           it.increment(error)) {
        if (!it->is_regular_file(error)) continue;
        const std::string name = base.prefix + it->path().lexically_relative(base.folder).generic_string();
        if (base.prefix.empty() && Shadowed(name)) continue;
        if (EndsWith(name, kTestFileSuffix) && StartsWith(name, folder)) out.insert(name);
      }
    }
  }

 private:
  bool Shadowed(const std::string& name) const {
    for (const Base& base : m_Bases) {
      if (!base.prefix.empty() && StartsWith(name, base.prefix)) return true;
    }
    return false;
  }
  std::vector<Base> m_Bases;
};

}  // namespace

std::vector<std::string> FindTestAssets(const fs::path& assetRoot, const std::vector<std::string>& paths) {
  AssetTree tree(assetRoot);
  framework::ResourceManager resources(assetRoot);
  std::set<std::string> found;
  if (paths.empty()) tree.TestsBelow(kDefaultTestFolder, found);
  for (const std::string& path : paths) {
    std::error_code error;
    std::string assetName;
    if (fs::exists(path, error)) {
      assetName = tree.AssetNameOf(path);
      // The root itself also has an empty name, so equivalent tells it from a path outside.
      if (assetName.empty() && !fs::equivalent(path, assetRoot, error)) {
        throw std::runtime_error("The test path '" + path + "' is outside the asset root '" + assetRoot.string() +
                                 "': test files are assets of the game.");
      }
      if (fs::is_regular_file(path, error)) {
        found.insert(assetName);
        continue;
      }
    } else {
      assetName = path;
      while (!assetName.empty() && assetName.back() == '/') assetName.pop_back();
      bool isAsset = false;
      try {
        isAsset = resources.HasAsset(assetName);
      } catch (const std::exception&) {
        // A name the resource manager throws on is tried as a folder below, and reported there if
        // nothing matches.
        isAsset = false;
      }
      if (isAsset) {
        found.insert(assetName);
        continue;
      }
    }
    const std::size_t before = found.size();
    tree.TestsBelow(assetName.empty() ? std::string() : assetName + "/", found);
    if (found.size() == before) {
      throw std::runtime_error("The test path '" + path + "' names no test file (*" + kTestFileSuffix +
                               ") in the asset root '" + assetRoot.string() + "'.");
    }
  }
  return {found.begin(), found.end()};
}

}  // namespace runner
