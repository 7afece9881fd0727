// Parsing of the template JSON format (docs/formats/templates.md) into
// TemplateNode trees, with every error located by file and JSON pointer.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include "engine/core/json_bounds.h"
#include "engine/scene/layers.h"
#include "engine/scene/transform.h"
#include "engine/template/asset_source.h"
#include "engine/template/template_asset.h"
#include "engine/template/template_paths.h"

namespace engine {
namespace {

using Json = rapidjson::Value;

// The root is depth 0 and ParseNode refuses depth 65, so a branch may hold 65 objects. ParseNode
// and CheckReferences recurse once per level, so this also bounds their stack use.
constexpr int kMaxTreeDepth = 64;      // children inside children
// Counts the outermost template too: with 16 names in the chain, Parse refuses a seventeenth.
constexpr int kMaxTemplateNesting = 16;  // templates inside templates
// Templates being parsed on this thread, outermost first: a name already in
// it includes itself.
thread_local std::vector<std::string> g_TemplateChain;

// Appends one escaped key to a JSON pointer. Each source character is examined once, so a fresh
// "~1" is not escaped again: key "a/b~c" under "/x" gives "/x/a~1b~0c".
std::string PointerStep(const std::string& base, std::string_view key) {
  std::string out = base + "/";
  for (char c : key) {
    if (c == '~') out += "~0";
    else if (c == '/') out += "~1";
    else out += c;
  }
  return out;
}

std::string IndexStep(const std::string& base, std::size_t index) { return base + "/" + std::to_string(index); }

// Words the "got ..." half of type errors, article included. The last return needs no test because
// an object is the one JSON type left.
const char* JsonTypeName(const Json& v) {
  if (v.IsNull()) return "null";
  if (v.IsBool()) return "a boolean";
  if (v.IsNumber()) return "a number";
  if (v.IsString()) return "a string";
  if (v.IsArray()) return "an array";
  return "an object";
}

std::pair<int, int> LineAndColumn(std::string_view text, std::size_t offset) {
  int line = 1;
  int column = 1;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return {line, column};
}

// Holds what one Parse call needs while it turns a document into a tree. ParseNode recurses
// through the children and hands components, fields and rects to the methods below it.
// CheckReferences runs afterwards on the finished tree. The first error throws, so a partly built
// tree never reaches the caller.
class Parser {
 public:
  Parser(std::string file, const ComponentTypeRegistry& types, AssetSource* assets)
      : m_File(std::move(file)), m_Types(types), m_Assets(assets) {}

  // Being noreturn lets the readers below end in Fail without a return value. The document root
  // has an empty pointer, which is shown as "/".
  [[noreturn]] void Fail(const std::string& pointer, const std::string& reason) const {
    throw TemplateError(m_File, pointer.empty() ? "/" : pointer, reason);
  }
  // Callers check that v is an object first. Duplicates must be refused because FindMember sees
  // just the first match while the member loops would apply both, so the two could disagree.
  void RejectDuplicateKeys(const Json& v, const std::string& ptr) const {
    if (auto key = JsonDuplicateKey(v)) Fail(PointerStep(ptr, *key), fmt::format("duplicated key '{}'", *key));
  }

  TemplateNode ParseNode(const Json& v, const std::string& ptr, int depth);
  void CheckReferences(const TemplateNode& root, const TemplateNode& node) const;

 private:
  void ParseComponent(const Json& v, const std::string& ptr, TemplateComponent& out);
  TemplateField ParseField(const FieldDescriptor& field, const Json& v, const std::string& ptr);
  void ParseRect(const Json& v, const std::string& ptr, TemplateRect& out);
  std::string ParseRef(const Json& v, const std::string& ptr, bool component);
  std::shared_ptr<Asset> LoadAsset(const Json& v, const std::string& ptr);

  // The range test is made after narrowing: 1e39 is finite as a double but not as a float, and is
  // refused.
  float ReadFloat(const Json& v, const std::string& ptr) const {
    if (!v.IsNumber()) Fail(ptr, fmt::format("expected a number, got {}", JsonTypeName(v)));
    double d = v.GetDouble();
    if (!std::isfinite(static_cast<float>(d))) Fail(ptr, "number out of range");
    return static_cast<float>(d);
  }
  // Accepts whole numbers written in floating-point form, so 3.0 reads as 3, while 3.5 and
  // 3000000000 fail. The range is tested before the cast because converting an out-of-range double
  // to int is undefined.
  int ReadInt(const Json& v, const std::string& ptr) const {
    if (v.IsInt()) return v.GetInt();
    if (v.IsNumber()) {
      double d = v.GetDouble();
      if (d == std::floor(d) && d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max()) {
        return static_cast<int>(d);
      }
      Fail(ptr, "expected a 32-bit integer");
    }
    Fail(ptr, fmt::format("expected an integer, got {}", JsonTypeName(v)));
  }
  bool ReadBool(const Json& v, const std::string& ptr) const {
    if (!v.IsBool()) Fail(ptr, fmt::format("expected a boolean, got {}", JsonTypeName(v)));
    return v.GetBool();
  }
  std::string ReadString(const Json& v, const std::string& ptr) const {
    if (!v.IsString()) Fail(ptr, fmt::format("expected a string, got {}", JsonTypeName(v)));
    return std::string(v.GetString(), v.GetStringLength());
  }
  // The length must match N exactly; a missing component is not filled in. A bad element is
  // reported at its own index, such as "/position/1".
  template <int N>
  glm::vec<N, float> ReadVector(const Json& v, const std::string& ptr) const {
    if (!v.IsArray() || v.Size() != N) Fail(ptr, fmt::format("expected an array of {} numbers", N));
    glm::vec<N, float> out;
    for (int i = 0; i < N; ++i) out[i] = ReadFloat(v[static_cast<rapidjson::SizeType>(i)], IndexStep(ptr, i));
    return out;
  }
  Color ReadColor(const Json& v, const std::string& ptr) const;
  int ReadEnum(const FieldDescriptor& field, const Json& v, const std::string& ptr) const;
  int ReadLayer(const Json& v, const std::string& ptr) const;

  std::string m_File;
  const ComponentTypeRegistry& m_Types;
  // Not owned, and may be null: a template that names no assets still parses, and LoadAsset fails
  // only when one is needed.
  AssetSource* m_Assets;
};

// Reads a colour from hex text or from an array of floats. Array channels are taken as written,
// with no clamping to 0..1.
Color Parser::ReadColor(const Json& v, const std::string& ptr) const {
  if (v.IsString()) {
    std::string text = ReadString(v, ptr);
    bool ok = (text.size() == 7 || text.size() == 9) && text[0] == '#';
    // The cast matters because isxdigit is undefined for negative values, which a plain char can
    // hold for non-ASCII bytes. The whole text is checked here since strtol below would quietly
    // stop at a bad digit.
    for (std::size_t i = 1; ok && i < text.size(); ++i) ok = std::isxdigit(static_cast<unsigned char>(text[i])) != 0;
    if (!ok) Fail(ptr, fmt::format("invalid colour '{}'; expected #RRGGBB or #RRGGBBAA", text));
    // Reads two hex digits starting at the given index and scales 0..255 to 0..1. "#FF8000" gives
    // 255, 128 and 0, so 1.0, about 0.502 and 0.0, with alpha 1.0 for the short form.
    auto channel = [&](std::size_t at) {
      return static_cast<float>(std::strtol(text.substr(at, 2).c_str(), nullptr, 16)) / 255.0f;
    };
    return {channel(1), channel(3), channel(5), text.size() == 9 ? channel(7) : 1.0f};
  }
  if (!v.IsArray() || (v.Size() != 3 && v.Size() != 4)) {
    Fail(ptr, "expected a colour: [r, g, b], [r, g, b, a] or \"#RRGGBB(AA)\"");
  }
  Color c;
  c.r = ReadFloat(v[0], IndexStep(ptr, 0));
  c.g = ReadFloat(v[1], IndexStep(ptr, 1));
  c.b = ReadFloat(v[2], IndexStep(ptr, 2));
  // With three elements, alpha keeps the value a default-constructed Color has.
  if (v.Size() == 4) c.a = ReadFloat(v[3], IndexStep(ptr, 3));
  return c;
}

// Accepts either the exact, case-sensitive name or the number of a listed value, and returns the
// number in both cases. The names passed over on the way are gathered for the error message.
int Parser::ReadEnum(const FieldDescriptor& field, const Json& v, const std::string& ptr) const {
  std::string names;
  for (const auto& e : field.enumValues) {
    if (v.IsString() && e.name == v.GetString()) return e.value;
    // ReadInt throws on a fraction such as 1.5, so that input gets the integer error and not the
    // list of names.
    if (v.IsNumber() && !v.IsString() && ReadInt(v, ptr) == e.value) return e.value;
    names += names.empty() ? e.name : ", " + e.name;
  }
  if (v.IsString() || v.IsNumber()) {
    Fail(ptr, fmt::format("invalid value {} for enum field '{}'; expected one of: {}",
                          v.IsString() ? fmt::format("'{}'", v.GetString()) : std::to_string(ReadInt(v, ptr)),
                          field.name, names));
  }
  Fail(ptr, fmt::format("expected an enum name or number, got {}", JsonTypeName(v)));
}

// A layer may be given by name or by index. A negative result from the name lookup means the name
// is unknown; an index is range-checked here.
int Parser::ReadLayer(const Json& v, const std::string& ptr) const {
  if (v.IsString()) {
    int layer = Layers::NameToLayer(v.GetString());
    if (layer < 0) Fail(ptr, fmt::format("unknown layer '{}'", v.GetString()));
    return layer;
  }
  int layer = ReadInt(v, ptr);
  if (layer < 0 || layer >= Layers::kLayerCount) Fail(ptr, fmt::format("invalid layer {}; expected 0..31", layer));
  return layer;
}

// Splits the name at the first '#', loads the asset and then picks the part: "atlas#hero" loads
// "atlas" and asks it for "hero". The result is never null, so callers use it without a check.
std::shared_ptr<Asset> Parser::LoadAsset(const Json& v, const std::string& ptr) {
  std::string name = ReadString(v, ptr);
  if (!m_Assets) Fail(ptr, fmt::format("cannot load asset '{}': no asset source given", name));
  // "asset name#part": a named part of the asset, such as one sprite of an atlas.
  const std::size_t hash = name.find('#');
  // Without a '#', hash is npos and substr returns the entire name.
  const std::string assetName = name.substr(0, hash);
  std::shared_ptr<Asset> asset;
  try {
    asset = m_Assets->LoadAssetNow(assetName);
  } catch (const std::exception& e) {
    // Rethrown at this pointer with the inner message kept, so when a nested template fails to
    // load, the error shows both the place that used it and the cause.
    Fail(ptr, fmt::format("cannot load asset '{}': {}", assetName, e.what()));
  }
  if (!asset) Fail(ptr, fmt::format("asset '{}' not found", assetName));
  if (hash == std::string::npos) return asset;
  const std::string part = name.substr(hash + 1);
  std::shared_ptr<Asset> sub = asset->SubAsset(part);
  if (!sub) Fail(ptr, fmt::format("{} '{}' has no part named '{}'", asset->TypeName(), assetName, part));
  return sub;
}

// Reads a reference as plain path text. It checks only the form here, since the target may appear
// later in the document; CheckReferences looks it up once the tree is complete.
std::string Parser::ParseRef(const Json& v, const std::string& ptr, bool component) {
  // An empty string stands for null. It cannot be confused with a written path, because an empty
  // one is refused below.
  if (v.IsNull()) return {};
  if (!v.IsObject() || v.MemberCount() != 1 || !v.HasMember("ref")) {
    Fail(ptr, fmt::format("expected a reference {{\"ref\": \"path{}\"}} or null, got {}", component ? "#Type" : "",
                          JsonTypeName(v)));
  }
  std::string path = ReadString(v["ref"], PointerStep(ptr, "ref"));
  bool hasType = path.find('#') != std::string::npos;
  // A component reference to the root may be written "#Type" or ".#Type"; both contain the '#' and
  // pass.
  if (component && !hasType) Fail(ptr, fmt::format("component reference '{}' needs '#Type' after the path", path));
  if (!component && hasType) Fail(ptr, fmt::format("object reference '{}' cannot name a component", path));
  if (path.empty()) Fail(ptr, "empty reference path; use \".\" for the root");
  return path;
}

// Converts one JSON value according to the kind of its field. Plain values and assets go to
// `value`, references go to `refs` as text. The descriptor is kept by address, so it must outlive
// the tree.
TemplateField Parser::ParseField(const FieldDescriptor& field, const Json& v, const std::string& ptr) {
  TemplateField out;
  out.field = &field;
  out.pointer = ptr;
  // Applies one reader to every array element, taking the vector's element type from the reader's
  // return type. Errors carry the index of the element that failed.
  auto listOf = [&](auto read) {
    if (!v.IsArray()) Fail(ptr, fmt::format("expected an array, got {}", JsonTypeName(v)));
    std::vector<decltype(read(v, ptr))> items;
    for (rapidjson::SizeType i = 0; i < v.Size(); ++i) items.push_back(read(v[i], IndexStep(ptr, i)));
    return items;
  };
  switch (field.kind) {
    case FieldKind::Bool: out.value = ReadBool(v, ptr); break;
    case FieldKind::Int: out.value = ReadInt(v, ptr); break;
    case FieldKind::Float: out.value = ReadFloat(v, ptr); break;
    case FieldKind::String: out.value = ReadString(v, ptr); break;
    case FieldKind::Vector2: out.value = ReadVector<2>(v, ptr); break;
    case FieldKind::Vector3: out.value = ReadVector<3>(v, ptr); break;
    case FieldKind::Vector4: out.value = ReadVector<4>(v, ptr); break;
    case FieldKind::Color: out.value = ReadColor(v, ptr); break;
    case FieldKind::Enum: out.value = ReadEnum(field, v, ptr); break;
    case FieldKind::IntList:
      out.value = listOf([this](const Json& e, const std::string& p) { return ReadInt(e, p); });
      break;
    case FieldKind::FloatList:
      out.value = listOf([this](const Json& e, const std::string& p) { return ReadFloat(e, p); });
      break;
    case FieldKind::StringList:
      out.value = listOf([this](const Json& e, const std::string& p) { return ReadString(e, p); });
      break;
    case FieldKind::AssetRef: {
      if (v.IsNull()) {
        // Stores a null of the asset pointer type, so an explicit null remains a set value of the
        // same type as a loaded asset.
        out.value = std::shared_ptr<Asset>();
        break;
      }
      auto asset = LoadAsset(v, ptr);
      // A field without an acceptsAsset test takes any asset. The check runs before the move below
      // because the message still needs the asset.
      if (field.acceptsAsset && !field.acceptsAsset(*asset)) {
        Fail(ptr, fmt::format("asset '{}' is a {}, which field '{}' cannot hold", asset->GetName(), asset->TypeName(),
                              field.name));
      }
      out.value = std::move(asset);
      break;
    }
    case FieldKind::ObjectRef:
    case FieldKind::ComponentRef:
      // A single reference is a list of one, so CheckReferences can treat single and list fields
      // alike.
      out.refs.push_back(ParseRef(v, ptr, field.kind == FieldKind::ComponentRef));
      break;
    case FieldKind::ObjectRefList:
    case FieldKind::ComponentRefList: {
      bool component = field.kind == FieldKind::ComponentRefList;
      out.refs = listOf([this, component](const Json& e, const std::string& p) { return ParseRef(e, p, component); });
      break;
    }
  }
  return out;
}

// Fills `out` in place, starting from a default component so that keys absent from the JSON keep
// their defaults.
void Parser::ParseComponent(const Json& v, const std::string& ptr, TemplateComponent& out) {
  if (!v.IsObject()) Fail(ptr, fmt::format("expected a component object, got {}", JsonTypeName(v)));
  RejectDuplicateKeys(v, ptr);
  out = TemplateComponent{};
  out.pointer = ptr;
  // The type is resolved before the loop because field names can be looked up only on a known
  // type. This lets "type" stand anywhere in the object.
  auto typeIt = v.FindMember("type");
  if (typeIt == v.MemberEnd()) Fail(ptr, "component without \"type\"");
  std::string typeName = ReadString(typeIt->value, PointerStep(ptr, "type"));
  out.type = m_Types.Find(typeName);
  if (!out.type) Fail(PointerStep(ptr, "type"), fmt::format("unknown component type '{}'", typeName));
  for (auto it = v.MemberBegin(); it != v.MemberEnd(); ++it) {
    std::string key(it->name.GetString(), it->name.GetStringLength());
    std::string p = PointerStep(ptr, key);
    if (key == "type") continue;
    // Handled before the field lookup, so "enabled" always means the component's own switch, even
    // if its type has a field of that name.
    if (key == "enabled") {
      out.enabled = ReadBool(it->value, p);
      continue;
    }
    const FieldDescriptor* field = out.type->FindField(key);
    if (!field) Fail(p, fmt::format("unknown field '{}' of component type '{}'", key, typeName));
    out.fields.push_back(ParseField(*field, it->value, p));
  }
}

// Sets only the members whose keys are present. The others stay empty optionals, which keeps "not
// given" distinct from a given [0, 0].
void Parser::ParseRect(const Json& v, const std::string& ptr, TemplateRect& out) {
  if (!v.IsObject()) Fail(ptr, fmt::format("expected a rect object, got {}", JsonTypeName(v)));
  RejectDuplicateKeys(v, ptr);
  // Pairs a JSON key with the member it fills. Every rect key is a two-number vector, so one
  // ReadVector<2> call serves the entire table.
  struct Key {
    const char* name;
    std::optional<glm::vec2> TemplateRect::*member;
  };
  static const Key kKeys[] = {
      {"anchorMin", &TemplateRect::anchorMin},   {"anchorMax", &TemplateRect::anchorMax},
      {"pivot", &TemplateRect::pivot},           {"sizeDelta", &TemplateRect::sizeDelta},
      {"anchoredPosition", &TemplateRect::anchoredPosition}, {"offsetMin", &TemplateRect::offsetMin},
      {"offsetMax", &TemplateRect::offsetMax},
  };
  for (auto it = v.MemberBegin(); it != v.MemberEnd(); ++it) {
    std::string key(it->name.GetString(), it->name.GetStringLength());
    std::string p = PointerStep(ptr, key);
    const Key* found = nullptr;
    for (const auto& k : kKeys) {
      if (key == k.name) found = &k;
    }
    if (!found) Fail(p, fmt::format("unknown rect key '{}'", key));
    out.*(found->member) = ReadVector<2>(it->value, p);
  }
}

// Builds one node and, through recursion, everything below it. Keys may come in any order; what
// depends on several of them is settled before or after the loop.
TemplateNode Parser::ParseNode(const Json& v, const std::string& ptr, int depth) {
  if (!v.IsObject()) Fail(ptr, fmt::format("expected an object, got {}", JsonTypeName(v)));
  if (depth > kMaxTreeDepth) Fail(ptr, fmt::format("objects nested more than {} levels deep", kMaxTreeDepth));
  RejectDuplicateKeys(v, ptr);
  TemplateNode node;
  node.pointer = ptr;
  bool hasRect = false;
  // Loaded ahead of the other keys so that `nested` and `isRect` are known whatever the key order.
  // The node shares ownership of the loaded template and does not copy its tree.
  if (auto it = v.FindMember("template"); it != v.MemberEnd()) {
    std::string p = PointerStep(ptr, "template");
    auto asset = LoadAsset(it->value, p);
    node.nested = std::dynamic_pointer_cast<const TemplateAsset>(asset);
    if (!node.nested) Fail(p, fmt::format("asset '{}' is a {}, not a template", asset->GetName(), asset->TypeName()));
    // The root of the nested template decides whether this node is a rect, even if the node has no
    // "rect" key itself.
    node.isRect = node.nested->Root().isRect;
  }
  for (auto it = v.MemberBegin(); it != v.MemberEnd(); ++it) {
    std::string key(it->name.GetString(), it->name.GetStringLength());
    std::string p = PointerStep(ptr, key);
    const Json& value = it->value;
    if (key == "template") {
      continue;
    } else if (key == "name") {
      node.name = ReadString(value, p);
    } else if (key == "active") {
      node.active = ReadBool(value, p);
    } else if (key == "layer") {
      node.layer = ReadLayer(value, p);
    } else if (key == "position") {
      node.position = ReadVector<3>(value, p);
    } else if (key == "scale") {
      node.scale = ReadVector<3>(value, p);
    } else if (key == "rotation") {
      if (value.IsArray() && value.Size() == 4) {
        glm::vec4 q = ReadVector<4>(value, p);
        // A quaternion of length zero describes no rotation. Other lengths are accepted and
        // normalized: [0, 0, 0, 2] becomes the identity.
        if (glm::length(q) == 0.0f) Fail(p, "zero quaternion");
        // The JSON order is x, y, z, w, but the glm constructor takes w first.
        node.rotation = glm::normalize(glm::quat(q.w, q.x, q.y, q.z));
      } else {
        if (!value.IsArray() || value.Size() != 3) {
          Fail(p, "expected Euler angles [x, y, z] in degrees or a quaternion [x, y, z, w]");
        }
        node.rotation = EulerToQuaternion(ReadVector<3>(value, p));
      }
    } else if (key == "rect") {
      ParseRect(value, p, node.rect);
      hasRect = true;
    } else if (key == "components") {
      if (!value.IsArray()) Fail(p, fmt::format("expected an array, got {}", JsonTypeName(value)));
      // Sized up front so each component is parsed directly into its final slot, in document
      // order.
      node.components.resize(value.Size());
      for (rapidjson::SizeType i = 0; i < value.Size(); ++i) ParseComponent(value[i], IndexStep(p, i), node.components[i]);
    } else if (key == "children") {
      if (!value.IsArray()) Fail(p, fmt::format("expected an array, got {}", JsonTypeName(value)));
      node.children.reserve(value.Size());
      for (rapidjson::SizeType i = 0; i < value.Size(); ++i) {
        // The depth restarts at 0 for each template, so children inside a nested template do not
        // count against this one.
        node.children.push_back(ParseNode(value[i], IndexStep(p, i), depth + 1));
      }
    } else {
      Fail(p, fmt::format("unknown key '{}'", key));
    }
  }
  // A "rect" key turns a plain node into a rect node. On a node with a nested template it can only
  // adjust a root that is already a rect.
  if (hasRect) {
    if (node.nested && !node.isRect) Fail(PointerStep(ptr, "rect"), "the nested template's root has no rect transform");
    node.isRect = true;
  }
  return node;
}

// Walks the nodes of this document and looks up each reference from `root`, which stays the same
// through the recursion. Nested templates are not entered; their references are relative to their
// own root.
void Parser::CheckReferences(const TemplateNode& root, const TemplateNode& node) const {
  for (const auto& component : node.components) {
    for (const auto& field : component.fields) {
      for (const auto& ref : field.refs) {
        if (ref.empty()) continue;
        std::string problem = template_paths::CheckReference(root, ref, m_Types);
        // The pointer is that of the field, so a bad entry in a reference list is reported at the
        // list, with the path itself in the message.
        if (!problem.empty()) Fail(field.pointer, problem);
      }
    }
  }
  for (const auto& child : node.children) CheckReferences(root, child);
}

}  // namespace

// The base class is initialized before the members, so the message is formatted while the strings
// are still intact; only then are they moved.
TemplateError::TemplateError(std::string file, std::string where, std::string reason)
    : EngineException(fmt::format("Failed to load template '{}' at {}: {}.", file, where, reason)),
      m_File(std::move(file)),
      m_Where(std::move(where)),
      m_Reason(std::move(reason)) {}

// Checks the chain of open templates, parses the JSON, builds the tree and then checks its
// references. Everything the tree keeps from the document is copied, so `json` need only live
// until the return.
std::shared_ptr<TemplateAsset> TemplateAsset::Parse(std::string name, std::string_view json,
                                                    std::shared_ptr<const ComponentTypeRegistry> types,
                                                    AssetSource* assets) {
  if (!types) throw EngineException(fmt::format("Cannot parse template '{}' without a component type registry.", name));
  // Must come before the guard adds the name, or every template would find itself. If "a" uses "b"
  // and "b" uses "a", the message shows (a -> b -> a).
  if (std::find(g_TemplateChain.begin(), g_TemplateChain.end(), name) != g_TemplateChain.end()) {
    std::string chain;
    for (const auto& outer : g_TemplateChain) chain += outer + " -> ";
    throw TemplateError(name, "/", fmt::format("the template includes itself ({}{})", chain, name));
  }
  if (static_cast<int>(g_TemplateChain.size()) >= kMaxTemplateNesting) {
    throw TemplateError(name, "/", fmt::format("templates nest more than {} levels", kMaxTemplateNesting));
  }
  // Removes the name on every exit, exceptions included. A name left behind would make the next
  // parse of that template on this thread look like a cycle.
  struct NestingGuard {
    explicit NestingGuard(const std::string& n) { g_TemplateChain.push_back(n); }
    ~NestingGuard() { g_TemplateChain.pop_back(); }
  } nesting(name);

  rapidjson::Document doc;
  // iterative parsing: deeply nested input cannot exhaust the stack
  doc.Parse<rapidjson::kParseIterativeFlag>(json.data(), json.size());
  if (doc.HasParseError()) {
    // No JSON tree exists yet, so the location is a line and column instead of a pointer.
    auto [line, column] = LineAndColumn(json, doc.GetErrorOffset());
    throw TemplateError(name, fmt::format("line {}, column {}", line, column),
                        fmt::format("malformed JSON: {}", rapidjson::GetParseError_En(doc.GetParseError())));
  }
  Parser parser(name, *types, assets);
  TemplateNode root = parser.ParseNode(doc, "", 0);
  // Needs the complete tree, because a reference may name an object that comes later in the
  // document.
  parser.CheckReferences(root, root);
  return std::make_shared<TemplateAsset>(std::move(name), std::move(types), std::move(root));
}

}  // namespace engine
