// Reading action definition documents.
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <fmt/format.h>

#include "engine/core/exception.h"
#include "engine/input/input_action.h"

namespace engine {
namespace {

// Holds the document name for messages and turns a failed check into an exception, so a helper
// below either returns a usable value or does not return. `source` is a view, so its text must
// outlive the reader.
struct Reader {
  std::string_view source;

  // An empty `where` means the document root and prints as "/".
  [[noreturn]] void Fail(const std::string& where, const std::string& why) const {
    throw EngineException(fmt::format("Failed to read input actions '{}' at {}: {}.", source, where.empty() ? "/" : where, why));
  }
  // `object` must already be known to be a JSON object, since FindMember requires one; callers
  // test that first. The result refers into the document and lives no longer than it.
  const rapidjson::Value& Member(const rapidjson::Value& object, const char* key, const std::string& where) const {
    auto it = object.FindMember(key);
    if (it == object.MemberEnd()) Fail(where, fmt::format("'{}' is missing", key));
    return it->value;
  }
  std::string String(const rapidjson::Value& object, const char* key, const std::string& where) const {
    const auto& v = Member(object, key, where);
    // A missing key is reported at its parent, a wrong type at the key itself: for "name" in the
    // second map that is /maps/1 against /maps/1/name.
    if (!v.IsString()) Fail(where + "/" + key, "expected a string");
    return {v.GetString(), v.GetStringLength()};
  }
  const rapidjson::Value& Array(const rapidjson::Value& object, const char* key, const std::string& where) const {
    const auto& v = Member(object, key, where);
    if (!v.IsArray()) Fail(where + "/" + key, "expected an array");
    return v;
  }

  ControlRef Control(const rapidjson::Value& b, const char* key, const std::string& where) const {
    std::string error;
    auto ref = ParseControlPath(String(b, key, where), &error);
    // The parser's message begins with the quoted path, so this reads like "the control
    // 'keyboard/foo' names no key".
    if (!ref) Fail(where + "/" + key, "the control " + error);
    return *ref;
  }

  void Binding(InputAction& action, const rapidjson::Value& b, const std::string& where) const {
    if (!b.IsObject()) Fail(where, "expected an object");
    InputBinding binding;
    if (b.HasMember("composite")) {
      if (String(b, "composite", where) != "vector2") Fail(where + "/composite", "expected \"vector2\"");
      binding.composite = true;
      if (b.HasMember("name")) binding.name = String(b, "name", where);
      // The order matters: a control's place in `controls`, 0 to 3, is what marks it as up, down,
      // left or right. All four parts are required.
      for (const char* part : {"up", "down", "left", "right"}) binding.controls.push_back(Control(b, part, where));
      action.AddBinding(std::move(binding));
      return;
    }
    binding.controls.push_back(Control(b, "path", where));
    if (b.HasMember("interaction")) {
      std::string kind = String(b, "interaction", where);
      if (kind == "press") binding.interaction = InteractionKind::Press;
      else if (kind == "hold") binding.interaction = InteractionKind::Hold;
      else Fail(where + "/interaction", "expected \"press\" or \"hold\", not \"" + kind + "\"");
    }
    if (b.HasMember("holdTime")) {
      const auto& t = b["holdTime"];
      // The comparison is negated so that NaN, for which >= is false, would be refused too.
      if (!t.IsNumber() || !(t.GetDouble() >= 0.0)) Fail(where + "/holdTime", "expected a number of seconds >= 0");
      binding.holdTime = static_cast<float>(t.GetDouble());
    }
    action.AddBinding(std::move(binding));
  }
};

}  // namespace

// Walks maps, then actions, then bindings, growing a JSON-pointer-like path for messages. The
// first error throws, and the partly filled asset is destroyed with its unique_ptr, so a caller
// gets a whole asset or none.
std::unique_ptr<InputActionAsset> InputActionAsset::Parse(std::string_view json, std::string_view sourceName) {
  Reader r{sourceName};
  rapidjson::Document doc;
  doc.Parse(json.data(), json.size());
  if (doc.HasParseError()) {
    // Without a parsed tree there is no path to give, so the place is the byte offset.
    r.Fail(fmt::format("offset {}", doc.GetErrorOffset()), rapidjson::GetParseError_En(doc.GetParseError()));
  }
  if (!doc.IsObject()) r.Fail("/", "expected an object");
  auto asset = std::make_unique<InputActionAsset>();
  const auto& maps = r.Array(doc, "maps", "");
  for (rapidjson::SizeType m = 0; m < maps.Size(); ++m) {
    std::string mapWhere = fmt::format("/maps/{}", m);
    if (!maps[m].IsObject()) r.Fail(mapWhere, "expected an object");
    std::string mapName = r.String(maps[m], "name", mapWhere);
    // Has to run before AddMap, or the new map would find itself.
    if (asset->FindMap(mapName)) r.Fail(mapWhere, "a second map named '" + mapName + "'");
    InputActionMap& map = asset->AddMap(mapName);
    const auto& actions = r.Array(maps[m], "actions", mapWhere);
    for (rapidjson::SizeType a = 0; a < actions.Size(); ++a) {
      std::string where = fmt::format("{}/actions/{}", mapWhere, a);
      const auto& def = actions[a];
      if (!def.IsObject()) r.Fail(where, "expected an object");
      std::string name = r.String(def, "name", where);
      std::string type = r.String(def, "type", where);
      // Left unset because the chain below either assigns it or ends in Fail, which is
      // [[noreturn]].
      InputActionType kind;
      if (type == "value") kind = InputActionType::Value;
      else if (type == "button") kind = InputActionType::Button;
      else if (type == "passThrough") kind = InputActionType::PassThrough;
      else r.Fail(where + "/type", "expected \"value\", \"button\" or \"passThrough\", not \"" + type + "\"");
      // Names need to be unique within one map; two maps may both have an action "jump".
      if (map.FindAction(name)) r.Fail(where, "a second action named '" + name + "'");
      InputAction& action = map.AddAction(name, kind);
      // When the key is absent the action keeps the setting AddAction gave it.
      if (def.HasMember("initialStateCheck")) {
        if (!def["initialStateCheck"].IsBool()) r.Fail(where + "/initialStateCheck", "expected true or false");
        action.SetInitialStateCheck(def["initialStateCheck"].GetBool());
      }
      // The key is required, but an empty array is accepted and adds no bindings.
      const auto& bindings = r.Array(def, "bindings", where);
      for (rapidjson::SizeType b = 0; b < bindings.Size(); ++b) {
        r.Binding(action, bindings[b], fmt::format("{}/bindings/{}", where, b));
      }
    }
  }
  return asset;
}

}  // namespace engine
