/*
 * Builds the JsonError messages and value paths that the read and write templates share, and turns
 * JSON text into a document through the engine's bounded parser.
 */
#include "game/utility/json_helper.h"

#include <rapidjson/error/en.h>

#include <fmt/format.h>

#include "engine/core/json_bounds.h"

namespace Brackenly::json_detail {

void ThrowType(const std::string& path, const char* expected) {
  throw JsonError(fmt::format("Invalid JSON value at '{}'; expected {}.", path, expected));
}

void ThrowWrite(const std::string& path, const char* problem) {
  throw JsonError(fmt::format("Failed to write JSON value at '{}': {}.", path, problem));
}

std::string MemberPath(const std::string& path, const char* name) { return path + "." + name; }

// Path "$.a" with index 2 gives "$.a[2]", so a type error names the exact element.
std::string ElementPath(const std::string& path, std::size_t index) { return fmt::format("{}[{}]", path, index); }

void Parse(rapidjson::Document& doc, std::string_view json) {
  std::string error;
  std::size_t offset = 0;
  // The error text and offset are read only when the parser returns false.
  if (!engine::ParseJsonBounded(doc, json, error, offset)) {
    throw JsonError(fmt::format("Failed to parse JSON: {} (at offset {}).", error, offset));
  }
}

}  // namespace Brackenly::json_detail

namespace Brackenly {

void JsonHelper::ToObject(const std::type_info& /*objectType*/, std::string_view /*json*/) {
  throw JsonError("ToObject(Type objectType, string json)");
}

}  // namespace Brackenly
