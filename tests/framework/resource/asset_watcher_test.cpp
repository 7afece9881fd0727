/*
 * Drives an AssetWatcher over real temporary folders: each test builds a root, changes files below
 * it and compares the whole vector that Poll() returns. The watcher has to exist before the
 * change, since what is on disk at its construction is the starting point and is not reported.
 * Names come back relative to the root with forward slashes. Poll() hands a change out once, so
 * the next call starts from nothing.
 */
#include "framework/resource/asset_watcher.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/framework/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using framework::AssetWatcher;
using framework::test::TempDir;
using framework::test::WriteFile;
using Names = std::vector<std::string>;

// The ways editors save a file: each must be seen once, by its asset name.
TEST(AssetWatcherTest, EverySaveStyleIsSeenOnceByAssetName) {
  struct Case {
    const char* style;
    void (*save)(const fs::path& file);
  } cases[] = {
      {"write in place", [](const fs::path& f) { WriteFile(f, "v2"); }},
      {"write a temp file and rename it over",
       [](const fs::path& f) {
         WriteFile(f.parent_path() / "tmp.swap", "v2");
         fs::rename(f.parent_path() / "tmp.swap", f);
       }},
      {"delete and write anew",
       [](const fs::path& f) {
         fs::remove(f);
         WriteFile(f, "v2");
       }},
      {"write twice", [](const fs::path& f) { WriteFile(f, "v2"), WriteFile(f, "v3"); }},
  };
  for (const auto& c : cases) {
    // A fresh root and watcher for each style keep the events of one style out of the next.
    TempDir root;
    const fs::path file = root.Path() / "Assets/GameMain/Lua/Base/Greeting.lua.bytes";
    WriteFile(file, "v1");
    AssetWatcher watcher(root.Path());
    EXPECT_EQ(watcher.Poll(), Names{}) << c.style;
    c.save(file);
    Names changed = watcher.Poll();
    // The temp file of the rename style is a file of its own and may be in the result; erasing it
    // lets one expectation fit every style, and does nothing where the name is absent.
    std::erase(changed, "Assets/GameMain/Lua/Base/tmp.swap");
    EXPECT_EQ(changed, Names{"Assets/GameMain/Lua/Base/Greeting.lua.bytes"}) << c.style;
    EXPECT_EQ(watcher.Poll(), Names{}) << c.style << ": reported once";
  }
}

TEST(AssetWatcherTest, FoldersMadeLaterAreWatchedAndScratchFilesIgnored) {
  TempDir root;
  AssetWatcher watcher(root.Path());
  fs::create_directories(root.Path() / "Assets/GameMain/DataTables/Story1");
  // Polling between the two steps gives the watcher its chance to take in the new folders, and
  // shows that a folder alone is not reported.
  EXPECT_EQ(watcher.Poll(), Names{});
  WriteFile(root.Path() / "Assets/GameMain/DataTables/Story1/RoleOccupation_Story1.txt", "1\t2");
  WriteFile(root.Path() / "Assets/GameMain/DataTables/Story1/.RoleOccupation_Story1.txt.swp", "x");
  WriteFile(root.Path() / "Assets/GameMain/DataTables/Story1/RoleOccupation_Story1.txt~", "x");
  EXPECT_EQ(watcher.Poll(), Names{"Assets/GameMain/DataTables/Story1/RoleOccupation_Story1.txt"});
}

// A linked folder is watched under its asset folder; the root's own copy of
// that folder is not the asset and is not reported.
TEST(AssetWatcherTest, LinkedFoldersReportTheirAssetNames) {
  TempDir root;
  TempDir scripts;
  WriteFile(scripts.Path() / "Base/LuaLaunch.lua.bytes", "v1");
  WriteFile(root.Path() / "AssetLinks.txt", "Assets/GameMain/Lua = " + scripts.Path().string() + "\n");
  WriteFile(root.Path() / "Assets/GameMain/Lua/Base/LuaLaunch.lua.bytes", "shadowed");
  AssetWatcher watcher(root.Path());
  WriteFile(scripts.Path() / "Base/LuaLaunch.lua.bytes", "v2");
  WriteFile(root.Path() / "Assets/GameMain/Lua/Base/LuaLaunch.lua.bytes", "still shadowed");
  WriteFile(root.Path() / "Boot.scene", "{}");
  EXPECT_EQ(watcher.Poll(), (Names{"Assets/GameMain/Lua/Base/LuaLaunch.lua.bytes", "Boot.scene"}));
}

TEST(AssetWatcherTest, ABadLinkFileIsRefusedWithItsLine) {
  TempDir root;
  WriteFile(root.Path() / "AssetLinks.txt", "Assets/GameMain/Lua = relative/folder\n");
  try {
    // The refusal has to come from the constructor, before any Poll(). FAIL() returns from the
    // test instead of throwing, so the handler below does not swallow it.
    AssetWatcher watcher(root.Path());
    FAIL() << "a relative link folder must be refused";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("AssetLinks.txt"), std::string::npos) << e.what();
  }
}

}  // namespace
