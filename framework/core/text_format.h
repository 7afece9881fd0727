// The framework's text formatter: "{0}", "{1}", ... replaced by the argument
// of that position. Arguments are inserted unchanged (no escaping).
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace framework {

// Replaces every "{N}" (N a decimal index into args) by args[N]. A brace
// group that is not a valid index is copied as it stands, so a format text
// can never read outside the arguments.
std::string FormatText(std::string_view format, std::initializer_list<std::string_view> args);

}  // namespace framework
