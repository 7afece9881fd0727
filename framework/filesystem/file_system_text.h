// Record names as they appear in messages.
#pragma once

#include <string>
#include <string_view>

namespace framework {

// Control bytes are written as \xNN, so a name from a script can neither cut
// nor forge a log line.
std::string PrintableRecordName(std::string_view name);

}  // namespace framework
