// The Lua-visible API of an environment's registrations, as Markdown.
#pragma once

#include <ostream>

#include "lua/binding/lua_userdata.h"

namespace lua {

// Writes every registered class (members with their signatures) and
// enumeration, in registration order, in the form of docs/lua-api.md.
void WriteApiMarkdown(const Bindings& bindings, std::ostream& out);

}  // namespace lua
