// brk-pack on small asset folders: deterministic output, signing with a key
// file, manifest errors, and folders that try to leave their root.
#include <gtest/gtest.h>

#include <filesystem>

#include "framework/resource/resource_manager.h"
#include "framework/resource/version_list.h"
#include "tests/framework/support/tool_runner.h"
#include "tests/framework/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using brktest::ReadText;
using brktest::RunTool;
using brktest::WriteText;

// Runs the brk-pack program on a small asset folder and judges it by exit status, printed text and
// the files it leaves. The fixture writes the assets and this manifest into a temporary folder,
// and Build runs the tool on them with fixed version numbers. The results are then read back
// through the framework's own ResourceManager and ParseVersionList, so the tool and the runtime
// are held to the same format. In the manifest the empty include takes in what the Lua pack does
// not name, such as Boot.scene, while the loose entry keeps notes.txt out of the packs.
constexpr const char* kManifest = R"({ "packs": [ { "name": "base", "group": "Base", "include": ["Assets/GameMain/Lua/"] },
                                                 { "name": "main", "include": [""] } ],
                                      "loose": ["notes.txt"] })";

class BrkPackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Exe = brktest::Env("BRK_PACK_EXE");
    WriteText(In("Assets/GameMain/Lua/Base/LuaLaunch.lua.bytes"), "print('hi')");
    WriteText(In("Assets/GameMain/UI/Form.template"), "{}");
    WriteText(In("Boot.scene"), "{}");
    WriteText(In("notes.txt"), "not packed");
    WriteText(m_Dir.Path() / "manifest.json", kManifest);
  }
  fs::path In(const std::string& name) const { return m_Dir.Path() / "in" / name; }
  // Writes to the folder `out` under the temporary root. The manifest is read from disk on each
  // run, so a test changes it by rewriting manifest.json before the call. Extra arguments go last,
  // after the fixed ones.
  brktest::ToolRun Build(const std::string& out, std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {m_Exe, "build", "--input", (m_Dir.Path() / "in").string(), "--output",
                                     (m_Dir.Path() / out).string(), "--manifest", (m_Dir.Path() / "manifest.json").string(),
                                     "--game-version", "1.4.2", "--build", "10", "--resource-version", "37"};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunTool(args);
  }

  framework::test::TempDir m_Dir;
  std::string m_Exe;
};

TEST_F(BrkPackTest, PacksDeterministicallyIntoAPlayableRoot) {
  const auto first = Build("out1");
  ASSERT_EQ(first.status, 0) << first.output;
  EXPECT_NE(first.output.find("[1/2] pack 'base'"), std::string::npos) << first.output;
  ASSERT_EQ(Build("out2", {"--quiet"}).status, 0);
  for (const auto& entry : fs::directory_iterator(m_Dir.Path() / "out1")) {
    // Both runs had the same input and versions, so files of the same name must match byte for
    // byte. The --quiet of the second run may change what is printed but not what is written.
    EXPECT_EQ(ReadText(entry.path()), ReadText(m_Dir.Path() / "out2" / entry.path().filename()))
        << entry.path().filename();
  }
  // The output folder is used directly as an asset root, with no unpacking step between.
  framework::ResourceManager resources(m_Dir.Path() / "out1");
  EXPECT_EQ(resources.ReadAllBytes("Assets/GameMain/Lua/Base/LuaLaunch.lua.bytes"), "print('hi')");
  EXPECT_TRUE(resources.HasAsset("Boot.scene"));
  EXPECT_FALSE(resources.HasAsset("notes.txt"));
  // A loose file is copied beside the packs under its own name; the resource manager does not
  // count it as an asset.
  EXPECT_EQ(ReadText(m_Dir.Path() / "out1/notes.txt"), "not packed");
  const auto list = framework::ParseVersionList(ReadText(m_Dir.Path() / "out1/version.list"), "list");
  EXPECT_EQ(list.InternalResourceVersion, 37);
  EXPECT_EQ(list.Find("base")->Group, "Base");
  const std::string reply = ReadText(m_Dir.Path() / "out1/version.json");
  // The reply must state the exact byte size of the version.list next to it, so the expected text
  // is built from the file itself.
  EXPECT_NE(reply.find("\"VersionListLength\":" + std::to_string(ReadText(m_Dir.Path() / "out1/version.list").size())),
            std::string::npos)
      << reply;
}

TEST_F(BrkPackTest, SignsWithAKeyFromAFile) {
  const fs::path key = m_Dir.Path() / "signing.pem";
  const auto made = RunTool({m_Exe, "keygen", "--private", key.string()});
  ASSERT_EQ(made.status, 0) << made.output;
  // The private key must give no permission at all to group or others; the mask leaves out the
  // owner's bits.
  EXPECT_EQ(fs::status(key).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
  // An Ed25519 public key is 32 bytes, so its hex form is the first 64 characters of the output.
  // The pubkey command must derive the same text from the private key file.
  const std::string publicHex = made.output.substr(0, 64);
  EXPECT_EQ(RunTool({m_Exe, "pubkey", "--key", key.string()}).output.substr(0, 64), publicHex);
  ASSERT_EQ(Build("signed", {"--key", key.string()}).status, 0);
  // Passing the public key makes the parser check the list against it, which ties the key printed
  // by keygen to the signature made by build.
  const auto list = framework::ParseVersionList(ReadText(m_Dir.Path() / "signed/version.list"), "list",
                                                framework::ParsePublicKeyHex(publicHex, "key"));
  EXPECT_TRUE(list.Signed);
  WriteText(m_Dir.Path() / "bad.pem", "not a key");
  const auto bad = Build("bad", {"--key", (m_Dir.Path() / "bad.pem").string()});
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.output.find("not an Ed25519 private key"), std::string::npos) << bad.output;
}

TEST_F(BrkPackTest, RefusesWhatItCanNotPackSafely) {
  // This manifest claims just the Lua folder, so Boot.scene and Form.template belong to no pack.
  // That is an error rather than a silent omission.
  WriteText(m_Dir.Path() / "manifest.json", R"({ "packs": [ { "name": "lua", "include": ["Assets/GameMain/Lua/"] } ] })");
  auto run = Build("x");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("is included by no pack"), std::string::npos) << run.output;

  WriteText(m_Dir.Path() / "manifest.json", R"({ "packs": "all" })");
  run = Build("x");
  EXPECT_NE(run.output.find("'packs' must be a non-empty array"), std::string::npos) << run.output;

  // The good manifest is put back so that the link is the one thing left to refuse.
  WriteText(m_Dir.Path() / "manifest.json", kManifest);
  WriteText(m_Dir.Path() / "secret.txt", "outside");
  // The link lies inside the input folder but its target is one level above it. The target exists,
  // so the refusal is about where it leads and not about a missing file.
  fs::create_symlink(m_Dir.Path() / "secret.txt", In("Assets/link.txt"));
  run = Build("x");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("leads outside the asset folder"), std::string::npos) << run.output;
}

}  // namespace
