// The demo end to end: packed by brk-pack, served by brk-serve, played by
// brackenly, which checks the version, downloads with progress, verifies,
// swaps in and plays the new scripts; a tampered server fails safely and the
// old resources stay playable.
#include <gtest/gtest.h>

#include <filesystem>
#include <chrono>
#include <string>
#include <thread>

#include "framework/resource/resource_manager.h"
#include "tests/framework/support/tool_runner.h"
#include "tests/framework/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using brktest::ReadText;
using brktest::RunTool;
using brktest::Server;
using brktest::WriteText;

// Plays a whole resource update with the real programs: brk-pack builds two versions of the demo,
// brk-serve offers one of them, and the game runs against it with a folder of its own for
// downloaded data. Prepare must come first, as it starts the server whose port is written into
// both builds; Publish then chooses the version on offer, and Play runs the game. Version 2
// differs from version 1 by a script line that prints this marker, so finding the marker in the
// game's output proves that the new scripts ran.
constexpr const char* kMarker = "[update-test] resource version 2";

// Changes the first match and fails the test when there is none, so a reworded Boot.scene is
// noticed instead of leaving the build with its old settings. It returns void because ASSERT_NE
// leaves the function with a plain return.
void ReplaceOnce(std::string& text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
}

class UpdateDemoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Pack = brktest::Env("BRK_PACK_EXE");
    m_Game = brktest::Env("BRACKENLY_EXE");
    m_Serve = brktest::Env("BRK_SERVE_EXE");
    const fs::path root = m_Dir.Path();
    fs::create_directories(root / "server");
    // A stand-by reply, so that the file named by --version-reply exists when Prepare starts the
    // server; Publish overwrites it later.
    WriteText(root / "server/version.json", "{}");
    const auto made = RunTool({m_Pack, "keygen", "--private", (root / "signing.pem").string()});
    ASSERT_EQ(made.status, 0) << made.output;
    // The first 64 characters are the 32-byte public key in hex. MakeInput writes it into the
    // scene that the game starts from.
    m_PublicKey = made.output.substr(0, 64);
    WriteText(root / "manifest.json", R"({ "packs": [
      { "name": "scripts", "group": "Base", "include": ["Assets/GameMain/Lua/"] },
      { "name": "main", "include": [""] } ] })");
  }

  // The demo as a packed, updatable build asking the server on `port`.
  void MakeInput(const fs::path& in, int port, bool version2) {
    fs::copy(brktest::Env("BRK_DEMO_ASSETS"), in, fs::copy_options::recursive);
    // The build's root links its scripts in from the source tree: this copy
    // gets its own, so version 2 can change them.
    fs::remove(in / framework::ResourceManager::kAssetLinksName);
    fs::copy(fs::path(brktest::Env("BRK_SOURCE_DIR")) / "demo/assets/Assets/GameMain/Lua", in / "Assets/GameMain/Lua",
             fs::copy_options::recursive);
    std::string boot = ReadText(fs::path(brktest::Env("BRK_SOURCE_DIR")) / "demo/builtin/Boot.scene");
    // The three replacements turn the source scene into that of a shipped build: editor resource
    // mode off, resource mode 2 with the public key for version lists, and the build info taken
    // from the BuildInfo.json written below.
    ReplaceOnce(boot, R"("editorResourceMode": true)", R"("editorResourceMode": false)");
    ReplaceOnce(boot, R"({ "type": "ResourceComponent" })",
                R"({ "type": "ResourceComponent", "resourceMode": 2, "versionListPublicKey": ")" + m_PublicKey + R"(" })");
    ReplaceOnce(boot, R"("m_BuildInfoTextAsset": "Builtin/BuildInfo.json")", R"("m_BuildInfoTextAsset": "BuildInfo.json")");
    WriteText(in / "Boot.scene", boot);
    // The version check address holds the port as text, so a build works just with a server on
    // that same port.
    WriteText(in / "BuildInfo.json", R"({ "GameVersion": "0.1.0", "InternalGameVersion": 1,
      "CheckVersionUrl": "http://127.0.0.1:)" + std::to_string(port) + R"(/version?build={0}" })");
    if (version2) {
      const fs::path launch = in / "Assets/GameMain/Lua/Base/LuaLaunch.lua.bytes";
      // The marker is put in front of the existing script, so version 2 still runs the rest of it.
      WriteText(launch, std::string("print(\"") + kMarker + "\")\n" + ReadText(launch));
    }
  }
  brktest::ToolRun Pack(const std::string& name, int resourceVersion, const std::string& key) {
    const fs::path root = m_Dir.Path();
    std::vector<std::string> args = {m_Pack, "build", "--quiet", "--input", (root / ("in-" + name)).string(),
                                     "--output", (root / ("out-" + name)).string(), "--manifest",
                                     (root / "manifest.json").string(), "--game-version", "0.1.0", "--build", "1",
                                     "--resource-version", std::to_string(resourceVersion), "--update-url",
                                     "http://127.0.0.1:" + std::to_string(m_Port) + "/game"};
    // An empty key leaves --key out, and the version list is then packed unsigned.
    if (!key.empty()) args.insert(args.end(), {"--key", key});
    return RunTool(args);
  }
  // Publishes a brk-pack output as docs/publishing.md lays it out.
  void Publish(const std::string& name, int resourceVersion) {
    const fs::path out = m_Dir.Path() / ("out-" + name);
    // Resource version 2 of game version 0.1.0 goes to server/game/0_1_0_2/Android. The
    // "server/game" part answers to the /game at the end of the --update-url given in Pack.
    const fs::path folder = m_Dir.Path() / "server/game" / ("0_1_0_" + std::to_string(resourceVersion)) / "Android";
    fs::create_directories(folder);
    for (const auto& entry : fs::directory_iterator(out)) {
      // Just the .z files are downloads; the rest of the output stays behind. Overwriting lets a
      // version be published again.
      if (entry.path().extension() == ".z") fs::copy_file(entry.path(), folder / entry.path().filename(), fs::copy_options::overwrite_existing);
    }
    // This copy is what switches the version on offer. It comes after the packs, so the reply does
    // not point to files that are not there yet, and a server already running can be given a new
    // version.
    fs::copy_file(out / "version.json", m_Dir.Path() / "server/version.json", fs::copy_options::overwrite_existing);
  }
  // The game starts from the version 1 build in each run. What differs is `persistent`: a new name
  // acts as a fresh install, while a repeated name carries on with what an earlier run left there.
  brktest::ToolRun Play(const std::string& persistent, int frames = 420) {
    return RunTool({m_Game, "run", "--assets", (m_Dir.Path() / "out-v1").string(), "--persistent",
                (m_Dir.Path() / persistent).string(), "--frames", std::to_string(frames)});
  }
  // Starts a server on the port already written into the builds, not on a free one. The server
  // from Prepare must be stopped first, or the port is still taken.
  std::unique_ptr<Server> Serve(std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {m_Serve, "--root", (m_Dir.Path() / "server").string(), "--port",
                                     std::to_string(m_Port), "--version-reply",
                                     (m_Dir.Path() / "server/version.json").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return std::make_unique<Server>(args);
  }
  // Starts a server on a free port, builds and packs both versions for it.
  std::unique_ptr<Server> Prepare(bool signVersion2 = true) {
    // Port 0 asks the system for a free port. The server has to be up before the inputs are made,
    // since its real port goes into the version check address and the update address.
    auto server = std::make_unique<Server>(std::vector<std::string>{
        m_Serve, "--root", (m_Dir.Path() / "server").string(), "--port", "0", "--version-reply",
        (m_Dir.Path() / "server/version.json").string()});
    m_Port = server->Port();
    const std::string key = (m_Dir.Path() / "signing.pem").string();
    MakeInput(m_Dir.Path() / "in-v1", m_Port, false);
    MakeInput(m_Dir.Path() / "in-v2", m_Port, true);
    EXPECT_EQ(Pack("v1", 1, key).status, 0);
    const auto packed = Pack("v2", 2, signVersion2 ? key : "");
    EXPECT_EQ(packed.status, 0) << packed.output;
    return server;
  }

  framework::test::TempDir m_Dir;
  std::string m_Pack, m_Game, m_Serve, m_PublicKey;
  int m_Port = 0;
};

TEST_F(UpdateDemoTest, PlaysFromPacksAndUpdatesItselfFromBrkServe) {
  auto server = Prepare();
  Publish("v1", 1);
  // The server offers the version the build ships with, so there is nothing newer to fetch and the
  // marker must be absent.
  const auto offline = Play("p-same");
  EXPECT_EQ(offline.status, 0) << offline.output;
  EXPECT_NE(offline.output.find("[LuaLaunch]"), std::string::npos) << "plays from the packs it ships\n" << offline.output;
  EXPECT_EQ(offline.output.find(kMarker), std::string::npos);

  Publish("v2", 2);
  // Another persistent folder, so this run owes nothing to the one before.
  const auto updated = Play("p-update");
  EXPECT_EQ(updated.status, 0) << updated.output;
  EXPECT_NE(updated.output.find(kMarker), std::string::npos) << updated.output;
  EXPECT_NE(updated.output.find("Resource version 2 is in use."), std::string::npos) << updated.output;
  EXPECT_NE(updated.output.find("Resource 'scripts' is updated: Updating resources 1/1"), std::string::npos)
      << "progress shown\n" << updated.output;
  EXPECT_TRUE(fs::exists(m_Dir.Path() / "p-update/Resources/version.list"));
}

TEST_F(UpdateDemoTest, ATamperedServerFailsSafelyAndTheOldResourcesStayPlayable) {
  auto server = Prepare();
  Publish("v2", 2);
  // Frees the port for the faulty server, which must answer at the address inside the builds.
  server.reset();
  {
    auto corrupting = Serve({"--corrupt", ".pack.z"});
    const auto run = Play("p", 200);
    EXPECT_EQ(run.status, 3) << "the run ends still updating\n" << run.output;
    EXPECT_EQ(run.output.find("[LuaLaunch]"), std::string::npos) << run.output;
    // The pack is tried three times before the update gives up, and no version.list may be put in
    // place after that.
    EXPECT_NE(run.output.find("failed (3 of 3)"), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(m_Dir.Path() / "p/Resources/version.list"));
  }
  // The server is back to the resources the build ships with: they play.
  Publish("v1", 1);
  auto good = Serve();
  // The same folder as the failed run: whatever that run left behind must not keep the shipped
  // resources from playing.
  const auto run = Play("p");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("[LuaLaunch]"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find(kMarker), std::string::npos) << run.output;
}

TEST_F(UpdateDemoTest, AKillDuringTheDownloadLeavesAUsableSetAndTheNextRunFinishes) {
  auto server = Prepare();
  Publish("v2", 2);
  server.reset();
  {
    auto slow = Serve({"--slow", "4000"});
    // Started as a child instead of through Play, which would wait for the run to end and leave no
    // chance to kill it midway.
    brktest::Child game({m_Game, "run", "--assets", (m_Dir.Path() / "out-v1").string(), "--persistent",
                         (m_Dir.Path() / "p").string(), "--frames", "3000"});
    // Killed while a pack is on its way (its partial file exists).
    const fs::path staging = m_Dir.Path() / "p/Resources/staging";
    bool downloading = false;
    // Waits for the partial file instead of a fixed time, so the kill falls inside a download.
    // With 5 ms between looks, 4000 rounds give up after about 20 seconds.
    for (int i = 0; i < 4000 && !downloading; ++i) {
      std::error_code ec;
      // The staging folder does not exist at first. With the error code the iterator then comes
      // out empty, where the plain form would throw.
      for (const auto& entry : fs::directory_iterator(staging, ec)) {
        downloading = downloading || entry.path().extension() == ".download";
      }
      if (!downloading) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(downloading);
    game.Kill();
  }
  EXPECT_FALSE(fs::exists(m_Dir.Path() / "p/Resources/version.list")) << "the old set is still the one in use";
  auto good = Serve();
  // Carries on in the folder of the killed run, so the partial download is still there when the
  // update starts again.
  const auto run = Play("p");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find(kMarker), std::string::npos) << run.output;
}

TEST_F(UpdateDemoTest, AnUnsignedVersionListIsRefused) {
  // Version 1 is still signed; just the list on offer lacks a signature. The scene holds a public
  // key, so the game must refuse the list in the version check, before it plays or leaves a
  // pending list.
  auto server = Prepare(/*signVersion2=*/false);
  Publish("v2", 2);
  const auto run = Play("p", 150);
  EXPECT_EQ(run.status, 3) << "the run ends in the version check\n" << run.output;
  EXPECT_NE(run.output.find("it is not signed"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("[LuaLaunch]"), std::string::npos) << run.output;
  EXPECT_FALSE(fs::exists(m_Dir.Path() / "p/Resources/version.list.pending"));
}

}  // namespace
