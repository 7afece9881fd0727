/*
 * Exercises ResourceManager on a loose asset root in a temporary folder: queued loads, immediate
 * loads, binary reads, name checks, link files, decoders and reference counts. LoadAsset only
 * queues a request; Update carries it out and calls back, and the fixture's callbacks append each
 * outcome to `results`, which the tests then inspect. LoadAssetNow skips the queue but shares the
 * same cache and reference counts. Refusals appear as a FrameworkException from direct calls and
 * as a failure callback from queued ones.
 */
#include "framework/resource/resource_manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "framework/core/exception.h"
#include "framework/resource/asset_name.h"
#include "tests/framework/support/test_support.h"

namespace framework {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::WriteFile;

// Ends in both ".bytes" and ".lua.bytes", which the decoder test relies on.
constexpr const char* kLaunch = "Assets/GameMain/Lua/Base/LuaLaunch.lua.bytes";

// What one load ended with.
struct Result {
  std::string assetName;
  bool success = false;
  std::shared_ptr<engine::Asset> asset;
  LoadResourceStatus status = LoadResourceStatus::Success;
  std::string message;
  std::any userData;
};

// Gives each test a fresh root with a few small files and a manager over it. The root is a
// subfolder of the temporary folder, so "outside.txt" can lie next to it as the target of names
// that try to leave.
class ResourceManagerTest : public ::testing::Test {
 protected:
  ResourceManagerTest() {
    root = dir.Path() / "root";
    WriteFile(root / kLaunch, "print('launch')");
    WriteFile(root / "Assets/GameMain/a.bytes", "AAAA");
    WriteFile(root / "Assets/GameMain/b.bytes", "BB");
    WriteFile(root / "Assets/GameMain/empty.bytes", "");
    WriteFile(dir.Path() / "outside.txt", "secret");
    manager = std::make_unique<ResourceManager>(root);
  }

  // Both callbacks write to the same vector, so its order is the order in which loads ended,
  // successes and failures mixed. They capture the fixture, which therefore has to outlive the
  // loads.
  LoadAssetCallbacks Callbacks() {
    LoadAssetCallbacks callbacks;
    callbacks.LoadAssetSuccess = [this](const std::string& name, const std::shared_ptr<engine::Asset>& asset,
                                        float duration, const UserData& userData) {
      EXPECT_GE(duration, 0.0F);
      results.push_back({name, true, asset, LoadResourceStatus::Success, "", userData});
    };
    callbacks.LoadAssetFailure = [this](const std::string& name, LoadResourceStatus status, const std::string& message,
                                        const UserData& userData) {
      results.push_back({name, false, nullptr, status, message, userData});
    };
    return callbacks;
  }

  // Without a registered decoder a load yields a BytesAsset. For another type, or a null asset
  // after a failure, this returns a marker text, so the comparison fails readably instead of
  // dereferencing null.
  std::string BytesOf(const Result& result) {
    auto bytes = std::dynamic_pointer_cast<engine::BytesAsset>(result.asset);
    return bytes ? bytes->Bytes() : "<not a BytesAsset>";
  }

  TempDir dir;
  fs::path root;
  std::unique_ptr<ResourceManager> manager;
  std::vector<Result> results;
};

TEST_F(ResourceManagerTest, LoadSucceedsInALaterUpdateWithItsUserData) {
  // The token is wrapped in std::string because std::any_cast needs the exact stored type; a bare
  // literal would be stored as a const char pointer.
  manager->LoadAsset(kLaunch, 100, Callbacks(), std::string("token"));
  EXPECT_TRUE(results.empty());  // never inside LoadAsset
  EXPECT_EQ(manager->LoadingAssetCount(), 1);
  // A single Update is enough to finish the load, and the request leaves the loading count with
  // it.
  manager->Update(0.016F, 0.016F);
  ASSERT_EQ(results.size(), 1U);
  EXPECT_TRUE(results[0].success);
  EXPECT_EQ(results[0].assetName, kLaunch);
  EXPECT_EQ(BytesOf(results[0]), "print('launch')");
  EXPECT_EQ(results[0].asset->GetName(), kLaunch);
  EXPECT_EQ(std::any_cast<std::string>(results[0].userData), "token");
  EXPECT_EQ(manager->LoadingAssetCount(), 0);
}

TEST_F(ResourceManagerTest, MissingAssetArrivesAsFailureNamingIt) {
  manager->LoadAsset("Assets/GameMain/none.bytes", 0, Callbacks(), 7);
  EXPECT_TRUE(results.empty());
  manager->Update(0, 0);
  ASSERT_EQ(results.size(), 1U);
  EXPECT_FALSE(results[0].success);
  // A well-formed name without a file is NotExist; a name that is refused gives AssetError
  // instead, as NamesLeavingTheRootAreRefused shows.
  EXPECT_EQ(results[0].status, LoadResourceStatus::NotExist);
  EXPECT_NE(results[0].message.find("'Assets/GameMain/none.bytes'"), std::string::npos) << results[0].message;
  EXPECT_EQ(std::any_cast<int>(results[0].userData), 7);
  EXPECT_FALSE(manager->HasAsset("Assets/GameMain/none.bytes"));
  EXPECT_FALSE(manager->HasAsset("Assets/GameMain"));  // a folder is not an asset
}

TEST_F(ResourceManagerTest, HigherPriorityFirstThenRequestOrder) {
  // The three requests of priority 100 come first in the order they were made (b, missing, a),
  // then kLaunch with 50, then the first request for a with 0. The missing file keeps its turn: a
  // failure is neither brought forward nor put off.
  const std::pair<const char*, int> requests[] = {{"Assets/GameMain/a.bytes", 0},
                                                  {"Assets/GameMain/b.bytes", 100},
                                                  {kLaunch, 50},
                                                  {"Assets/GameMain/missing.bytes", 100},
                                                  {"Assets/GameMain/a.bytes", 100}};
  for (const auto& [name, priority] : requests) manager->LoadAsset(name, priority, Callbacks(), priority);
  manager->Update(0, 0);
  std::vector<std::string> order;
  for (const Result& r : results) order.push_back(r.assetName);
  EXPECT_EQ(order, (std::vector<std::string>{"Assets/GameMain/b.bytes", "Assets/GameMain/missing.bytes",
                                             "Assets/GameMain/a.bytes", kLaunch, "Assets/GameMain/a.bytes"}));
}

TEST_F(ResourceManagerTest, LoadsRequestedByACallbackWaitForTheNextUpdate) {
  LoadAssetCallbacks chained = Callbacks();
  // Only the first load gets this callback; the one it requests uses the plain callbacks, so the
  // chain ends after one step.
  chained.LoadAssetSuccess = [this](const std::string& name, const std::shared_ptr<engine::Asset>& asset, float,
                                    const UserData&) {
    results.push_back({name, true, asset, LoadResourceStatus::Success, "", {}});
    manager->LoadAsset("Assets/GameMain/b.bytes", 0, Callbacks());
  };
  manager->LoadAsset("Assets/GameMain/a.bytes", 0, chained);
  manager->Update(0, 0);
  // The new request was queued while Update was running. Had that same Update picked it up, there
  // would be two results here, and a callback that always asks again could keep Update from
  // returning.
  EXPECT_EQ(results.size(), 1U);
  manager->Update(0, 0);
  ASSERT_EQ(results.size(), 2U);
  EXPECT_EQ(results[1].assetName, "Assets/GameMain/b.bytes");
}

TEST_F(ResourceManagerTest, NamesLeavingTheRootAreRefused) {
  // Two links lead out of the root, one to a file and one to a folder, and a third stays inside.
  // Checking the text of a name would not tell them apart, so the manager has to resolve them on
  // disk.
  fs::create_symlink(dir.Path() / "outside.txt", root / "Assets/link-out.txt");
  fs::create_directories(dir.Path() / "elsewhere");
  WriteFile(dir.Path() / "elsewhere/file.txt", "outside too");
  fs::create_directory_symlink(dir.Path() / "elsewhere", root / "Assets/dir-out");
  fs::create_symlink(root / "Assets/GameMain/a.bytes", root / "Assets/link-in.bytes");

  // Beyond the names that point outside, spellings that would reach a real asset are refused too,
  // such as a doubled slash or a leading "./", so that an asset has one name. The length 25 covers
  // the 23 characters of the path, a NUL and the "x"; without it the string would end at the NUL
  // and be a valid name.
  const std::string refused[] = {
      "",
      (dir.Path() / "outside.txt").string(),
      "../outside.txt",
      "Assets/../../outside.txt",
      "Assets\\..\\..\\outside.txt",
      "Assets//GameMain/a.bytes",
      "./Assets/GameMain/a.bytes",
      std::string("Assets/GameMain/a.bytes\0x", 25),
      "Assets/link-out.txt",
      "Assets/dir-out/file.txt",
  };
  for (const std::string& name : refused) {
    SCOPED_TRACE(name);
    // HasAsset answers false for a refused name, while the calls that need the file throw.
    EXPECT_FALSE(manager->HasAsset(name));
    try {
      manager->GetBinaryPath(name);
      ADD_FAILURE() << "GetBinaryPath accepted it";
    } catch (const FrameworkException& e) {
      // The message shows the name in its printable form, which matters for the entry with a NUL
      // in it.
      EXPECT_NE(std::string(e.what()).find("'" + PrintableAssetName(name) + "' is refused"), std::string::npos)
          << e.what();
    }
    EXPECT_THROW(manager->GetBinaryLength(name), FrameworkException);
    EXPECT_THROW(manager->LoadAssetNow(name), FrameworkException);
    // A refused name does not throw from LoadAsset either; it is queued and fails in the Update
    // after the loop.
    manager->LoadAsset(name, 0, Callbacks());
  }
  manager->Update(0, 0);
  ASSERT_EQ(results.size(), std::size(refused));
  // The callback receives the name as it was requested, so it has to go through PrintableAssetName
  // again before it can be found in the message.
  for (const Result& r : results) {
    EXPECT_FALSE(r.success);
    EXPECT_EQ(r.status, LoadResourceStatus::AssetError);
    EXPECT_NE(r.message.find("'" + PrintableAssetName(r.assetName) + "'"), std::string::npos) << r.message;
  }
  // A link that stays inside the root is an ordinary asset.
  EXPECT_TRUE(manager->HasAsset("Assets/link-in.bytes"));
  EXPECT_EQ(manager->ReadAllBytes("Assets/link-in.bytes"), "AAAA");
}

// A link file serves one asset folder from another folder, with the same
// confinement: nothing below the linked folder may lead out of it.
TEST_F(ResourceManagerTest, LinkFileServesAnAssetFolderFromElsewhere) {
  const fs::path scripts = dir.Path() / "src/Lua";
  WriteFile(scripts / "Base/LuaLaunch.lua.bytes", "print('from the source')");
  WriteFile(dir.Path() / "src/secret.txt", "not served");
  // This link lies inside the linked folder but points to a file above it, so it has to be refused
  // even though its own name looks like an ordinary script.
  fs::create_symlink(dir.Path() / "src/secret.txt", scripts / "Base/out.lua.bytes");
  // Also covers what the format tolerates: a comment line, an empty line and a slash at the end of
  // the asset folder.
  WriteFile(root / ResourceManager::kAssetLinksName, "# scripts from the source tree\n\nAssets/GameMain/Lua/ = " +
                                                        scripts.string() + "\n");
  // The link file is read at construction, so a second manager is needed; the fixture's own was
  // built before the file existed.
  ResourceManager linked(root);
  EXPECT_EQ(linked.ReadAllBytes(kLaunch), "print('from the source')");  // the root's own copy is not served
  EXPECT_EQ(linked.ReadAllBytes("Assets/GameMain/a.bytes"), "AAAA");   // outside the link: the root
  EXPECT_FALSE(linked.HasAsset("Assets/GameMain/Lua/../../../src/secret.txt"));
  EXPECT_FALSE(linked.HasAsset("Assets/GameMain/Lua/Base/out.lua.bytes"));
  EXPECT_THROW(linked.GetBinaryPath("Assets/GameMain/Lua/Base/out.lua.bytes"), FrameworkException);

  struct Case {
    std::string line;
    std::string said;
  } bad[] = {
      {"Assets/GameMain/Lua", "expected '<asset folder> = <folder>'"},
      {"Assets/GameMain/Lua = relative/path", "not an absolute path"},
      {"Assets/GameMain/Lua = " + (dir.Path() / "nowhere").string(), "does not exist"},
      {"../up = " + scripts.string(), "is refused"},
  };
  // Each pass overwrites the link file with one bad line. The constructor has to throw, naming the
  // reason and the line, instead of skipping the entry and serving the root's own copy.
  for (const Case& c : bad) {
    WriteFile(root / ResourceManager::kAssetLinksName, c.line + "\n");
    try {
      ResourceManager refused(root);
      ADD_FAILURE() << c.line << " was accepted";
    } catch (const FrameworkException& e) {
      EXPECT_NE(std::string(e.what()).find(c.said), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("line 1"), std::string::npos) << e.what();
    }
  }
}

TEST_F(ResourceManagerTest, DecodersAreChosenByLongestSuffix) {
  struct TextAsset : engine::Asset {
    TextAsset(std::string name, std::string text) : engine::Asset(std::move(name)), text(std::move(text)) {}
    std::string text;
  };
  // kLaunch matches both this suffix and the longer one registered next, while a.bytes matches
  // only this one.
  manager->RegisterAssetDecoder(".bytes", [](const std::string& name, std::string bytes) {
    return std::make_shared<TextAsset>(name, "bytes:" + bytes);
  });
  manager->RegisterAssetDecoder(".lua.bytes", [](const std::string& name, std::string bytes) {
    return std::make_shared<TextAsset>(name, "lua:" + bytes);
  });
  WriteFile(root / "broken.json", "{");
  WriteFile(root / "nothing.null", "x");
  manager->RegisterAssetDecoder(".json", [](const std::string&, std::string) -> std::shared_ptr<engine::Asset> {
    throw std::runtime_error("unexpected end of JSON");
  });
  manager->RegisterAssetDecoder(".null", [](const std::string&, std::string) { return nullptr; });
  // An empty decoder is refused when it is registered, not later when an asset would need it.
  EXPECT_THROW(manager->RegisterAssetDecoder(".x", AssetDecoder()), FrameworkException);

  // All four get the same priority, so the results keep this order and can be checked by index.
  for (const char* name : {kLaunch, "Assets/GameMain/a.bytes", "broken.json", "nothing.null"}) {
    manager->LoadAsset(name, 0, Callbacks());
  }
  manager->Update(0, 0);
  ASSERT_EQ(results.size(), 4U);
  EXPECT_EQ(std::dynamic_pointer_cast<TextAsset>(results[0].asset)->text, "lua:print('launch')");
  EXPECT_EQ(std::dynamic_pointer_cast<TextAsset>(results[1].asset)->text, "bytes:AAAA");
  EXPECT_EQ(results[2].status, LoadResourceStatus::AssetError);
  // The text of the decoder's exception is carried over after the asset name, so the cause reaches
  // the callback.
  EXPECT_EQ(results[2].message, "Can not decode asset 'broken.json': unexpected end of JSON");
  // A decoder that returns null without throwing counts as TypeError, and the load is still
  // reported as failed.
  EXPECT_EQ(results[3].status, LoadResourceStatus::TypeError);
  EXPECT_NE(results[3].message.find("'nothing.null'"), std::string::npos);
  EXPECT_EQ(manager->LoadedAssetCount(), 2);  // failures keep nothing
}

TEST_F(ResourceManagerTest, SameNameSharesOneAssetUntilUnloadedAsOften) {
  manager->LoadAsset("Assets/GameMain/a.bytes", 0, Callbacks());
  manager->LoadAsset("Assets/GameMain/a.bytes", 0, Callbacks());
  manager->Update(0, 0);
  ASSERT_EQ(results.size(), 2U);
  EXPECT_EQ(results[0].asset, results[1].asset);
  std::shared_ptr<engine::Asset> now = manager->LoadAssetNow("Assets/GameMain/a.bytes");
  EXPECT_EQ(now, results[0].asset);
  // Two queued loads and one immediate load make three references to one object, and each needs
  // its own UnloadAsset.
  EXPECT_EQ(manager->GetAssetReferenceCount("Assets/GameMain/a.bytes"), 3);

  manager->UnloadAsset(now);
  manager->UnloadAsset(results[0].asset);
  EXPECT_EQ(manager->GetAssetReferenceCount("Assets/GameMain/a.bytes"), 1);
  manager->UnloadAsset(results[1].asset);
  EXPECT_EQ(manager->LoadedAssetCount(), 0);
  // `results` still holds the object, yet the manager no longer knows it: its own count decides,
  // not the life of the shared_ptr.
  EXPECT_THROW(manager->UnloadAsset(results[1].asset), FrameworkException);  // unloaded as often as loaded
  EXPECT_THROW(manager->UnloadAsset(nullptr), FrameworkException);
  EXPECT_THROW(manager->UnloadAsset(std::make_shared<engine::BytesAsset>("foreign", "")), FrameworkException);

  // Once gone, the next load reads the file again into a new object.
  WriteFile(root / "Assets/GameMain/a.bytes", "changed");
  std::shared_ptr<engine::Asset> again = manager->LoadAssetNow("Assets/GameMain/a.bytes");
  // The old object is kept alive by `results`, so the new one can not have the same address by
  // chance and the comparison is reliable.
  EXPECT_NE(again, results[0].asset);
  EXPECT_EQ(std::dynamic_pointer_cast<engine::BytesAsset>(again)->Bytes(), "changed");
}

TEST_F(ResourceManagerTest, BinaryOperations) {
  // The path is resolved, so the expected value starts from the canonical root; a temporary folder
  // may itself be reached through a link.
  EXPECT_EQ(manager->GetBinaryPath("Assets/GameMain/a.bytes"),
            (fs::canonical(root) / "Assets/GameMain/a.bytes").string());
  EXPECT_EQ(manager->GetBinaryPath("Assets/GameMain/none.bytes"), "");
  EXPECT_EQ(manager->GetBinaryLength("Assets/GameMain/a.bytes"), 4);
  EXPECT_EQ(manager->GetBinaryLength("Assets/GameMain/empty.bytes"), 0);
  // A missing file gives -1, which keeps it apart from an empty one with length 0.
  EXPECT_EQ(manager->GetBinaryLength("Assets/GameMain/none.bytes"), -1);

  std::array<std::uint8_t, 8> buffer{};
  // Six bytes are asked for from index 2, which just fits the buffer of 8. The file has 4, so
  // indexes 2 to 5 are filled, 4 is returned and the last two stay zero.
  EXPECT_EQ(manager->LoadBinaryFromFileSystem("Assets/GameMain/a.bytes", buffer, 2, 6), 4);  // file is shorter
  EXPECT_EQ(std::string(buffer.begin(), buffer.end()), std::string("\0\0AAAA\0\0", 8));
  EXPECT_EQ(manager->LoadBinaryFromFileSystem("Assets/GameMain/a.bytes", buffer, 0, 3), 3);
  // The range is checked against the buffer: 4 + 5 is 9, more than its 8 bytes, and it throws
  // although the file's 4 bytes would have fitted.
  EXPECT_THROW(manager->LoadBinaryFromFileSystem("Assets/GameMain/a.bytes", buffer, 4, 5), FrameworkException);
  EXPECT_THROW(manager->LoadBinaryFromFileSystem("Assets/GameMain/a.bytes", buffer, -1, 2), FrameworkException);
  try {
    manager->LoadBinaryFromFileSystem("Assets/GameMain/none.bytes", buffer, 0, 1);
    FAIL();
  } catch (const FrameworkException& e) {
    EXPECT_NE(std::string(e.what()).find("'Assets/GameMain/none.bytes'"), std::string::npos);
  }
  EXPECT_EQ(manager->ReadAllBytes(kLaunch), "print('launch')");
}

// Oversized files are refused by their size alone (the test files are
// sparse: nothing of them is written or read).
TEST_F(ResourceManagerTest, AssetsLargerThanTheirKindAllowsAreRefusedUnread) {
  // Each size is one byte above the limit of its kind: 16777216 for a template and 536870912 for
  // other files.
  const struct {
    const char* name;
    std::uintmax_t size;
  } cases[] = {{"Assets/GameMain/UI/Huge.template", (16u << 20) + 1}, {"Assets/GameMain/Huge.bytes", (512u << 20) + 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // resize_file needs an existing file, so an empty one is written first and then extended.
    WriteFile(root / c.name, "");
    fs::resize_file(root / c.name, c.size);
    const std::string limit = std::to_string(ResourceManager::MaxAssetBytes(c.name));
    try {
      manager->LoadAssetNow(c.name);
      ADD_FAILURE() << "loaded";
    } catch (const FrameworkException& e) {
      EXPECT_THAT(e.what(), ::testing::HasSubstr(std::string("'") + c.name + "'"));
      EXPECT_THAT(e.what(), ::testing::HasSubstr("more than the " + limit + " bytes"));
    }
    // Reading the raw bytes obeys the same limit as loading the asset.
    EXPECT_THROW(manager->ReadAllBytes(c.name), FrameworkException);
  }
  EXPECT_EQ(ResourceManager::MaxAssetBytes("a/b.template"), 16u << 20);
  EXPECT_EQ(ResourceManager::MaxAssetBytes("Tables/Role.bytes"), 512u << 20);
}

TEST_F(ResourceManagerTest, ShutdownDropsWaitingLoadsAndTheCache) {
  manager->LoadAssetNow("Assets/GameMain/a.bytes");
  manager->LoadAsset("Assets/GameMain/b.bytes", 0, Callbacks());
  // The waiting load is dropped without a callback, neither success nor failure, so a caller can
  // not count on hearing about it after Shutdown. Update may still be called and finds nothing to
  // do.
  manager->Shutdown();
  manager->Update(0, 0);
  EXPECT_TRUE(results.empty());
  EXPECT_EQ(manager->LoadedAssetCount(), 0);
}

TEST_F(ResourceManagerTest, MisuseIsRefused) {
  EXPECT_THROW(ResourceManager(dir.Path() / "no-such-root"), FrameworkException);
  // A root has to be a folder; an existing file is refused like a missing one.
  EXPECT_THROW(ResourceManager(dir.Path() / "outside.txt"), FrameworkException);
  EXPECT_THROW(manager->LoadAsset(kLaunch, 0, LoadAssetCallbacks{}), FrameworkException);
}

}  // namespace
}  // namespace framework
