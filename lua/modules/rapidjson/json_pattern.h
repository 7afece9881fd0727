// Schema patterns ("pattern", "patternProperties") before RapidJSON 1.1's
// regex compiler sees them: it reads out of bounds on some malformed
// patterns (found by the fuzz target), so only a strict, bounded form of its
// grammar is let through.
#pragma once

#include <string_view>

namespace lua::json {

// True for valid UTF-8 of at most 1000 bytes that parses as alternatives
// of non-empty sequences of atoms (literals, '.', escapes, classes, groups
// up to 50 deep), each with at most one quantifier ('?', '*', '+', '{n}',
// '{n,}', '{n,m}' with counts up to 100), optionally between '^' and '$'.
bool SafePattern(std::string_view pattern);

}  // namespace lua::json
