/*
 * Turns JSON bytes into font assets and animation clips, and reports bad input with the asset and
 * the place in the JSON. UiAssetDecoders() hands out both decoders by suffix; the font one carries
 * the loader it needs to reach font files. Both take the same path: parse with AssetJson, check
 * the keys, read the values with defaults for the optional ones, then build the asset. The code
 * relies on AssetJson::Fail() not returning, since the lines after a failed check use the value at
 * once.
 */
#include "engine/ui/ui_asset_decoders.h"

#include <filesystem>

#include <fmt/format.h>

namespace engine {
namespace {

// Compares whole path components, not characters: /usr/share/fonts-extra/a.ttf is not within
// /usr/share/fonts. The path must go deeper than the folder, so the folder itself gives false.
bool Within(const std::filesystem::path& path, const std::filesystem::path& folder) {
  auto p = path.begin();
  for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
    if (f->empty()) continue;  // trailing separator
    if (p == path.end() || *p != *f) return false;
  }
  return p != path.end();
}

// Absolute paths must stay inside a system font folder, also after
// following symlinks, so a font asset cannot name arbitrary files.
bool IsSystemFontPath(const std::string& path) {
  // Folds ".." before the comparison: /usr/share/fonts/../x.ttf becomes /usr/share/x.ttf and
  // matches no folder.
  std::filesystem::path normal = std::filesystem::path(path).lexically_normal();
  std::error_code error;
  std::filesystem::path real = std::filesystem::weakly_canonical(normal, error);
  if (error) return false;
  for (const auto& folder : SystemFontFolders()) {
    // The folder is resolved as well, because it may itself be reached through a symlink. One that
    // cannot be resolved is skipped and the next is tried.
    std::filesystem::path realFolder = std::filesystem::weakly_canonical(folder, error);
    if (error) continue;
    // Both forms must lie in the same folder. A link inside the folder that points elsewhere
    // passes the first test and fails the second.
    if (Within(normal, folder) && Within(real, realFolder)) return true;
  }
  return false;
}

// A leading '/' marks a system font path; any other value, the empty string included, is taken as
// an asset name for `load`.
std::shared_ptr<FontFace> LoadFace(const AssetJson& json, const AssetLoader& load, const rapidjson::Value& value,
                                   std::string_view where) {
  std::string file = json.String(value, where);
  std::shared_ptr<const std::string> bytes;
  try {
    if (!file.empty() && file.front() == '/') {
      if (!IsSystemFontPath(file)) {
        json.Fail(where, fmt::format("font file '{}' is not inside a system font folder", file));
      }
      // System fonts do not change under a running game: one open face of
      // the file serves every font asset naming it.
      if (std::shared_ptr<FontFace> open = FontFace::FindShared(file)) return open;
      bytes = ReadFontFile(file);
    } else {
      // An empty loader is an error only here, so fonts that name absolute paths decode without
      // one.
      if (!load) json.Fail(where, fmt::format("no asset loader for font file '{}'", file));
      auto asset = load(file);
      if (!asset) json.Fail(where, fmt::format("font file '{}' does not exist", file));
      // The aliasing pointer made below shares ownership of this whole asset, so the asset lives
      // as long as its bytes are held.
      auto raw = std::dynamic_pointer_cast<BytesAsset>(asset);
      if (!raw) json.Fail(where, fmt::format("asset '{}' is a {}, not a font file", file, asset->TypeName()));
      // The face reads the asset's own bytes: no copy of the file.
      bytes = std::shared_ptr<const std::string>(raw, &raw->Bytes());
    }
    return FontFace::Shared(file, std::move(bytes));
  } catch (const AssetFormatError&) {
    // These errors already name their place in the JSON, so they pass unchanged instead of being
    // wrapped by the next handler.
    throw;
  } catch (const std::exception& e) {
    json.Fail(where, e.what());
  }
}

ClipProperty PropertyOf(const AssetJson& json, const std::string& name, std::string_view where) {
  if (name == "position") return ClipProperty::Position;
  if (name == "scale") return ClipProperty::Scale;
  if (name == "alpha") return ClipProperty::Alpha;
  json.Fail(where, fmt::format("unknown property '{}'; expected position, scale or alpha", name));
}

}  // namespace

// Built on the first call and kept for the life of the program, so callers may hold the reference.
const std::vector<std::string>& SystemFontFolders() {
  static const std::vector<std::string> folders{"/usr/share/fonts", "/usr/local/share/fonts"};
  return folders;
}

std::shared_ptr<FontAsset> DecodeFontAsset(const std::string& assetName, std::string_view bytes,
                                           const AssetLoader& load) {
  AssetJson json("font", assetName, bytes);
  const auto& root = json.Root();
  json.CheckKeys(root, "/", {"file", "boldFile", "italicFile", "boldItalicFile", "size", "lineSpacing"});
  const auto* file = json.Find(root, "file");
  if (!file) json.Fail("/", "missing key 'file'");
  FontAsset::Faces faces;
  faces.regular = LoadFace(json, load, *file, "/file");
  // Pairs a JSON key with the Faces member it fills. An absent key skips LoadFace() and leaves
  // that member null.
  struct Optional {
    const char* key;
    std::shared_ptr<FontFace> FontAsset::Faces::*face;
  };
  for (const auto& o : {Optional{"boldFile", &FontAsset::Faces::bold}, Optional{"italicFile", &FontAsset::Faces::italic},
                        Optional{"boldItalicFile", &FontAsset::Faces::boldItalic}}) {
    if (const auto* v = json.Find(root, o.key)) faces.*o.face = LoadFace(json, load, *v, JsonPointer("/", o.key));
  }
  float size = 36.0f, lineSpacing = 1.0f;
  if (const auto* v = json.Find(root, "size")) size = json.Number(*v, "/size");
  if (const auto* v = json.Find(root, "lineSpacing")) lineSpacing = json.Number(*v, "/lineSpacing");
  try {
    return std::make_shared<FontAsset>(assetName, std::move(faces), size, lineSpacing);
  } catch (const EngineException& e) {
    // The constructor does not know the JSON position, so its errors are reported against the
    // root.
    json.Fail("/", e.what());
  }
}

std::shared_ptr<AnimationClip> DecodeAnimationClip(const std::string& assetName, std::string_view bytes) {
  AssetJson json("clip", assetName, bytes);
  const auto& root = json.Root();
  json.CheckKeys(root, "/", {"name", "length", "wrapMode", "curves"});
  std::string name = assetName;
  if (const auto* v = json.Find(root, "name")) name = json.String(*v, "/name");
  ClipWrapMode wrap = ClipWrapMode::Once;
  if (const auto* v = json.Find(root, "wrapMode")) {
    std::string mode = json.String(*v, "/wrapMode");
    if (mode == "Loop") wrap = ClipWrapMode::Loop;
    else if (mode != "Once") json.Fail("/wrapMode", fmt::format("unknown wrap mode '{}'; expected Once or Loop", mode));
  }
  std::vector<ClipCurve> curves;
  const auto* list = json.Find(root, "curves");
  // One test covers two errors: a missing key is reported at the root, a value of the wrong type
  // at /curves. An empty array passes and gives a clip without curves.
  if (!list || !list->IsArray()) json.Fail(list ? "/curves" : "/", list ? "expected an array" : "missing key 'curves'");
  for (rapidjson::SizeType c = 0; c < list->Size(); ++c) {
    std::string where = JsonPointer("/curves", c);
    const auto& entry = (*list)[c];
    json.CheckKeys(entry, where, {"property", "keys"});
    const auto* property = json.Find(entry, "property");
    const auto* keys = json.Find(entry, "keys");
    if (!property) json.Fail(where, "missing key 'property'");
    if (!keys || !keys->IsArray() || keys->Empty()) json.Fail(where, "expected 'keys': a non-empty array");
    ClipCurve curve;
    // Decoded before the keys, because the z default of a two-number value depends on the
    // property.
    curve.property = PropertyOf(json, json.String(*property, JsonPointer(where, "property")), JsonPointer(where, "property"));
    for (rapidjson::SizeType k = 0; k < keys->Size(); ++k) {
      std::string keyWhere = JsonPointer(JsonPointer(where, "keys"), k);
      const auto& key = (*keys)[k];
      json.CheckKeys(key, keyWhere, {"time", "value"});
      const auto* time = json.Find(key, "time");
      const auto* value = json.Find(key, "value");
      if (!time || !value) json.Fail(keyWhere, "expected 'time' and 'value'");
      ClipKeyframe frame;
      frame.time = json.Number(*time, JsonPointer(keyWhere, "time"));
      // Equal times pass: 0, 0.5, 0.5 is accepted, while 0.5, 0.4 fails. The first key may start
      // later than 0.
      if (frame.time < 0 || (!curve.keys.empty() && frame.time < curve.keys.back().time)) {
        json.Fail(JsonPointer(keyWhere, "time"), "key times must be >= 0 and in increasing order");
      }
      if (value->IsNumber()) {
        // A single number fills all three components: 2 becomes (2, 2, 2).
        frame.value = glm::vec3(json.Number(*value, JsonPointer(keyWhere, "value")));
      } else if (value->IsArray() && (value->Size() == 2 || value->Size() == 3)) {
        for (rapidjson::SizeType i = 0; i < value->Size(); ++i) {
          frame.value[static_cast<int>(i)] = json.Number((*value)[i], JsonPointer(JsonPointer(keyWhere, "value"), i));
        }
        // The missing z is neutral for the property: [2, 3] becomes (2, 3, 1) for scale and (2, 3,
        // 0) otherwise.
        if (value->Size() == 2) frame.value.z = curve.property == ClipProperty::Scale ? 1.0f : 0.0f;
      } else {
        json.Fail(JsonPointer(keyWhere, "value"), "expected a number or an array of 2 or 3 numbers");
      }
      curve.keys.push_back(frame);
    }
    curves.push_back(std::move(curve));
  }
  // Must be read before the curves are moved into the clip. An explicit length replaces it and may
  // be shorter or longer than the last key time; only a negative one is refused.
  float length = AnimationClip::LastKeyTime(curves);
  if (const auto* v = json.Find(root, "length")) {
    length = json.Number(*v, "/length");
    if (length < 0) json.Fail("/length", "expected a length >= 0");
  }
  return std::make_shared<AnimationClip>(name, std::move(curves), length, wrap);
}

// The font decoder captures its own copy of `load`, so it does not depend on the caller's object
// staying alive.
std::vector<SuffixDecoder> UiAssetDecoders(AssetLoader load) {
  return {
      {".font", [load](const std::string& name, std::string bytes) -> std::shared_ptr<Asset> {
         return DecodeFontAsset(name, bytes, load);
       }},
      {".clip", [](const std::string& name, std::string bytes) -> std::shared_ptr<Asset> {
         return DecodeAnimationClip(name, bytes);
       }},
  };
}

}  // namespace engine
