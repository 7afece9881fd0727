// The Lua host's sprite, texture and material loaders over a real asset
// root: load, answer a second request from the store, de-duplicate loads in
// flight, unload, fail, and shut down with the host.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/framework/support/test_support.h"
#include "tests/game/luahost/luahost_fixture.h"

namespace Brackenly::test {
namespace {

// A 4 x 2 raw texture (BRKT, width, height, RGBA bytes).
std::string RawTexture() {
  // The result is 44 bytes: 4 for the tag, 8 for the two sizes and 32 for the pixels.
  std::string bytes = "BRKT";
  for (std::uint32_t v : {4u, 2u}) {
    // Sizes are written lowest byte first whatever the machine's byte order, so 4 becomes 04 00 00
    // 00.
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  }
  bytes.append(4 * 2 * 4, '\x7f');
  return bytes;
}

// Note() builds a callback that appends its tag and the asset name, and Log() joins the entries
// with semicolons. The expected strings below therefore check both the number and the order of
// callbacks.
constexpr const char* kLaunch = R"lua(
  log = {}
  function InitLuaFramework() end
  function Note(tag) return function(name) log[#log + 1] = tag .. " " .. name end end
  function Log() return table.concat(log, ";") end
)lua";

class LuaUILoadersTest : public LuaHostTest {
 protected:
  // Files and the launch script are written before StartHost(). The callbacks are set after it,
  // because Note() comes from that script.
  void SetUp() override {
    LuaHostTest::SetUp();
    Boot();
    const auto atlasDir = AssetRoot() / "Assets/GameMain/Texture/UITextures/Atlas";
    framework::test::WriteFile(atlasDir / "Common.rawtex", RawTexture());
    // Two 2 x 2 sprites side by side fill the 4 x 2 texture: Close covers x 0 to 2 and Ok covers x
    // 2 to 4.
    framework::test::WriteFile(atlasDir / "Common_scriptable.asset", R"({
      "texture": "Assets/GameMain/Texture/UITextures/Atlas/Common.rawtex",
      "sprites": [ { "name": "Close", "rect": [0, 0, 2, 2] }, { "name": "Ok", "rect": [2, 0, 2, 2] } ] })");
    // The file exists but is not valid JSON, so this failure differs from that of a missing file.
    framework::test::WriteFile(AssetRoot() / "Assets/GameMain/Texture/Scene/Atlas/Bad_scriptable.asset", "{ nope");
    framework::test::WriteFile(AssetRoot() / "Assets/GameMain/UI/Photos/Cat.rawtex", RawTexture());
    // The same asset name in another folder, for the test that keys textures by name alone.
    framework::test::WriteFile(AssetRoot() / "Assets/GameMain/UI/Other/Cat.rawtex", RawTexture());
    framework::test::WriteFile(AssetRoot() / "Assets/GameMain/Materials/Glow.mat", R"({ "shader": "UI/Glow" })");
    WriteScript("Base/LuaLaunch", kLaunch);
    StartHost();
    Run(R"lua(
      local mgr = Brackenly.GameEntry.LuaMgr
      sprites, textures, materials = mgr.GetLuaUISpriteHelper, mgr.GetLuaUITextureHelper, mgr.GetLuaUIMaterialHelper
      sprites:LuaSetInit(Note("ok"), Note("failed"))
      textures:LuaSetInit(Note("ok"), Note("failed"))
      materials:LuaSetInit(Note("ok"), Note("failed"))
    )lua");
  }
  // The text crosses over through the global logText. A question mark means no string arrived,
  // which keeps that case apart from an empty log.
  std::string Log() {
    Run("logText = Log()");
    return Global<std::string>("logText").value_or("?");
  }
  void Frames(int n = 2) {
    for (int i = 0; i < n; ++i) Step();
  }
};

TEST_F(LuaUILoadersTest, AtlasLoadsOnceAndServesItsSprites) {
  Run(R"lua(
    sprites:LoadSpriteAtlas("Common")
    sprites:LoadSpriteAtlas("Common")          -- in flight: the pending load answers
    assert(sprites:GetSprite("Common", "Close") == nil)
  )lua");
  // Nothing is reported inside the requesting call while the atlas still has to be loaded.
  EXPECT_EQ(Log(), "");
  Frames();
  // Two requests, one entry: the second joined the pending load and got no callback of its own.
  EXPECT_EQ(Log(), "ok Common");
  Run(R"lua(
    local close = sprites:GetSprite("Common", "Close")
    assert(close ~= nil and close.Name == "Close", tostring(close))
    assert(sprites:GetSprite("Common", "Nope") == nil)
    assert(sprites:GetSprite("Other", "Close") == nil)
    sprites:LoadSpriteAtlas("Common")          -- stored: answered inside the call
    assert(Log() == "ok Common;ok Common")
    sprites:LoadSceneSpriteAtlas("Common")     -- one set of names for UI and scene atlases
  )lua");
  // The third entry appears without a frame in between, so the scene request was answered from the
  // stored UI atlas.
  EXPECT_EQ(Log(), "ok Common;ok Common;ok Common");
  auto* helper = GameEntry::LuaMgr()->GetLuaUISpriteHelper();
  EXPECT_EQ(helper->GetSpriteData("Common")->keys, (std::vector<std::string>{"Close", "Ok"}));
}

TEST_F(LuaUILoadersTest, ClearingUnloadsAndALaterLoadLoadsAgain) {
  Run(R"lua(sprites:LoadSpriteAtlas("Common"))lua");
  Frames();
  auto* helper = GameEntry::LuaMgr()->GetLuaUISpriteHelper();
  // Kept across the clear, so the old record can still be examined once the store has let go of
  // it.
  auto data = helper->GetSpriteData("Common");
  ASSERT_NE(data, nullptr);
  Run(R"lua(
    sprites:ClaerSpriteData("Common")
    sprites:ClaerSpriteData("Never")           -- not stored: nothing
    assert(sprites:GetSprite("Common", "Close") == nil)
    sprites:LoadSpriteAtlas("Common")
  )lua");
  EXPECT_TRUE(data->Target().empty());  // its table was emptied
  // The new request starts a real load, because clearing removed the stored entry that would have
  // answered it.
  EXPECT_TRUE(helper->IsLoading("Common"));
  Frames();
  EXPECT_EQ(Log(), "ok Common;ok Common");
  Run(R"lua(sprites:ClearAllSprite() assert(sprites:GetSprite("Common", "Ok") == nil))lua");
  EXPECT_EQ(helper->StoredCount(), 0);
}

TEST_F(LuaUILoadersTest, FailuresReachTheFailureFunctionAndMayBeRetried) {
  Run(R"lua(
    sprites:LoadSceneSpriteAtlas("Bad")
    sprites:LoadSpriteAtlas("Missing")
    textures:LoadTexture("UI/Photos", "Nope", "rawtex")
    materials:LoadMaterial("Materials", "Nope")
  )lua");
  Frames();
  // The callbacks get only the asset name, with neither folder nor kind, so the missing texture
  // and the missing material leave identical entries.
  EXPECT_EQ(Log(), "failed Bad;failed Missing;failed Nope;failed Nope");
  // A failure is not remembered: asking again runs the load again and reports a second time.
  Run(R"lua(sprites:LoadSpriteAtlas("Missing"))lua");  // tries again
  Frames();
  EXPECT_EQ(Log(), "failed Bad;failed Missing;failed Nope;failed Nope;failed Missing");
  EXPECT_EQ(GameEntry::LuaMgr()->GetLuaUISpriteHelper()->StoredCount(), 0);
}

TEST_F(LuaUILoadersTest, TexturesAndMaterialsAreKeyedByAssetName) {
  Run(R"lua(
    textures:LoadTexture("UI/Photos", "Cat", "rawtex")
    materials:LoadMaterial("Materials", "Glow")
  )lua");
  Frames();
  Run(R"lua(
    local cat = textures:GetTexture("Cat")
    assert(cat ~= nil and cat.Width == 4, tostring(cat))
    textures:LoadTexture("UI/Other", "Cat", "rawtex")   -- same name: answered with the first
    assert(textures:GetTexture("Cat").Name == cat.Name)
    assert(materials:GetMaterial("Glow") ~= nil)
    assert(materials:GetMaterial("Nope") == nil)
    textures:ClearTextureData("Cat")
    materials:ClearAllMaterial()
    assert(textures:GetTexture("Cat") == nil and materials:GetMaterial("Glow") == nil)
  )lua");
  // The last entry belongs to the request for UI/Other. It was answered within the call with the
  // texture from UI/Photos, as the folder is not part of the key.
  EXPECT_EQ(Log(), "ok Cat;ok Glow;ok Cat");
}

TEST_F(LuaUILoadersTest, ShutdownClearsAndDropsTheCallbacks) {
  Run(R"lua(textures:LoadTexture("UI/Photos", "Cat", "rawtex"))lua");
  Frames();
  Run(R"lua(
    textures:Shutdown()
    assert(textures:GetTexture("Cat") == nil)
  )lua");
  // Loading after Shutdown() raises no error, but its outcome is not reported, so the log keeps
  // just the entry from before.
  Run(R"lua(textures:LoadTexture("UI/Photos", "Cat", "rawtex"))lua");
  Frames();
  EXPECT_EQ(Log(), "ok Cat");  // no callback after Shutdown
}

}  // namespace
}  // namespace Brackenly::test
