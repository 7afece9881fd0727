/*
 * Turns a JSON asset document into checked C++ values. The AssetJson constructor parses the bytes
 * and insists on an object at the root; a decoder then starts at Root(), picks members with Find
 * and hands each value, with its pointer, to a typed reader such as Number or ColorValue. The
 * readers extend that pointer with JsonPointer for array elements, so an error names the exact
 * element. Their failures go through Fail, which does not return, so no reader needs a fallback
 * value.
 */
#include "engine/render/asset_json.h"
#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <rapidjson/error/en.h>

#include "engine/core/json_bounds.h"

namespace engine {

AssetFormatError::AssetFormatError(std::string_view kind, std::string_view asset, std::string_view where,
                                   std::string_view reason)
    : EngineException(fmt::format("Failed to load {} '{}' at {}: {}.", kind, asset, where, reason)) {}

AssetJson::AssetJson(std::string kind, std::string asset, std::string_view bytes)
    : m_Kind(std::move(kind)), m_Asset(std::move(asset)) {
  std::string error;
  std::size_t offset = 0;
  if (!ParseJsonBounded<rapidjson::kParseStopWhenDoneFlag>(m_Document, bytes, error, offset)) {
    int line = 1, column = 1;
    for (std::size_t i = 0; i < offset && i < bytes.size(); ++i) {
      if (bytes[i] == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    Fail(fmt::format("line {}, column {}", line, column), error);
  }
  if (!m_Document.IsObject()) Fail("/", "expected a JSON object");
}

void AssetJson::Fail(std::string_view where, std::string_view reason) const {
  throw AssetFormatError(m_Kind, m_Asset, where, reason);
}

// RapidJSON requires `object` to be an object here; CheckKeys establishes that for nested values,
// the constructor for the root.
const rapidjson::Value* AssetJson::Find(const rapidjson::Value& object, const char* key) const {
  auto it = object.FindMember(key);
  return it == object.MemberEnd() ? nullptr : &it->value;
}

void AssetJson::CheckKeys(const rapidjson::Value& object, std::string_view where,
                          std::initializer_list<std::string_view> allowed) const {
  if (!object.IsObject()) Fail(where, "expected an object");
  for (const auto& member : object.GetObject()) {
    std::string_view key(member.name.GetString(), member.name.GetStringLength());
    bool known = false;
    for (std::string_view a : allowed) known = known || a == key;
    // The pointer names the offending member itself, not the object that holds it.
    if (!known) Fail(JsonPointer(where, key), fmt::format("unknown key '{}'", key));
  }
}

std::string AssetJson::String(const rapidjson::Value& value, std::string_view where) const {
  if (!value.IsString()) Fail(where, "expected a string");
  return std::string(value.GetString(), value.GetStringLength());
}

float AssetJson::Number(const rapidjson::Value& value, std::string_view where) const {
  if (!value.IsNumber()) Fail(where, "expected a number");
  double d = value.GetDouble();
  // Checked as a double, before narrowing: 1e39 is a valid double but exceeds the float range.
  if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) Fail(where, "number out of range");
  return static_cast<float>(d);
}

int AssetJson::Integer(const rapidjson::Value& value, std::string_view where) const {
  // Whole numbers written as decimals also count, so 3.0 reads as 3 while 2.5 is refused. The
  // range test must precede the cast, since converting an out-of-range double to int is undefined.
  if (value.IsInt()) return value.GetInt();
  if (value.IsNumber()) {
    double d = value.GetDouble();
    if (std::floor(d) == d && d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max()) {
      return static_cast<int>(d);
    }
  }
  Fail(where, "expected an integer within 32 bits");
}

bool AssetJson::Bool(const rapidjson::Value& value, std::string_view where) const {
  if (!value.IsBool()) Fail(where, "expected true or false");
  return value.GetBool();
}

void AssetJson::Numbers(const rapidjson::Value& value, std::string_view where, float* out, int count) const {
  // The exact size check keeps the loop within the `count` floats that the caller provides in
  // `out`.
  if (!value.IsArray() || value.Size() != static_cast<rapidjson::SizeType>(count)) {
    Fail(where, fmt::format("expected an array of {} numbers", count));
  }
  for (int i = 0; i < count; ++i) out[i] = Number(value[static_cast<rapidjson::SizeType>(i)], JsonPointer(where, i));
}

glm::vec2 AssetJson::Vec2(const rapidjson::Value& value, std::string_view where) const {
  glm::vec2 v;
  Numbers(value, where, &v.x, 2);
  return v;
}

glm::vec4 AssetJson::Vec4(const rapidjson::Value& value, std::string_view where) const {
  float f[4];
  Numbers(value, where, f, 4);
  return {f[0], f[1], f[2], f[3]};
}

Color AssetJson::ColorValue(const rapidjson::Value& value, std::string_view where) const {
  Color c;
  if (value.IsString()) {
    if (!ParseHexColor(std::string_view(value.GetString(), value.GetStringLength()), c)) {
      Fail(where, "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
    }
    return c;
  }
  if (value.IsArray() && (value.Size() == 3 || value.Size() == 4)) {
    // Alpha starts at 1, so a three-element array gives an opaque colour. Array channels are not
    // limited to 0..1.
    float f[4] = {0, 0, 0, 1};
    for (rapidjson::SizeType i = 0; i < value.Size(); ++i) f[i] = Number(value[i], JsonPointer(where, i));
    return {f[0], f[1], f[2], f[3]};
  }
  Fail(where, "expected a colour: [r, g, b], [r, g, b, a] or \"#RRGGBB[AA]\"");
}

// Reads two hex digits per channel, in either case, and leaves `out` untouched on failure.
// "#FF8000" gives 255, 128 and 0, so about (1, 0.502, 0), with alpha kept at 1.
bool ParseHexColor(std::string_view text, Color& out) {
  if (text.size() != 7 && text.size() != 9) return false;
  if (text[0] != '#') return false;
  float channels[4] = {0, 0, 0, 1};
  for (std::size_t i = 1, c = 0; i < text.size(); i += 2, ++c) {
    int value = 0;
    for (std::size_t k = i; k < i + 2; ++k) {
      char ch = text[k];
      int digit = ch >= '0' && ch <= '9' ? ch - '0' : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
                : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10 : -1;
      if (digit < 0) return false;
      value = value * 16 + digit;
    }
    channels[c] = static_cast<float>(value) / 255.0f;
  }
  out = {channels[0], channels[1], channels[2], channels[3]};
  return true;
}

// The root is written "/", so it is dropped first to avoid a doubled slash: "/" and "size" give
// "/size". Only `key` is escaped, "a/b" becoming "a~1b"; `base` must already be a pointer.
std::string JsonPointer(std::string_view base, std::string_view key) {
  std::string out(base == "/" ? "" : base);
  out += '/';
  for (char c : key) {
    if (c == '~') out += "~0";
    else if (c == '/') out += "~1";
    else out += c;
  }
  return out;
}

std::string JsonPointer(std::string_view base, std::size_t index) {
  return JsonPointer(base, std::to_string(index));
}

}  // namespace engine
