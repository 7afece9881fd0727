/*
 * Turns the bytes of render assets into textures, sprite atlases and materials.
 * RenderAssetDecoders gives the table from name suffix to decoder; the two JSON decoders wrap the
 * bytes in an AssetJson, check the keys, then build the asset piece by piece. Textures they refer
 * to come through the caller's loader by way of LoadTexture. A path to the current value is passed
 * down with it, so that a failure can name the place in the file.
 */
#include "engine/render/render_asset_decoders.h"

#include <fmt/format.h>

#include "engine/render/texture_decoders.h"

namespace engine {
namespace {

// Resolves a texture name to a loaded texture and gives each way of failing its own message. The
// steps after each check rely on Fail not returning, since they use the pointer just tested.
std::shared_ptr<Texture2D> LoadTexture(const AssetJson& json, const AssetLoader& load, const rapidjson::Value& value,
                                       std::string_view where) {
  std::string name = json.String(value, where);
  if (!load) json.Fail(where, fmt::format("no asset loader for texture '{}'", name));
  std::shared_ptr<Asset> asset;
  // Errors from the loader are reported again with the place of the reference, so the reader
  // learns which asset pointed at the broken texture. The null check stays outside the try, so its
  // message is not wrapped a second time.
  try {
    asset = load(name);
  } catch (const std::exception& e) {
    json.Fail(where, fmt::format("texture '{}' failed to load: {}", name, e.what()));
  }
  if (!asset) json.Fail(where, fmt::format("texture '{}' does not exist", name));
  // The loader returns a plain Asset, so a name that leads to a material, say, ends here with its
  // type in the message.
  auto texture = std::dynamic_pointer_cast<Texture2D>(asset);
  if (!texture) json.Fail(where, fmt::format("asset '{}' is a {}, not a texture", name, asset->TypeName()));
  return texture;
}

}  // namespace

std::shared_ptr<SpriteAtlas> DecodeSpriteAtlas(const std::string& assetName, std::string_view bytes,
                                               const AssetLoader& load) {
  AssetJson json("sprite atlas", assetName, bytes);
  const auto& root = json.Root();
  json.CheckKeys(root, "/", {"texture", "pixelsPerUnit", "sprites"});
  const auto* textureValue = json.Find(root, "texture");
  if (!textureValue) json.Fail("/", "missing key 'texture'");
  auto texture = LoadTexture(json, load, *textureValue, "/texture");
  // Scale for sprites that set none. With 50 here, a sprite without its own value gets 50 and one
  // that says 200 keeps 200.
  float ppu = 100.0f;
  if (const auto* v = json.Find(root, "pixelsPerUnit")) ppu = json.Number(*v, "/pixelsPerUnit");
  auto atlas = std::make_shared<SpriteAtlas>(assetName, texture);
  const auto* sprites = json.Find(root, "sprites");
  // The sprite list is optional; without it the atlas has its texture and no sprites.
  if (!sprites) return atlas;
  if (!sprites->IsArray()) json.Fail("/sprites", "expected an array");
  for (rapidjson::SizeType i = 0; i < sprites->Size(); ++i) {
    std::string where = JsonPointer("/sprites", i);
    const auto& entry = (*sprites)[i];
    json.CheckKeys(entry, where, {"name", "rect", "pivot", "border", "pixelsPerUnit"});
    const auto* name = json.Find(entry, "name");
    const auto* rect = json.Find(entry, "rect");
    if (!name) json.Fail(where, "missing key 'name'");
    if (!rect) json.Fail(where, "missing key 'rect'");
    std::string spriteName = json.String(*name, JsonPointer(where, "name"));
    glm::vec4 r = json.Vec4(*rect, JsonPointer(where, "rect"));
    glm::vec2 pivot{0.5f, 0.5f};
    glm::vec4 border(0.0f);
    float spritePpu = ppu;
    if (const auto* v = json.Find(entry, "pivot")) pivot = json.Vec2(*v, JsonPointer(where, "pivot"));
    if (const auto* v = json.Find(entry, "border")) border = json.Vec4(*v, JsonPointer(where, "border"));
    if (const auto* v = json.Find(entry, "pixelsPerUnit")) spritePpu = json.Number(*v, JsonPointer(where, "pixelsPerUnit"));
    // The Sprite constructor checks the rect, scale and border against the texture, and Add
    // refuses empty or repeated names. Both throw without knowing the file, so the error is turned
    // into one that carries this entry's path.
    try {
      atlas->Add(std::make_shared<Sprite>(spriteName, texture, Rect{r.x, r.y, r.z, r.w}, pivot, spritePpu, border));
    } catch (const EngineException& e) {
      json.Fail(where, e.what());
    }
  }
  return atlas;
}

std::shared_ptr<Material> DecodeMaterial(const std::string& assetName, std::string_view bytes,
                                         const AssetLoader& load) {
  AssetJson json("material", assetName, bytes);
  const auto& root = json.Root();
  json.CheckKeys(root, "/", {"shader", "ints", "floats", "vectors", "colors", "textures"});
  const auto* shader = json.Find(root, "shader");
  if (!shader) json.Fail("/", "missing key 'shader'");
  auto material = std::make_shared<Material>(assetName, json.String(*shader, "/shader"));
  // One table per property kind; a name used twice keeps the later kind.
  struct Section {
    const char* key;
    void (*read)(const AssetJson&, const AssetLoader&, Material&, const std::string&, const rapidjson::Value&,
                 const std::string&);
  };
  // Tables are read in this order, not in file order, and a later set replaces an earlier one. A
  // name in both "ints" and "colors" therefore ends up as a colour wherever the two stand in the
  // file. The lambdas capture nothing, which lets them convert to plain function pointers.
  static const Section kSections[] = {
      {"ints", [](const AssetJson& j, const AssetLoader&, Material& m, const std::string& n, const rapidjson::Value& v,
                  const std::string& w) { m.SetInt(n, j.Integer(v, w)); }},
      {"floats", [](const AssetJson& j, const AssetLoader&, Material& m, const std::string& n,
                    const rapidjson::Value& v, const std::string& w) { m.SetFloat(n, j.Number(v, w)); }},
      {"vectors", [](const AssetJson& j, const AssetLoader&, Material& m, const std::string& n,
                     const rapidjson::Value& v, const std::string& w) { m.SetVector(n, j.Vec4(v, w)); }},
      {"colors", [](const AssetJson& j, const AssetLoader&, Material& m, const std::string& n,
                    const rapidjson::Value& v, const std::string& w) { m.SetColor(n, j.ColorValue(v, w)); }},
      {"textures", [](const AssetJson& j, const AssetLoader& l, Material& m, const std::string& n,
                      const rapidjson::Value& v, const std::string& w) {
         // A JSON null stores an empty texture without calling the loader. The property then
         // exists, so HasProperty is true while GetTexture gives null.
         m.SetTexture(n, v.IsNull() ? nullptr : LoadTexture(j, l, v, w));
       }},
  };
  for (const auto& section : kSections) {
    const auto* table = json.Find(root, section.key);
    // Every table is optional, so a material may consist of a shader alone.
    if (!table) continue;
    std::string where = JsonPointer("/", section.key);
    if (!table->IsObject()) json.Fail(where, "expected an object of named properties");
    for (const auto& member : table->GetObject()) {
      // The length is passed along so that a name holding a zero character is kept whole.
      std::string name(member.name.GetString(), member.name.GetStringLength());
      section.read(json, load, *material, name, member.value, JsonPointer(where, name));
    }
  }
  return material;
}

// The decoders hold their own copies of the loader, so the table can outlive this call. An empty
// loader is accepted here and is reported when a file first refers to a texture.
std::vector<SuffixDecoder> RenderAssetDecoders(AssetLoader load) {
  auto atlas = [load](const std::string& name, std::string bytes) -> std::shared_ptr<Asset> {
    return DecodeSpriteAtlas(name, bytes, load);
  };
  // PNG and raw textures refer to no other asset and so take no loader. Both atlas suffixes share
  // one decoder.
  return {
      {".png", [](const std::string& name, std::string bytes) -> std::shared_ptr<Asset> {
         return DecodePngTexture(name, bytes);
       }},
      {".rawtex", [](const std::string& name, std::string bytes) -> std::shared_ptr<Asset> {
         return DecodeRawTexture(name, bytes);
       }},
      {"_scriptable.asset", atlas},
      {".spritesheet", atlas},
      {".mat", [load](const std::string& name, std::string bytes) -> std::shared_ptr<Asset> {
         return DecodeMaterial(name, bytes, load);
       }},
  };
}

}  // namespace engine
