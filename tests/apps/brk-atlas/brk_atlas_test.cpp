// The atlas packer and the brk-atlas tool on PNG files in a temp folder:
// the packed texture holds every image's pixels where its table says, and
// the asset loads back through the engine's atlas decoder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "apps/brk-atlas/atlas_packer.h"
#include "engine/render/render_asset_decoders.h"
#include "engine/render/sprite_atlas.h"
#include "engine/render/texture_decoders.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Makes an opaque image of four bytes per pixel, so 30 by 20 gives 2400 bytes. The red value tells
// the images apart after packing, and the full alpha sets them off from clear padding.
std::shared_ptr<engine::Texture2D> Solid(int w, int h, std::uint8_t r) {
  std::vector<std::uint8_t> pixels;
  for (int i = 0; i < w * h; ++i) pixels.insert(pixels.end(), {r, 10, 20, 255});
  return std::make_shared<engine::Texture2D>("solid", w, h, std::move(pixels));
}

// Some tests call the packer directly, others run the built tool as a separate process through
// Tool on files in the temp folder.
class BrkAtlas : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep test programs running at the same time out of each
    // other's folders.
    m_Dir = fs::temp_directory_path() / ("brk_atlas_test_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(m_Dir / "in");
  }
  void TearDown() override { fs::remove_all(m_Dir); }
  // The arguments are shell text, split at spaces. Stderr is merged into the returned output so
  // error messages can be checked too, and the code is -1 when the tool did not exit normally.
  std::pair<int, std::string> Tool(const std::string& args) {
    // The environment names the built tool; without it the shell looks for brk-atlas on its search
    // path.
    const char* exe = std::getenv("BRK_ATLAS_EXE");
    std::string command = std::string(exe ? exe : "brk-atlas") + " " + args + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string output;
    char buffer[256];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    const int status = pipe ? ::pclose(pipe) : -1;
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
  }
  std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  fs::path m_Dir;
};

TEST_F(BrkAtlas, PackPlacesEveryImageWithoutOverlap) {
  // Worked through for width 100 and padding 2: "a" is tallest and goes to 0, 0; "b" follows at 50
  // + 2 = 52 and ends at 82; "c" needs 60 more columns and no longer fits, so it opens a new shelf
  // at y 42.
  brk_atlas::PackedAtlas atlas =
      brk_atlas::Pack({{"b", Solid(30, 20, 1)}, {"a", Solid(50, 40, 2)}, {"c", Solid(60, 10, 3)}}, 100, 2);
  ASSERT_EQ(atlas.sprites.size(), 3u);
  EXPECT_EQ(atlas.sprites[0].name, "a");
  std::map<std::string, brk_atlas::PackedSprite> byName;
  for (const auto& s : atlas.sprites) byName[s.name] = s;
  EXPECT_EQ(byName["a"].x, 0);  // tallest first
  EXPECT_EQ(byName["b"].x, 52);
  EXPECT_EQ(byName["c"].y, 42);  // next shelf: 40 + padding
  EXPECT_LE(atlas.texture->Width(), 100);
  for (const auto& s : atlas.sprites) {
    const std::uint8_t r = s.name == "a" ? 2 : s.name == "b" ? 1 : 3;
    // Opposite corners of each rectangle must show the image's own red, so a wrong offset, a wrong
    // size or an overlap there would be noticed. GetPixel gives channels from 0 to 1.
    EXPECT_EQ(atlas.texture->GetPixel(s.x, s.y).r, r / 255.0f) << s.name;
    EXPECT_EQ(atlas.texture->GetPixel(s.x + s.width - 1, s.y + s.height - 1).r, r / 255.0f) << s.name;
  }
  // Column 51 lies between "a", which ends at 49, and "b", which starts at 52.
  EXPECT_EQ(atlas.texture->GetPixel(51, 0).a, 0.0f);  // padding stays clear
}

TEST_F(BrkAtlas, PackRefusesWhatCannotFit) {
  // An empty list is refused; there is no empty atlas.
  EXPECT_THROW(brk_atlas::Pack({}, 100, 2), std::runtime_error);
  try {
    brk_atlas::Pack({{"wide", Solid(120, 5, 1)}}, 100, 2);
    // Reached only if Pack did not throw. The try block is used because the message has to be read
    // as well.
    ADD_FAILURE();
  } catch (const std::runtime_error& e) {
    EXPECT_THAT(e.what(), HasSubstr("'wide' is 120 pixels wide"));
  }
}

TEST_F(BrkAtlas, ToolWritesATextureAndTableTheEngineLoads) {
  engine::SavePngTexture(*Solid(8, 8, 200), (m_Dir / "in/Close.png").string());
  engine::SavePngTexture(*Solid(16, 4, 100), (m_Dir / "in/Bar.png").string());
  // Must be skipped quietly, leaving the count at two images.
  std::ofstream(m_Dir / "in/readme.txt") << "not an image";
  auto [status, output] = Tool("pack " + (m_Dir / "in").string() + " " + (m_Dir / "out").string() + " --name Common");
  ASSERT_EQ(status, 0) << output;
  EXPECT_THAT(output, HasSubstr("Packed 2 images"));
  const std::string table = Read(m_Dir / "out/Common_scriptable.asset");
  // The table names the texture by its place in the game's assets, not by the output folder the
  // tool was given.
  EXPECT_THAT(table, HasSubstr("\"texture\": \"Assets/GameMain/Texture/UITextures/Atlas/Common.png\""));
  auto texture = engine::DecodePngTexture("Common.png", Read(m_Dir / "out/Common.png"));
  auto atlas = engine::DecodeSpriteAtlas("Common_scriptable.asset", table,
                                         [&](const std::string&) -> std::shared_ptr<engine::Asset> { return texture; });
  ASSERT_EQ(atlas->Count(), 2);
  // Sprites are named after their files without the .png ending.
  ASSERT_NE(atlas->Find("Close"), nullptr);
  ASSERT_NE(atlas->Find("Bar"), nullptr);
}

TEST_F(BrkAtlas, BadImagesAndEmptyFoldersGiveClearErrors) {
  std::ofstream(m_Dir / "in/Broken.png") << "not a png";
  auto [status, output] = Tool("pack " + (m_Dir / "in").string() + " " + (m_Dir / "out").string() + " --name X");
  EXPECT_EQ(status, 1);
  EXPECT_THAT(output, HasSubstr("bad image"));
  EXPECT_THAT(output, HasSubstr("Broken.png"));
  // With the broken file gone the folder is empty, which sets up the second error.
  fs::remove(m_Dir / "in/Broken.png");
  std::tie(status, output) = Tool("pack " + (m_Dir / "in").string() + " " + (m_Dir / "out").string() + " --name X");
  EXPECT_EQ(status, 1);
  EXPECT_THAT(output, HasSubstr("no .png images"));
}

}  // namespace
