/*
 * Produces the Java-style type names and parameter lists used in messages. Actual arguments and
 * declared kinds pass through the same joining code, so the two lists can be compared as text.
 */
#include "engine/platform/activity_bridge.h"

namespace engine {

std::string_view KindName(ArgKind kind) {
  switch (kind) {
    case ArgKind::Int: return "int";
    case ArgKind::String: return "String";
  }
  // Reached only by a value outside the enumerators.
  return "?";
}

std::string_view KindName(ReturnKind kind) {
  switch (kind) {
    case ReturnKind::Void: return "void";
    case ReturnKind::Boolean: return "boolean";
    case ReturnKind::String: return "String";
  }
  return "?";
}

namespace {

// kindOf maps an item to its ArgKind, which lets both DescribeArgs overloads share the loop. An
// empty range gives "()".
template <class Range, class KindOf>
std::string JoinKinds(const Range& range, KindOf kindOf) {
  std::string text = "(";
  bool first = true;
  for (const auto& item : range) {
    if (!first) text += ", ";
    first = false;
    text += KindName(kindOf(item));
  }
  text += ")";
  return text;
}

}  // namespace

std::string DescribeArgs(std::span<const PlatformArg> args) {
  return JoinKinds(args, [](const PlatformArg& arg) {
    return std::holds_alternative<std::int32_t>(arg) ? ArgKind::Int : ArgKind::String;
  });
}

std::string DescribeArgs(std::span<const ArgKind> kinds) {
  return JoinKinds(kinds, [](ArgKind kind) { return kind; });
}

}  // namespace engine
