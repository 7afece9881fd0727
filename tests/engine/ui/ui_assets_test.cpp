// Font descriptors and animation clips from JSON.
#include <filesystem>
#include <fstream>
#include <map>

#include <gtest/gtest.h>

#include "engine/ui/text/rich_text_markup.h"
#include "engine/ui/text/text_layout.h"
#include "engine/ui/ui_asset_decoders.h"
#include "tests/engine/ui/ui_test_support.h"

namespace engine {
namespace {

// Decodes font descriptors and animation clips from JSON text and checks both the results and the
// start of the error messages. Relative font names are looked up through load, which reads the
// assets map at each call; absolute paths are opened from disk and must lie in a system font
// folder. A refusal is an EngineException whose message names the asset, then the JSON path, then
// the reason. The map starts with one real font and one entry that is not a font, and a test may
// swap an entry before it decodes again.
class UiAssetTest : public ::testing::Test {
 protected:
  UiAssetTest() {
    // Holds the bytes of the real regular face, so a font from assets can be compared with the one
    // opened by path. The result of ReadFontFile is dereferenced at once, so the DejaVu files must
    // be installed.
    assets["Fonts/Main.ttf"] = std::make_shared<BytesAsset>("Fonts/Main.ttf", *ReadFontFile(test::kDejaVuSans));
    assets["Fonts/Broken.ttf"] = std::make_shared<BytesAsset>("Fonts/Broken.ttf", "not a font");
    // A null result for an unknown name is what leads to the 'does not exist' message. The lambda
    // captures this, so it must not outlive the fixture.
    load = [this](const std::string& name) -> std::shared_ptr<Asset> {
      auto it = assets.find(name);
      return it == assets.end() ? nullptr : it->second;
    };
  }
  std::map<std::string, std::shared_ptr<Asset>> assets;
  AssetLoader load;
};

TEST_F(UiAssetTest, FontDescriptorsOpenSystemAndAssetFonts) {
  auto system = DecodeFontAsset("Main.font", R"({"file": "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
      "boldFile": "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", "size": 24, "lineSpacing": 1.5})", load);
  EXPECT_FLOAT_EQ(system->DefaultSize(), 24);
  // boldFile supplies a real bold face. No italic file is named, so that style has to be made from
  // another face.
  EXPECT_FALSE(system->Face(FontStyle::Bold).syntheticBold);
  EXPECT_TRUE(system->Face(FontStyle::Italic).syntheticItalic);
  auto fromAssets = DecodeFontAsset("Asset.font", R"({"file": "Fonts/Main.ttf"})", load);
  EXPECT_TRUE(fromAssets->Face(FontStyle::Bold).syntheticBold);

  // Same file, same advances; line spacing stretches the line advance.
  TextLayoutSettings a, b;
  a.font = system.get();
  b.font = fromAssets.get();
  a.fontSize = b.fontSize = 20;
  TextLayout la = LayoutText(ParseRichText("Hello\nworld"), a);
  TextLayout lb = LayoutText(ParseRichText("Hello\nworld"), b);
  EXPECT_FLOAT_EQ(la.lines[0].width, lb.lines[0].width);
  // The second descriptor names no spacing, so the ratio is the plain 1.5. The widths above stay
  // equal because spacing stretches just the vertical step.
  EXPECT_NEAR(la.lines[1].height, 1.5f * lb.lines[1].height, 1e-3f);
}

// Font assets naming the same file share one open face (and its glyph
// cache) while any of them is alive; different bytes under a name do not.
TEST_F(UiAssetTest, FontAssetsOfOneFileShareTheirFace) {
  const std::string system = R"({"file": "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "size": 20})";
  auto first = DecodeFontAsset("A.font", system, load);
  auto second = DecodeFontAsset("B.font", system, load);
  EXPECT_EQ(first->Face(FontStyle::Regular).face, second->Face(FontStyle::Regular).face);
  auto fromAssets = DecodeFontAsset("C.font", R"({"file": "Fonts/Main.ttf"})", load);
  auto again = DecodeFontAsset("D.font", R"({"file": "Fonts/Main.ttf"})", load);
  EXPECT_EQ(fromAssets->Face(FontStyle::Regular).face, again->Face(FontStyle::Regular).face);
  // Another root's asset of the same name with other bytes gets its own face.
  assets["Fonts/Main.ttf"] = std::make_shared<BytesAsset>("Fonts/Main.ttf", *ReadFontFile(test::kDejaVuSansBold));
  auto other = DecodeFontAsset("E.font", R"({"file": "Fonts/Main.ttf"})", load);
  EXPECT_NE(other->Face(FontStyle::Regular).face, fromAssets->Face(FontStyle::Regular).face);
  // The count is compared with itself, as fonts opened elsewhere may be included. first and second
  // hold one face between them, so releasing both lowers it by 1, not 2.
  const int alive = FontFace::SharedCount();
  first.reset();
  second.reset();
  EXPECT_EQ(FontFace::SharedCount(), alive - 1);  // the last holder closes the face
}

TEST_F(UiAssetTest, BadFontDescriptorsAreRefusedWithTheValue) {
  // A valid font in the temp folder, so its refusal can come only from where it lies and not from
  // its bytes.
  std::string outside = (std::filesystem::temp_directory_path() / "brk_font_test.ttf").string();
  std::filesystem::copy_file(test::kDejaVuSans, outside, std::filesystem::copy_options::overwrite_existing);
  struct Case {
    std::string json;
    std::string message;
  };
  // The JSON path is / for a missing key or a bad size, and names the entry for a bad file or an
  // unknown key. The path with .. begins in the font folder but resolves to /etc/passwd, so it is
  // refused like the plain one.
  const Case cases[] = {
      {R"({"size": 3})", "Failed to load font 'f' at /: missing key 'file'."},
      {R"({"file": "Fonts/Nope.ttf"})", "Failed to load font 'f' at /file: font file 'Fonts/Nope.ttf' does not exist."},
      {R"({"file": "Fonts/Broken.ttf"})", "Failed to load font 'f' at /file: Failed to open font 'Fonts/Broken.ttf': FreeType error"},
      {R"({"file": "/etc/passwd"})", "Failed to load font 'f' at /file: font file '/etc/passwd' is not inside a system font folder."},
      {R"({"file": "/usr/share/fonts/../../../etc/passwd"})", "Failed to load font 'f' at /file: font file '/usr/share/fonts/../../../etc/passwd' is not inside a system font folder."},
      {"{\"file\": \"" + outside + "\"}", "Failed to load font 'f' at /file: font file '" + outside + "' is not inside a system font folder."},
      {R"({"file": "Fonts/Main.ttf", "size": -1})", "Failed to load font 'f' at /: Invalid size -1"},
      {R"({"file": "Fonts/Main.ttf", "color": 1})", "Failed to load font 'f' at /color: unknown key 'color'."},
  };
  for (const auto& c : cases) {
    try {
      DecodeFontAsset("f", c.json, load);
      ADD_FAILURE() << "accepted: " << c.json;
    } catch (const EngineException& e) {
      // rfind limited to position 0 is a starts-with test, so details after the listed text, such
      // as the rest of a FreeType error, may vary.
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
    }
  }
  // Has to wait for the loop to finish, as one case needs the file to exist.
  std::filesystem::remove(outside);
}

TEST_F(UiAssetTest, ClipsReadCurvesAndRefuseDisorderedKeys) {
  auto clip = DecodeAnimationClip("Pop.clip", R"({"name": "Pop", "wrapMode": "Loop", "curves": [
      {"property": "scale", "keys": [{"time": 0, "value": [0.5, 0.5]}, {"time": 0.2, "value": [1, 1]}]},
      {"property": "alpha", "keys": [{"time": 0, "value": 0}, {"time": 0.4, "value": 1}]}]})");
  EXPECT_EQ(clip->GetName(), "Pop");
  EXPECT_EQ(clip->WrapMode(), ClipWrapMode::Loop);
  // The longest curve sets the length: scale ends at 0.2, alpha at 0.4.
  EXPECT_FLOAT_EQ(clip->Length(), 0.4f);
  // 0.1 is halfway between the keys at 0 and 0.2, so the value is halfway from 0.5 to 1, which is
  // 0.75. The keys give two numbers, and z is filled with 1.
  EXPECT_EQ(clip->Curves()[0].Evaluate(0.1f), glm::vec3(0.75f, 0.75f, 1.0f));
  // Past its last key a curve holds the final value even in a looping clip; Evaluate does not wrap
  // the time itself.
  EXPECT_FLOAT_EQ(clip->Curves()[1].Evaluate(9).x, 1.0f);

  // Path entries count from 0, so /keys/1/time is the second key, refused because its 0.5 follows
  // a 1. An empty keys list is reported at the curve that holds it.
  const std::pair<const char*, const char*> bad[] = {
      {R"({"curves": [{"property": "spin", "keys": [{"time": 0, "value": 1}]}]})",
       "Failed to load clip 'c' at /curves/0/property: unknown property 'spin'"},
      {R"({"curves": [{"property": "alpha", "keys": [{"time": 1, "value": 1}, {"time": 0.5, "value": 0}]}]})",
       "Failed to load clip 'c' at /curves/0/keys/1/time: key times must be >= 0 and in increasing order."},
      {R"({"curves": [{"property": "alpha", "keys": []}]})", "Failed to load clip 'c' at /curves/0: expected 'keys'"},
      {R"({"wrapMode": "Bounce", "curves": []})", "Failed to load clip 'c' at /wrapMode: unknown wrap mode 'Bounce'"},
      {R"({})", "Failed to load clip 'c' at /: missing key 'curves'."},
  };
  for (const auto& [json, message] : bad) {
    try {
      DecodeAnimationClip("c", json);
      ADD_FAILURE() << "accepted: " << json;
    } catch (const EngineException& e) {
      EXPECT_EQ(std::string(e.what()).rfind(message, 0), 0u) << e.what();
    }
  }
}

}  // namespace
}  // namespace engine
