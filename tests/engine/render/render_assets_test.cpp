// Render assets: textures from PNG and raw bytes, sprites, atlases and
// materials, including their decode errors.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "engine/render/render_asset_decoders.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture_decoders.h"
#include "engine/scene/world.h"

namespace engine {
namespace {

// Builds a texture whose RGBA bytes count up from 0 and wrap after 255, so the content is
// predictable but not one flat colour.
std::shared_ptr<Texture2D> Solid(const std::string& name, int w, int h) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w * h * 4));
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i);
  return std::make_shared<Texture2D>(name, w, h, std::move(pixels));
}

// PNG bytes of a 3x2 image with a red top-left and a blue bottom-right pixel.
std::string MakePng() {
  // RGBA32 means the bytes lie in memory as R, G, B, A whatever the machine's byte order, which
  // lets the code below address channels by plain offsets.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 3, 2, 32, SDL_PIXELFORMAT_RGBA32);
  auto* px = static_cast<std::uint8_t*>(surface->pixels);
  // Rows are pitch bytes apart, which may be more than 3 * 4 = 12, so both the fill and the pixel
  // offsets below use pitch and not the width.
  std::fill(px, px + surface->pitch * 2, 0);
  px[0] = 255, px[3] = 255;                                   // (0, 0) red
  px[surface->pitch + 2 * 4 + 2] = 255, px[surface->pitch + 2 * 4 + 3] = 128;  // (2, 1) blue, half alpha
  // The process id keeps test processes running side by side from writing the same file. Calls
  // within one process reuse the name, which works because each call removes the file before it
  // returns.
  auto path = std::filesystem::temp_directory_path() / ("brk_png_" + std::to_string(::getpid()) + ".png");
  EXPECT_EQ(IMG_SavePNG(surface, path.c_str()), 0) << IMG_GetError();
  SDL_FreeSurface(surface);
  // Binary mode keeps the stream from translating line endings, which would corrupt PNG data on
  // platforms that do so.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  std::filesystem::remove(path);
  return bytes.str();
}

TEST(Textures, PngAndRawBytesDecodeToTopRowFirstRgba) {
  auto png = DecodePngTexture("Icons/red.png", MakePng());
  ASSERT_EQ(png->Width(), 3);
  ASSERT_EQ(png->Height(), 2);
  EXPECT_EQ(png->GetPixel(0, 0), (Color{1, 0, 0, 1}));
  EXPECT_FLOAT_EQ(png->GetPixel(2, 1).b, 1.0f);
  EXPECT_NEAR(png->GetPixel(2, 1).a, 128 / 255.0f, 1e-6f);
  // The width is 3, so x = 3 is the first column outside the image.
  EXPECT_THROW(png->GetPixel(3, 0), EngineException);

  // Encoding and decoding again must give back identical pixels, which ties the raw format's
  // writer and reader together.
  auto raw = DecodeRawTexture("copy.rawtex", EncodeRawTexture(*png));
  EXPECT_EQ(raw->Pixels(), png->Pixels());

  struct Bad {
    std::string bytes;
    const char* message;
  };
  // The raw header takes 12 bytes: the four-letter tag and two 4-byte sizes. Here it keeps the
  // real 3 x 2 size, so 3 * 2 * 4 = 24 pixel bytes would have to follow.
  std::string header = EncodeRawTexture(*png).substr(0, 12);
  // A valid small PNG whose header claims 30000 x 30000 pixels: refused
  // before anything is decoded or allocated.
  std::string claimsHuge = MakePng();
  // A PNG has an 8-byte signature, then the header chunk's 4-byte length and 4-byte type, so width
  // and height start at offset 16. The chunk's checksum is not updated, so the size has to be
  // refused before the checksum is looked at. The explicit length 8 is needed because the literal
  // contains zero bytes.
  claimsHuge.replace(16, 8, std::string("\x00\x00\x75\x30\x00\x00\x75\x30", 8));
  const Bad bad[] = {
      {"not a png", "Failed to decode texture 'x': not a PNG file."},
      {std::string("\x89PNG\r\n\x1a\n", 8) + "garbage", "Failed to decode texture 'x': "},
      {claimsHuge, "Failed to decode texture 'x': size 30000x30000 is outside 1..16384."},
  };
  for (const auto& b : bad) {
    try {
      DecodePngTexture("x", b.bytes);
      ADD_FAILURE() << b.message;
    } catch (const EngineException& e) {
      // Searching backwards from position 0 can only match at the very start, so this is a prefix
      // test. Expected messages may therefore stop before text that comes from the image library.
      EXPECT_EQ(std::string(e.what()).rfind(b.message, 0), 0u) << e.what();
    }
  }
  // The tag alone is not enough, since the sizes are missing.
  EXPECT_THROW(DecodeRawTexture("x", "BRKT"), EngineException);
  // Five bytes follow a header that promises 24.
  EXPECT_THROW(DecodeRawTexture("x", header + "short"), EngineException);
  std::string huge = "BRKT";
  // The lengths are given explicitly because the second literal contains zero bytes. No pixel data
  // follows the header, so the claimed size has nothing behind it.
  huge += std::string("\xff\xff\xff\x7f", 4) + std::string("\x01\0\0\0", 4);
  EXPECT_THROW(DecodeRawTexture("x", huge), EngineException);
}

TEST(Sprites, RectsMustLieInsideTheTexture) {
  auto texture = Solid("atlas", 64, 32);
  Sprite sprite("s", texture, Rect{16, 0, 16, 8}, {0.5f, 0.5f}, 100, {2, 2, 2, 2});
  // The result is (u0, v0, u1, v1). Across, 16 / 64 = 0.25 to 32 / 64 = 0.5. The v axis runs
  // against the rect's y, so a rect at y = 0 with height 8 of 32 covers 1 - 8 / 32 = 0.75 to 1.
  EXPECT_EQ(sprite.UvRect(), glm::vec4(0.25f, 0.75f, 0.5f, 1.0f));
  // The rect would end at 60 + 8 = 68, past the width of 64.
  EXPECT_THROW(Sprite("s", texture, Rect{60, 0, 8, 8}), EngineException);
  EXPECT_THROW(Sprite("s", texture, Rect{0, 0, 0, 8}), EngineException);
  EXPECT_THROW(Sprite("s", nullptr, Rect{0, 0, 1, 1}), EngineException);
  // Pixels per unit divides the pixel size to get world size, so zero is refused.
  EXPECT_THROW(Sprite("s", texture, Rect{0, 0, 8, 8}, {0.5f, 0.5f}, 0), EngineException);
  // Opposite borders add up to 5 + 5 = 10, more than the 8 pixels of the rect.
  EXPECT_THROW(Sprite("s", texture, Rect{0, 0, 8, 8}, {0.5f, 0.5f}, 100, {5, 0, 5, 0}), EngineException);
}

TEST(Materials, CopiesAreIndependentAndPropertiesAreNamed) {
  auto texture = Solid("noise", 2, 2);
  Material original("Blur", "UI/Blur");
  original.SetInt("_Stencil", 3);
  original.SetFloat("_Radius", 1.5f);
  original.SetColor("_Tint", {1, 0, 0, 1});
  original.SetTexture("_Noise", texture);

  // The copy constructor is what adds the \"(Instance)\" suffix to the name; shader and properties
  // come over unchanged.
  auto copy = std::make_shared<Material>(original);
  EXPECT_EQ(copy->GetName(), "Blur (Instance)");
  EXPECT_EQ(copy->Shader(), "UI/Blur");
  copy->SetFloat("_Radius", 4.0f);
  copy->SetInt("_Extra", 1);
  EXPECT_FLOAT_EQ(original.GetFloat("_Radius"), 1.5f);
  EXPECT_FALSE(original.HasProperty("_Extra"));
  EXPECT_TRUE(copy->HasProperty("_Stencil"));
  // A copied texture property still points to the same texture object; only the property table is
  // duplicated.
  EXPECT_EQ(copy->GetTexture("_Noise"), texture);

  EXPECT_EQ(original.GetInt("_Radius"), 1) << "floats read as ints truncate";
  EXPECT_FLOAT_EQ(original.GetFloat("_Stencil"), 3.0f);
  EXPECT_EQ(original.GetInt("_Missing"), 0);
  // A colour can be read back as a vector, with r, g, b, a as x, y, z, w.
  EXPECT_EQ(original.GetVector("_Tint"), glm::vec4(1, 0, 0, 1));
  // Asking a float property for a texture gives null and does not throw.
  EXPECT_EQ(original.GetTexture("_Radius"), nullptr);
  // Names come back sorted and across all kinds, not in the order they were set.
  EXPECT_EQ(original.PropertyNames(), (std::vector<std::string>{"_Noise", "_Radius", "_Stencil", "_Tint"}));

  Material other("Other", "UI/Default");
  other.SetInt("_Only", 1);
  // CopyFrom replaces the whole content: the shader changes and properties the source lacks, such
  // as _Only, are dropped. The radius is 4 because the source is the edited copy.
  other.CopyFrom(*copy);
  EXPECT_EQ(other.Shader(), "UI/Blur");
  EXPECT_FALSE(other.HasProperty("_Only"));
  EXPECT_FLOAT_EQ(other.GetFloat("_Radius"), 4.0f);

  // Destroying the copy empties its properties but does not reach the original it was made from.
  copy->Destroy();
  EXPECT_FALSE(copy->IsAlive());
  EXPECT_FALSE(copy->HasProperty("_Stencil"));
  EXPECT_TRUE(original.IsAlive());
}

class DecoderTest : public ::testing::Test {
 protected:
  // A small map stands in for the asset store. It holds one real texture and one asset of the
  // wrong type, so both the success path and the type error can be reached.
  DecoderTest() {
    assets["Atlas/Common.png"] = Solid("Atlas/Common.png", 128, 64);
    assets["Data.bytes"] = std::make_shared<BytesAsset>("Data.bytes", "x");
    // The loader reads the map at call time and reports an unknown name with null, which the
    // decoders turn into a \"does not exist\" error.
    load = [this](const std::string& name) -> std::shared_ptr<Asset> {
      auto it = assets.find(name);
      return it == assets.end() ? nullptr : it->second;
    };
  }
  std::map<std::string, std::shared_ptr<Asset>> assets;
  AssetLoader load;
};

TEST_F(DecoderTest, SpriteAtlasKeepsNamedSpritesInOrder) {
  auto atlas = DecodeSpriteAtlas("Atlas/Common_scriptable.asset", R"({
      "texture": "Atlas/Common.png", "pixelsPerUnit": 50,
      "sprites": [ {"name": "Close", "rect": [0, 0, 32, 32], "border": [4, 4, 4, 4]},
                   {"name": "Ok", "rect": [32, 0, 64, 32], "pivot": [0, 0], "pixelsPerUnit": 100} ]})",
                                  load);
  ASSERT_EQ(atlas->Count(), 2);
  EXPECT_EQ(atlas->At(0)->GetName(), "Close");
  // Close names no pixelsPerUnit and takes the atlas-wide 50, while Ok overrides it with its own
  // 100.
  EXPECT_FLOAT_EQ(atlas->Find("Close")->PixelsPerUnit(), 50);
  EXPECT_EQ(atlas->Find("Close")->Border(), glm::vec4(4));
  EXPECT_EQ(atlas->Find("Ok")->Pivot(), glm::vec2(0));
  EXPECT_FLOAT_EQ(atlas->Find("Ok")->PixelsPerUnit(), 100);
  EXPECT_EQ(atlas->IndexOf("Ok"), 1);
  EXPECT_EQ(atlas->Find("Missing"), nullptr);
  EXPECT_EQ(atlas->GetTexture(), assets["Atlas/Common.png"]);
}

TEST_F(DecoderTest, BadAtlasesAndMaterialsNameTheValue) {
  struct Case {
    bool material;
    const char* json;
    const char* message;
  };
  // Syntax errors are located by line and column, later ones by a path to the offending value. A
  // missing key has no value to point at, so the path names the enclosing object, with / for the
  // root. In the rect case 100 + 64 = 164 runs past the 128-pixel texture.
  const Case cases[] = {
      {false, "{", "Failed to load sprite atlas 'a' at line 1, column 2: "},
      {false, "[]", "Failed to load sprite atlas 'a' at /: expected a JSON object."},
      {false, R"({"sprites": []})", "Failed to load sprite atlas 'a' at /: missing key 'texture'."},
      {false, R"({"texture": "Nope.png"})", "Failed to load sprite atlas 'a' at /texture: texture 'Nope.png' does not exist."},
      {false, R"({"texture": "Data.bytes"})", "Failed to load sprite atlas 'a' at /texture: asset 'Data.bytes' is a BytesAsset, not a texture."},
      {false, R"({"texture": "Atlas/Common.png", "sprites": [{"name": "x", "rect": [0, 0, 1]}]})",
       "Failed to load sprite atlas 'a' at /sprites/0/rect: expected an array of 4 numbers."},
      {false, R"({"texture": "Atlas/Common.png", "sprites": [{"name": "x", "rect": [100, 0, 64, 8]}]})",
       "Failed to load sprite atlas 'a' at /sprites/0: Invalid rect"},
      {false, R"({"texture": "Atlas/Common.png", "sprites": [{"name": "x", "rect": [0, 0, 1, 1]}, {"name": "x", "rect": [0, 0, 1, 1]}]})",
       "Failed to load sprite atlas 'a' at /sprites/1: Sprite atlas 'a' already has a sprite 'x'."},
      {false, R"({"texture": "Atlas/Common.png", "extra": 1})", "Failed to load sprite atlas 'a' at /extra: unknown key 'extra'."},
      {true, R"({"ints": {}})", "Failed to load material 'a' at /: missing key 'shader'."},
      {true, R"({"shader": "S", "ints": {"_A": 1.5}})", "Failed to load material 'a' at /ints/_A: expected an integer within 32 bits."},
      {true, R"({"shader": "S", "colors": {"_C": "#12"}})", "Failed to load material 'a' at /colors/_C: expected a colour"},
      {true, R"({"shader": "S", "textures": {"_T": "Nope.png"}})", "Failed to load material 'a' at /textures/_T: texture 'Nope.png' does not exist."},
  };
  for (const auto& c : cases) {
    try {
      if (c.material) DecodeMaterial("a", c.json, load);
      else DecodeSpriteAtlas("a", c.json, load);
      ADD_FAILURE() << "accepted: " << c.json;
    } catch (const EngineException& e) {
      // Only the start of the message is compared, so table entries may leave off the tail.
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
    }
  }
}

TEST_F(DecoderTest, MaterialsKeepEveryPropertyKind) {
  auto material = DecodeMaterial("Blur.mat", R"({"shader": "UI/Blur", "ints": {"_Stencil": 2},
      "floats": {"_Radius": 0.5}, "vectors": {"_Offset": [1, 2, 3, 4]},
      "colors": {"_Tint": "#FF000080", "_Glow": [0, 1, 0]}, "textures": {"_Noise": "Atlas/Common.png", "_None": null}})",
                                 load);
  EXPECT_EQ(material->Shader(), "UI/Blur");
  EXPECT_EQ(material->GetInt("_Stencil"), 2);
  EXPECT_FLOAT_EQ(material->GetFloat("_Radius"), 0.5f);
  EXPECT_EQ(material->GetVector("_Offset"), glm::vec4(1, 2, 3, 4));
  // The last hex pair of #FF000080 is alpha: 0x80 is 128, so 128 / 255.
  EXPECT_NEAR(material->GetColor("_Tint").a, 128 / 255.0f, 1e-6f);
  // A colour given as three numbers gets alpha 1.
  EXPECT_EQ(material->GetColor("_Glow"), (Color{0, 1, 0, 1}));
  EXPECT_EQ(material->GetTexture("_Noise"), assets["Atlas/Common.png"]);
  // A texture set to null in the file still counts as a property; it differs from one that was
  // never listed.
  EXPECT_TRUE(material->HasProperty("_None"));

  // The suffix table covers every render asset.
  std::vector<std::string> suffixes;
  for (const auto& d : RenderAssetDecoders(load)) suffixes.push_back(d.suffix);
  // The order matters below, where index 4 is taken to be the material decoder.
  EXPECT_EQ(suffixes, (std::vector<std::string>{".png", ".rawtex", "_scriptable.asset", ".spritesheet", ".mat"}));
  auto decoded = RenderAssetDecoders(load)[4].decode("Blur.mat", R"({"shader": "S"})");
  EXPECT_NE(std::dynamic_pointer_cast<Material>(decoded), nullptr);
}

TEST(SpriteRenderers, BoundsFollowSpritePivotAndTransform) {
  World world;
  world.Types().Register<SpriteRenderer>();
  auto* renderer = world.CreateObject("Background")->AddComponent<SpriteRenderer>();
  // With no sprite there is nothing to measure, so the bounds have zero size.
  EXPECT_EQ(renderer->WorldBounds().size, glm::vec3(0));
  auto texture = Solid("bg", 400, 300);
  // 400 x 300 pixels at 100 per unit make 4 x 3 units. Pivot (0, 0) puts the object's origin in a
  // corner, so the local centre lies at half the size, (2, 1.5).
  renderer->SetSprite(std::make_shared<Sprite>("bg", texture, Rect{0, 0, 400, 300}, glm::vec2(0, 0), 100));
  Bounds local = renderer->LocalBounds();
  EXPECT_EQ(local.size, glm::vec3(4, 3, 0));
  EXPECT_EQ(local.center, glm::vec3(2, 1.5f, 0));
  renderer->GetTransform()->SetLocalScale({2, 2, 1});
  renderer->GetTransform()->SetLocalPosition({10, 0, 0});
  // Scale applies before the offset: the size doubles to 8 x 6, and the centre becomes 2 * 2 + 10
  // = 14 and 1.5 * 2 = 3.
  Bounds world_ = renderer->WorldBounds();
  EXPECT_EQ(world_.size, glm::vec3(8, 6, 0));
  EXPECT_EQ(world_.center, glm::vec3(14, 3, 0));
}

}  // namespace
}  // namespace engine
