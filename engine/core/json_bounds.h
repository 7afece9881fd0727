// Bounded parsing of outside JSON: the parser never recurses (deep input
// cannot exhaust the stack), and documents nested deeper than a limit are
// refused, so code that walks a parsed document recursively is safe too.
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

namespace engine {

// Nesting of arrays and objects allowed in any JSON the host reads.
inline constexpr int kMaxJsonDepth = 256;

// The deepest nesting of arrays and objects in `value` (a scalar is 0),
// found without recursion.
inline int JsonDepth(const rapidjson::Value& value) {
  int deepest = 0;
  std::vector<std::pair<const rapidjson::Value*, int>> pending{{&value, 0}};
  while (!pending.empty()) {
    auto [v, depth] = pending.back();
    pending.pop_back();
    if (v->IsArray()) {
      ++depth;
      for (const auto& element : v->GetArray()) pending.emplace_back(&element, depth);
    } else if (v->IsObject()) {
      ++depth;
      for (const auto& member : v->GetObject()) pending.emplace_back(&member.value, depth);
    }
    if (depth > deepest) deepest = depth;
  }
  return deepest;
}

// The first key that appears twice in the object `v`, if any: a repeated
// key would otherwise merge into (or overwrite) what the first one built.
inline std::optional<std::string_view> JsonDuplicateKey(const rapidjson::Value& v) {
  std::vector<std::string_view> keys;
  keys.reserve(v.MemberCount());
  for (auto it = v.MemberBegin(); it != v.MemberEnd(); ++it) keys.emplace_back(it->name.GetString(), it->name.GetStringLength());
  std::sort(keys.begin(), keys.end());
  auto dup = std::adjacent_find(keys.begin(), keys.end());
  if (dup == keys.end()) return std::nullopt;
  return *dup;
}

// Parses `text` into `doc` with the parser's `Flags` plus iterative parsing.
// On failure returns false and sets `error` ("<reason> at offset N", or the
// depth limit) and `errorOffset` (the text's length for the depth limit).
template <unsigned Flags = rapidjson::kParseDefaultFlags>
bool ParseJsonBounded(rapidjson::Document& doc, std::string_view text, std::string& error,
                      std::size_t& errorOffset, int maxDepth = kMaxJsonDepth) {
  doc.Parse<Flags | rapidjson::kParseIterativeFlag>(text.data(), text.size());
  if (doc.HasParseError()) {
    errorOffset = doc.GetErrorOffset();
    error = rapidjson::GetParseError_En(doc.GetParseError());
    return false;
  }
  if (JsonDepth(doc) > maxDepth) {
    errorOffset = text.size();
    error = "arrays and objects nested more than " + std::to_string(maxDepth) + " levels deep";
    doc.SetNull();
    return false;
  }
  return true;
}

}  // namespace engine
