// Reading small JSON asset documents (atlases, materials, fonts, clips)
// with errors that name the asset and the JSON pointer of the bad value.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <glm/glm.hpp>
#include <rapidjson/document.h>

#include "engine/core/asset.h"
#include "engine/core/color.h"
#include "engine/core/exception.h"

namespace engine {

// Loads another asset by name for a decoder (the texture of an atlas, the
// font file of a font). Returns null when there is none; may throw.
using AssetLoader = std::function<std::shared_ptr<Asset>(const std::string& assetName)>;

// "Failed to load <kind> '<asset>' at <where>: <reason>."
class AssetFormatError : public EngineException {
 public:
  AssetFormatError(std::string_view kind, std::string_view asset, std::string_view where, std::string_view reason);
};

class AssetJson {
 public:
  // Parses `bytes`; throws AssetFormatError with "line L, column C" when malformed
  // or when the document is not an object.
  AssetJson(std::string kind, std::string asset, std::string_view bytes);

  const rapidjson::Value& Root() const { return m_Document; }
  [[noreturn]] void Fail(std::string_view where, std::string_view reason) const;

  // Member `key` of `object` (at `where`), or null when absent.
  const rapidjson::Value* Find(const rapidjson::Value& object, const char* key) const;
  // Throws unless every member of `object` is one of `allowed`.
  void CheckKeys(const rapidjson::Value& object, std::string_view where, std::initializer_list<std::string_view> allowed) const;

  std::string String(const rapidjson::Value& value, std::string_view where) const;
  float Number(const rapidjson::Value& value, std::string_view where) const;
  int Integer(const rapidjson::Value& value, std::string_view where) const;
  bool Bool(const rapidjson::Value& value, std::string_view where) const;
  // An array of exactly N numbers.
  glm::vec2 Vec2(const rapidjson::Value& value, std::string_view where) const;
  glm::vec4 Vec4(const rapidjson::Value& value, std::string_view where) const;
  // [r, g, b], [r, g, b, a] or "#RRGGBB" / "#RRGGBBAA".
  Color ColorValue(const rapidjson::Value& value, std::string_view where) const;

  const std::string& AssetName() const { return m_Asset; }

 private:
  void Numbers(const rapidjson::Value& value, std::string_view where, float* out, int count) const;

  std::string m_Kind;
  std::string m_Asset;
  rapidjson::Document m_Document;
};

// "#RRGGBB" or "#RRGGBBAA" to a colour; false when malformed.
bool ParseHexColor(std::string_view text, Color& out);

// Joins a JSON pointer and a key or index: ("/sprites", 3) -> "/sprites/3".
std::string JsonPointer(std::string_view base, std::string_view key);
std::string JsonPointer(std::string_view base, std::size_t index);

}  // namespace engine
