// Indexed placeholders ("{0}", "{1,8}") in localized texts.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace framework {

// Replaces "{n}" by args[n]; "{n,w}" right-aligns the argument in w columns
// (left-aligns for negative w, counting bytes); a ":format" part is accepted
// and ignored; "{{" and "}}" are literal braces. Returns the result, or
// nullopt with `error` set for a malformed placeholder or a missing argument.
std::optional<std::string> FormatIndexed(std::string_view format, std::span<const std::string> args,
                                         std::string& error);

}  // namespace framework
